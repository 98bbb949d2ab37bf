// TAM-MIX's command-line pieces: the /F number and the /K keywords.
#include <gtest/gtest.h>

#include <cstring>

#include "mixer/resident/options.h"

namespace {

TEST(OffsetNumber, SignedDecimalUpToTheFirstNonDigit) {
    struct Case {
        const char* text;
        int16_t value;
    } cases[] = {
        {"15", 15},  {"16", 16}, {"-1", -1}, {"+3", 3},  {"x", 0},         {"", 0},
        {" \t7", 7}, {"3x9", 3}, {"-", 0},   {"007", 7}, {"32767", 32767}, {"-32768", -32768},
    };
    for (auto c : cases) {
        // No row expects 99, so a call that returns true without storing a number shows up. Text
        // without digits is accepted and must store 0.
        int16_t v = 99;
        EXPECT_TRUE(read_offset_number(c.text, &v)) << c.text;
        EXPECT_EQ(c.value, v) << c.text;
    }
}

TEST(OffsetNumber, NumbersBeyond16BitsAreRefusedNotWrapped) {
    // Cut to 16 bits, 65535 would pass for -1. A refusal also has to leave the caller's value as
    // it was.
    for (const char* text : {"65535", "65536", "32768", "-32769", "-65535", "99999999999"}) {
        int16_t v = 99;
        EXPECT_FALSE(read_offset_number(text, &v)) << text;
        EXPECT_EQ(99, v) << text;
    }
}

TEST(HotKeyOption, KeywordsInAnyCaseWithOneMoreCharacter) {
    // The scan code is the last character minus 2Fh: '5' is 35h and gives 6, '0' gives 1. Exactly
    // one character must follow the keyword, so /KCTRL and /KALT12 both fail, and the mask then
    // stays 0. The masks are 1 for right Shift, 2 for left Shift, 4 for Ctrl and 8 for Alt.
    struct Case {
        const char* arg;
        int16_t scan_code;  // -1: no keyword fits
        uint16_t shift_mask;
    } cases[] = {
        {"/KALT5", 6, 8},    {"/kalt1", 2, 8},          {"/KaLt9", 10, 8},  {"/KCTRL2", 3, 4},
        {"/kshiftr1", 2, 1}, {"/KSHIFTL3", 4, 2},       {"/KCTRL0", 1, 4},  {"/KALTx", 'x' - 0x2F, 8},
        {"-kalt5", -1, 0},   {"/KCTRL", -1, 0},         {"/KALT12", -1, 0}, {"/KSHIFT1", -1, 0},
        {"/K", -1, 0},       {"/kaltt", 't' - 0x2F, 8},
    };
    for (auto c : cases) {
        uint16_t mask = 0;
        EXPECT_EQ(c.scan_code, match_hot_key_option(c.arg, &mask)) << c.arg;
        EXPECT_EQ(c.shift_mask, mask) << c.arg;
    }
}

}  // namespace
