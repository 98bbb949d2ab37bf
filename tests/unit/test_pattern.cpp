#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "setup/startup_file/pattern.h"

namespace {

struct Case {
    const char* pattern;
    const char* line;
    bool found;
    uint16_t start;
    uint16_t length;
};

void expect_result(const Case& c, MatchResult m, const char* how) {
    ASSERT_EQ(c.found, m.found) << how << " pattern [" << c.pattern << "] line [" << c.line << "]";
    if (c.found) {
        EXPECT_EQ(c.start, m.start) << how << " pattern [" << c.pattern << "] line [" << c.line << "]";
        EXPECT_EQ(c.length, m.length) << how << " pattern [" << c.pattern << "] line [" << c.line << "]";
    }
}

// Each case as a zero-terminated line, and as a line of a far text that
// goes on after it with text that would match more: the scan of the far
// text keeps to the length it is given.
void expect_case(const Case& c) {
    expect_result(c, find_pattern(c.line, c.pattern), "zero-terminated");
    std::string text = "x\n" + std::string(c.line) + "ab b TAMBREL= a\n~$";
    FarBlock block{text.data(), (uint32_t)text.size() + 1};
    expect_result(c, find_pattern(FarChars{&block, 2}, (uint32_t)std::strlen(c.line), c.pattern), "bounded");
}

// The line the setup program looks for, and the small language's corners.
TEST(FindPattern, EdgeCases) {
    const Case cases[] = {
        {"^set tambrel=", "SET TAMBREL=A220 I5 D1 T2", true, 0, 12},
        {"^set tambrel=", "set Tambrel=", true, 0, 12},
        {"^set tambrel=", "Set\tTAMBREL=", true, 0, 12},
        {"^set tambrel=", "SET   TAMBREL=", true, 0, 14},
        {"^set tambrel=", " SET TAMBREL=", false, 0, 0},
        {"^set tambrel=", "SETTAMBREL=", false, 0, 0},
        {"^set tambrel=", "SET TAMBREL =", false, 0, 0},
        {"^set tambrel=", "SSET TAMBREL=", false, 0, 0},
        {"tambrel=", "XSET TAMBREL=1", true, 5, 8},
        {"aab", "aaab", true, 1, 3},
        {"set", "sset", true, 1, 3},
        {"a*b", "axxb", true, 0, 4},
        {"a*b", "ab", true, 0, 2},
        {"a*b", "axx", false, 0, 0},
        {"a?c", "abc", true, 0, 3},
        {"ab?", "ab", false, 0, 0},
        {"?b", "aab", true, 1, 2},
        {"~$x", "$x", true, 0, 2},
        {"x$", "abx", true, 2, 1},
        {"x$", "axb", false, 0, 0},
    };
    for (const Case& c : cases) expect_case(c);
}

TEST(FindPattern, EmptyAnchorEndAndEscapes) {
    const Case cases[] = {
        {"", "anything", true, 0, 0},
        {"^", "anything", false, 0, 0},
        {"$", "abc", true, 0, 3},  // an unanchored "$" takes the whole line
        {"^$", "", true, 0, 0},
        {"^$", "x", false, 0, 0},
        {"a$b", "xa$b", true, 1, 3},  // "$" not last is ordinary
        {"~~", "a~", true, 1, 1},
        {"~*", "a*b", true, 1, 1},
        {"~?", "ab", false, 0, 0},
        {"a~ b", "a b", true, 0, 3},  // an escaped blank is exactly one space
        {"a~ b", "a\tb", false, 0, 0},
        {"a~ b", "a  b", false, 0, 0},
        {"a b", "xa \t b", true, 1, 5},  // a blank run takes spaces and tabs
        {" x", "ab  x", true, 2, 3},     // a leading blank run is searched for
        {"*^b", "a^b", true, 0, 3},      // "^" after "*" is ordinary
        {"*^b", "ab", false, 0, 0},
        {"a*b*c", "a1b2c", true, 0, 5},
        {"a*bc", "abxbc", true, 0, 5},  // the first place where the rest matches
        {"\xE4"
         "b",
         "\xC4"
         "b\xE4"
         "b",
         true, 2, 2},  // only a-z fold
    };
    for (const Case& c : cases) expect_case(c);
}

TEST(FindPattern, NoBacktrackingInsideAnAttempt) {
    // The blank run takes both blanks, so the pattern's own blank after it
    // finds none; the retry further on starts inside the run and fails too.
    expect_case({"a  ~ b", "a  b", false, 0, 0});
    // "*" stops at the first "b" where the rest ("b") matches.
    expect_case({"a*b", "abbb", true, 0, 2});
}

}  // namespace
