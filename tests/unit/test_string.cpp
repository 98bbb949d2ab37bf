/*
 * Checks the runtime's string routines: comparing with and without regard to case, bounded
 * copying, length and searching.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/string.h"

namespace {

TEST(RtString, CaseInsensitiveCompare) {
    EXPECT_EQ(0, rt_strncasecmp("/KALT", "/kalt", 5));
    EXPECT_EQ(0, rt_strncasecmp("TAMBREL=", "tambrel=x", 8));
    EXPECT_NE(0, rt_strncasecmp("/kalt", "/kctrl", 5));
    EXPECT_LT(rt_strncasecmp("ab", "abc", 3), 0);
}

TEST(RtString, BoundedCopyAlwaysTerminates) {
    char buf[4];
    std::memset(buf, '#', sizeof buf);
    // The result is the source's full length, 6, not the 3 characters kept, so a value of at least
    // the buffer's size shows that the text was cut.
    EXPECT_EQ(6, rt_strlcpy(buf, "abcdef", sizeof buf));
    EXPECT_STREQ("abc", buf);
    EXPECT_EQ(2, rt_strlcpy(buf, "xy", sizeof buf));
    EXPECT_STREQ("xy", buf);
}

TEST(RtString, CompareAndSearch) {
    EXPECT_EQ(0, rt_strcmp("A220", "A220"));
    EXPECT_GT(rt_strcmp("b", "a"), 0);
    EXPECT_EQ(0, rt_strncmp("abcX", "abcY", 3));
    EXPECT_EQ(3, rt_strlen("abc"));
    const char* s = "A240 I5";
    EXPECT_EQ(s + 4, rt_strchr(s, ' '));
    EXPECT_EQ(nullptr, rt_strchr(s, 'Z'));
    EXPECT_EQ(s + 7, rt_strchr(s, '\0'));
}

}  // namespace
