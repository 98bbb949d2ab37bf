/*
 * Runs split_args on short command tails and compares the resulting list of arguments, which the
 * split helper copies into strings so that whole vectors can be compared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/args.h"

namespace {

std::vector<std::string> split(const char* tail) {
    char buf[200];
    // One slot more than kMaxArgs: the null pointer that must follow the last argument needs room
    // even when the limit is reached.
    char* argv[kMaxArgs + 1];
    int argc = split_args(tail, static_cast<uint16_t>(std::strlen(tail)), buf, argv);
    EXPECT_EQ(nullptr, argv[argc]);
    return std::vector<std::string>(argv, argv + argc);
}

TEST(SplitArgs, BlanksAndTabsSeparate) {
    using V = std::vector<std::string>;
    EXPECT_EQ(V{}, split(""));
    EXPECT_EQ(V{}, split("   \t "));
    EXPECT_EQ((V{"/KALT5"}), split(" /KALT5"));
    EXPECT_EQ((V{"/F1", "/KCTRL2"}), split(" /F1\t\t/KCTRL2  "));
    EXPECT_EQ((V{"a", "b"}), split("a b\rc d"));  // CR ends the tail
}

TEST(SplitArgs, StopsAtTheArgumentLimit) {
    std::string tail;
    for (int i = 0; i < kMaxArgs + 5; ++i) tail += " x";
    EXPECT_EQ(static_cast<size_t>(kMaxArgs), split(tail.c_str()).size());
}

}  // namespace
