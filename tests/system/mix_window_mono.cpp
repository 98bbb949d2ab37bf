// The window on a monochrome adapter: mode 7, no frames, no input test
// line, and the screen cleared when the window opens and closes.
#include <gtest/gtest.h>

#include "tests/system/mix_window_support.h"

namespace {

using namespace mixwin;

// Each test builds its own PC from these options, which have to reach the TestPC constructor
// because install() boots the machine. It then opens the window with the hot key and judges the
// result from screen cells and the resident program's variables.
emu::MachineOptions mono() {
    emu::MachineOptions o;
    o.video.mono = true;
    return o;
}

// Both column ends are inclusive. A zero character counts as blank like a space, and attributes
// are ignored, so a coloured empty cell passes.
bool only_blanks(const emu::TestPC& pc, int row, int from, int to) {
    for (int col = from; col <= to; ++col)
        if (pc.cell(row, col).ch != ' ' && pc.cell(row, col).ch != 0) return false;
    return true;
}

TEST(MonochromeWindow, TextsWithoutFramesOnACleanScreen) {
    emu::TestPC pc(mono());
    install(pc);
    ASSERT_TRUE(open_window(pc)) << pc.fault_report();
    EXPECT_EQ(7, pc.video_mode());
    EXPECT_EQ(" TAMBREL PRO  Mixer Control", text_at(pc, 2, 4, 27));
    EXPECT_EQ(0x1E, attr_at(pc, 2, 4));
    EXPECT_EQ("  Stereo card mixer     ", text_at(pc, 4, 28, 24));
    EXPECT_EQ(" Card reset       ", text_at(pc, 7, 28, 18));
    EXPECT_EQ(0x6E, attr_at(pc, 7, 28));
    EXPECT_EQ(" Exit             ", text_at(pc, 18, 28, 18));
    EXPECT_EQ(0x17, attr_at(pc, 18, 28));
    // No frames anywhere, no input test line, the rest blank.
    for (int row = 0; row < 25; ++row) {
        // Rows 7 to 18 hold the twelve menu entries. On text rows only columns 0 to 3 are checked,
        // since the title starts at column 4.
        bool texts = row == 2 || row == 4 || (row >= 7 && row <= 18);
        if (!texts) {
            EXPECT_TRUE(only_blanks(pc, row, 0, 79)) << pc.row_text(row);
        }
        if (texts) {
            EXPECT_TRUE(only_blanks(pc, row, 0, 3)) << pc.row_text(row);
        }
    }
    // The highlight starts on entry 0 (row 7, checked above), so two steps put it on row 9.
    pc.keys("Down Down");
    EXPECT_EQ(2, highlighted_entry(pc));
}

TEST(MonochromeWindow, ClosingLeavesModeSevenAndAClearedScreen) {
    emu::TestPC pc(mono());
    install(pc);
    // This marker is on screen before the window opens, so its absence after closing shows that
    // the old text was not restored.
    ASSERT_TRUE(pc.run("ECHO lost on this adapter"));
    ASSERT_TRUE(open_window(pc));
    pc.keys("Esc Enter");
    ASSERT_TRUE(wait_closed(pc));
    EXPECT_EQ(7, pc.video_mode());
    EXPECT_EQ(std::string::npos, pc.screen_text().find("lost on this adapter"));
    EXPECT_EQ(std::string::npos, pc.screen_text().find("TAMBREL"));
}

TEST(MonochromeWindow, InputTestEntryDoesNothing) {
    emu::TestPC pc(mono());
    install(pc);
    ASSERT_TRUE(open_window(pc));
    for (int i = 0; i < 9; ++i) pc.press("Down");
    // Entry 9 is row 16. Enter on another entry would make the checks below meaningless, so a
    // wrong position stops the test here.
    ASSERT_EQ(9, highlighted_entry(pc));
    pc.press("Enter");
    EXPECT_TRUE(in_popup(pc));
    EXPECT_EQ(9, highlighted_entry(pc));
    EXPECT_EQ(0, var<std::uint8_t>(pc, "adc_test_on"));
}

}  // namespace
