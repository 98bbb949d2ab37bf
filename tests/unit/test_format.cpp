#pragma GCC diagnostic ignored "-Wformat"
#ifndef __clang__  // GCC's own group; clang-tidy does not know it
#pragma GCC diagnostic ignored "-Wformat-overflow"
#endif
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/format.h"

namespace {

struct Case {
    const char* want;
    const char* fmt;
    int value;
};

TEST(Format, EveryConversion) {
    const Case cases[] = {
        {"A220 I7 D1 T2", "A%03X I%d D%d T%d", 0x220},  // value used for the first only
        {"0F0", "%03X", 0xF0},
        {" F0", "%3X", 0xF0},
        {"ABC", "%3X", 0xABC},
        {"1234", "%3X", 0x1234},
        {"07", "%02d", 7},
        {"-5", "%d", -5},
        {"-2147483648", "%d", INT32_MIN},
        {"0", "%X", 0},
        {"FFFFFFFF", "%X", -1},
        {"100%", "%d%%", 100},
    };
    for (const Case& c : cases) {
        char buf[64];
        // Only this row has four conversions, so it alone gets the further arguments; another row
        // with more than one needs its own call, or rt_format would read arguments that were not
        // passed.
        if (std::strcmp(c.fmt, "A%03X I%d D%d T%d") == 0)
            rt_format(buf, sizeof buf, c.fmt, c.value, 7, 1, 2);
        else
            rt_format(buf, sizeof buf, c.fmt, c.value);
        EXPECT_STREQ(c.want, buf) << c.fmt;
    }
}

TEST(Format, CharactersAndStrings) {
    char buf[64];
    rt_format(buf, sizeof buf, "Drive %c - %s.", 'C', "Write protect error");
    EXPECT_STREQ("Drive C - Write protect error.", buf);
    rt_format(buf, sizeof buf, "[%s]", static_cast<const char*>(nullptr));
    EXPECT_STREQ("[]", buf);
}

TEST(Format, UnknownConversionIsCopied) {
    char buf[32];
    // %q takes no argument, so 5 is still there for %d.
    rt_format(buf, sizeof buf, "%q%d", 5);
    EXPECT_STREQ("%q5", buf);
}

// The output never runs past the buffer, whatever the text, and is always
// terminated.
TEST(Format, NeverWritesPastTheBuffer) {
    for (uint16_t size = 0; size < 24; ++size) {
        char buf[40];
        std::memset(buf, '#', sizeof buf);
        uint16_t n = rt_format(buf, size, "%s-%03X-%d-%c", "abcdefgh", 0x2A, -12345, 'z');
        const char* full = "abcdefgh-02A--12345-z";
        if (size > 0) {
            // n counts the characters stored, not those wanted: the full text has 21, so size 10
            // gives 9, and sizes 22 and 23 hold it whole.
            EXPECT_EQ(std::min<size_t>(size - 1, std::strlen(full)), n);
            EXPECT_EQ(0, buf[n]);
            EXPECT_EQ(0, std::strncmp(full, buf, n));
        } else {
            EXPECT_EQ(0, n);
        }
        for (size_t i = size; i < sizeof buf; ++i) ASSERT_EQ('#', buf[i]) << "size " << size;
    }
}

}  // namespace
