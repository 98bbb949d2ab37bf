// The pop-up window in mode 3: every cell as drawn, the credit line and
// its swap, and the screen, cursor and cursor shape given back on closing.
#include <gtest/gtest.h>

#include "tests/system/mix_window_support.h"

namespace {

using namespace mixwin;

// The window as it opens the first time. Frame characters: { } ` ' for the
// corners DAh BFh C0h D9h, ~ for C4h, | for B3h.
const char* const kWindowText[25] = {
    "{~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~}",
    "| {~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~} |",
    "| |  TAMBREL PRO  Mixer Control      Arrow keys or mouse, Enter to choose    | |",
    "| `~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~' |",
    "|                             Stereo card mixer                                |",
    "| {~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~} |",
    "| |                       {~~~~~~~~~~~~~~~~~~~~~~~~}                         | |",
    "| |                       |  Card reset            |                         | |",
    "| |                       |  MASTER volume         |                         | |",
    "| |                       |  VOC volume            |                         | |",
    "| |                       |  LINE volume           |                         | |",
    "| |                       |  CD volume             |                         | |",
    "| |                       |  MIC volume            |                         | |",
    "| |                       |  FM volume             |                         | |",
    "| |                       |  FM channel            |                         | |",
    "| |                       |  ADC channel           |                         | |",
    "| |                       |  ADC test on/off       |                         | |",
    "| |                       |  Stereo on/off         |                         | |",
    "| |                       |  Exit                  |                         | |",
    "| |                       `~~~~~~~~~~~~~~~~~~~~~~~~'                         | |",
    "| `~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~' |",
    "| {~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~} |",
    "| |                         The ADC input test is OFF                        | |",
    "| `~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~' |",
    "`~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~'",
};
// One legend letter per cell, on the same 25 by 80 grid as the text above; attribute() turns each
// letter into its colour byte. The run of c in row 4 covers columns 28 to 51, the 24 cells whose
// text and colour the caller of expect_window supplies. The h cells in row 7, columns 28 to 45,
// are the first menu entry highlighted, so the fixture fits only a window whose highlight has not
// moved.
const char* const kWindowAttrs[25] = {
    "................................................................................",
    "..aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa..",
    "..aaTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTaaaa..",
    "..aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa..",
    "............................cccccccccccccccccccccccc............................",
    "..0000000000000000000000000000000000000000000000000000000000000000000000000000..",
    "..000000000000000000000000aaaaaaaaaaaaaaaaaaaaaaaaaa00000000000000000000000000..",
    "..000000000000000000000000aahhhhhhhhhhhhhhhhhhaaaaaa00000000000000000000000000..",
    "..000000000000000000000000aannnnnnnnnnnnnnnnnnaaaaaa00000000000000000000000000..",
    "..000000000000000000000000aannnnnnnnnnnnnnnnnnaaaaaa00000000000000000000000000..",
    "..000000000000000000000000aannnnnnnnnnnnnnnnnnaaaaaa00000000000000000000000000..",
    "..000000000000000000000000aannnnnnnnnnnnnnnnnnaaaaaa00000000000000000000000000..",
    "..000000000000000000000000aannnnnnnnnnnnnnnnnnaaaaaa00000000000000000000000000..",
    "..000000000000000000000000aannnnnnnnnnnnnnnnnnaaaaaa00000000000000000000000000..",
    "..000000000000000000000000aannnnnnnnnnnnnnnnnnaaaaaa00000000000000000000000000..",
    "..000000000000000000000000aannnnnnnnnnnnnnnnnnaaaaaa00000000000000000000000000..",
    "..000000000000000000000000aannnnnnnnnnnnnnnnnnaaaaaa00000000000000000000000000..",
    "..000000000000000000000000aannnnnnnnnnnnnnnnnnaaaaaa00000000000000000000000000..",
    "..000000000000000000000000aannnnnnnnnnnnnnnnnnaaaaaa00000000000000000000000000..",
    "..000000000000000000000000aaaaaaaaaaaaaaaaaaaaaaaaaa00000000000000000000000000..",
    "..0000000000000000000000000000000000000000000000000000000000000000000000000000..",
    "................................................................................",
    "................................................................................",
    "................................................................................",
    "................................................................................",
};

std::uint8_t frame_char(char c) {
    switch (c) {
    case '{':
        return 0xDA;
    case '}':
        return 0xBF;
    case '`':
        return 0xC0;
    case '\'':
        return 0xD9;
    case '~':
        return 0xC4;
    case '|':
        return 0xB3;
    default:
        return (std::uint8_t)c;
    }
}

// Attribute legend; `c` is the credit or version line.
std::uint8_t attribute(char a, std::uint8_t credit) {
    switch (a) {
    case '.':
        return 0x01;
    case 'a':
        return 0x13;
    case 'T':
        return 0x1E;
    case 'c':
        // The one colour not fixed by the legend: the credit is expected in 0x01 and the version
        // line in 0x03.
        return credit;
    case '0':
        return 0x10;
    case 'n':
        return 0x17;
    case 'h':
        return 0x6E;
    default:
        // A letter outside the legend gives a value no other letter yields, so a mistyped fixture
        // row shows up as an attribute mismatch.
        return 0xFF;
    }
}

// The mouse pointer, parked on the menu frame's top left corner, shows
// there with its colours inverted, as the driver draws it.
constexpr int kPointerRow = 6, kPointerCol = 26;
// Masking with 0x77 drops the blink and intensity bits, and the exclusive-or then inverts the
// three background and three foreground bits. The frame corner under the pointer has 0x13, which
// becomes 0x64.
std::uint8_t under_pointer(std::uint8_t attr) { return (std::uint8_t)((attr & 0x77) ^ 0x77); }

// Compares the whole screen with the fixture, the credit line's cells
// replaced by `line` in `line_attr`. Reports every differing row once.
void expect_window(const emu::TestPC& pc, const std::string& line, std::uint8_t line_attr) {
    // Each row is collected into strings before it is compared, and the checks are non-fatal, so
    // one bad row does not hide the rows below it.
    for (int row = 0; row < 25; ++row) {
        std::string want_chars, got_chars, want_attrs, got_attrs;
        for (int col = 0; col < 80; ++col) {
            char c = kWindowText[row][col];
            // Column 28 takes line[0] and column 51 takes line[23], so `line` must have at least
            // 24 characters, padding included.
            if (kWindowAttrs[row][col] == 'c') c = line[col - 28];
            want_chars += (char)frame_char(c);
            std::uint8_t a = attribute(kWindowAttrs[row][col], line_attr);
            // Only the attribute is adjusted under the pointer; the character expected there is
            // still the frame corner 0xDA.
            want_attrs += (char)(row == kPointerRow && col == kPointerCol ? under_pointer(a) : a);
            got_chars += (char)pc.cell(row, col).ch;
            got_attrs += (char)pc.cell(row, col).attr;
        }
        EXPECT_EQ(want_chars, got_chars) << "characters of row " << row;
        EXPECT_EQ(want_attrs, got_attrs) << "attributes of row " << row;
    }
}

// Both texts are padded to exactly 24 characters, the width of the c cells, so that comparing them
// also proves that no remains of the other line are left beside the words.
constexpr const char* kCredit = "  Stereo card mixer     ";
constexpr const char* kVersion = "    Version 1.00        ";

class WindowLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        install(pc);
        // Something of the interrupted program's own on every row.
        ASSERT_TRUE(pc.run("DIR"));
        ASSERT_TRUE(pc.run("ECHO the interrupted program's screen"));
    }
    emu::TestPC pc;
};

TEST_F(WindowLayout, EveryCellAtTheFirstActivationThenTheVersionLine) {
    ASSERT_TRUE(open_window(pc)) << pc.fault_report();
    expect_window(pc, kCredit, 0x01);
    EXPECT_EQ(0x27, pc.cursor_shape().first) << "the text cursor is hidden";
    // The swap comes two seconds after the window opened, not before.
    ASSERT_TRUE(pc.wait_ms(1800));
    // With the next wait this brackets the swap: the credit must still stand after 1800 ms, and
    // the version line must appear within a further 1000 ms.
    EXPECT_EQ(kCredit, text_at(pc, 4, 28, 24));
    ASSERT_TRUE(pc.wait_for_text(kVersion, 4, 1000));
    // The whole window is compared again, so a swap that disturbed a cell outside the credit line
    // would fail here.
    expect_window(pc, kVersion, 0x03);
}

TEST_F(WindowLayout, LaterActivationsShowTheVersionLineAtOnce) {
    ASSERT_TRUE(open_window(pc));
    // Esc moves the highlight to Exit without closing the window; Enter then closes it.
    pc.keys("Esc Enter");
    ASSERT_TRUE(wait_closed(pc));
    ASSERT_TRUE(open_window(pc));
    // Nothing waits between opening and comparing, so a credit line shown first, even for the
    // usual two seconds, would fail.
    expect_window(pc, kVersion, 0x03);
}

TEST_F(WindowLayout, ClosingGivesBackEveryCellTheCursorAndItsShape) {
    // An unusual cursor shape (start line 4, end line 6 in the BIOS data
    // area), so that nothing but the saved one can match.
    pc.machine().wr8(0x40, 0x61, 4);
    // The BIOS keeps the end line in the low byte at 0040:0060 and the start line in the byte
    // after it, hence the pair (4, 6) with the start first.
    pc.machine().wr8(0x40, 0x60, 6);
    ASSERT_EQ(std::make_pair(4, 6), pc.cursor_shape());
    // Taken once, before the first opening, so both rounds are held against the same state and a
    // small change left by round one cannot become the new reference.
    auto before = snapshot(pc);
    auto cursor = pc.cursor();
    auto shape = pc.cursor_shape();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(open_window(pc));
        // The highlight is moved first so that the window has redrawn menu cells before it closes;
        // Esc reaches Exit from whichever entry the moves end on.
        pc.keys("Down Down Up Esc Enter");
        ASSERT_TRUE(wait_closed(pc)) << round;
        EXPECT_TRUE(snapshot(pc) == before) << round;
        EXPECT_EQ(cursor, pc.cursor()) << round;
        EXPECT_EQ(shape, pc.cursor_shape()) << round;
    }
    // And the prompt goes on where it was.
    ASSERT_TRUE(pc.run("ECHO still here"));
    EXPECT_NE(std::string::npos, pc.screen_text().find("still here"));
}

}  // namespace
