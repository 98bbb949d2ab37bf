// The mouse driver's state on its own: positions, limits, counters, the
// visibility counter and the text pointer on a screen of our own.
#include <gtest/gtest.h>

#include <vector>

#include "emu/devices/mouse.h"

namespace {

// An 80 by 25 text screen held in memory. The mouse draws through the virtual functions, while
// tests write cells and mode_number directly to act as the running program. Each cell has its
// character in the low byte and its attribute in the high byte.
struct Screen : emu::Mouse::Screen {
    int mode_number = 3;
    int cols = 80;
    std::vector<std::uint16_t> cells = std::vector<std::uint16_t>(80 * 25, 0x0720);
    bool text_mode() const override { return mode_number <= 3 || mode_number == 7; }
    int columns() const override { return cols; }
    int rows() const override { return 25; }
    int pixel_height() const override { return 480; }
    int mode() const override { return mode_number; }
    // Row-major and unchecked: row 12, column 40 is cell 12 * 80 + 40 = 1000. The vector holds 80
    // columns, so a larger cols would index past its end.
    std::uint16_t cell(int r, int c) const override { return cells[std::size_t(r * cols + c)]; }
    void set_cell(int r, int c, std::uint16_t v) override { cells[std::size_t(r * cols + c)] = v; }
};

// The screen must be declared before the mouse, which is constructed from a reference to it.
struct MouseTest : ::testing::Test {
    Screen screen;
    emu::Mouse mouse{screen};
    void SetUp() override {
        // Letters that cycle by 26 make neighbouring cells differ, so a restore to the wrong place
        // shows up. Cell 1000 gets 1000 % 26 = 12, an M: 1F4Dh.
        for (int i = 0; i < 80 * 25; ++i)
            screen.cells[std::size_t(i)] = std::uint16_t(0x1F00 | ('A' + i % 26));
        mouse.reset();
    }
    std::uint16_t at(int row, int col) const { return screen.cell(row, col); }
};

}  // namespace

TEST_F(MouseTest, ResetCentresAHiddenPointerWithTheWholeScreenAsLimits) {
    EXPECT_EQ(mouse.position().x, 320);
    EXPECT_EQ(mouse.position().y, 100);
    EXPECT_EQ(mouse.visibility(), -1);
    EXPECT_EQ(mouse.limits_x(), std::make_pair(0, 639));
    EXPECT_EQ(mouse.limits_y(), std::make_pair(0, 199));
    // Each axis is clipped on its own: 5000 becomes 639 and -40 becomes 0.
    mouse.move_to(5000, -40);
    EXPECT_EQ(mouse.position().x, 639);
    EXPECT_EQ(mouse.position().y, 0);
}

TEST_F(MouseTest, ShownPointerInvertsItsCellAndGivesItBack) {
    const std::uint16_t before = at(12, 40);
    mouse.show();
    // The mask drops the top bit of each attribute nibble before the inversion: 1Fh becomes 17h,
    // then 60h. The character byte passes through unchanged.
    EXPECT_EQ(at(12, 40), std::uint16_t((before & 0x77FF) ^ 0x7700));  // 1F41h -> 6041h
    EXPECT_EQ(at(12, 40) & 0xFF, before & 0xFF);
    // Cells 8 units apart: x = 215 is column 26, 216 column 27.
    mouse.move_to(215, 64);
    EXPECT_EQ(at(12, 40), before);
    // Rows are 8 units high too, so y = 64 is row 8.
    EXPECT_EQ(at(8, 26) & 0xFF00, 0x6000);
    mouse.move_to(216, 64);
    EXPECT_EQ(at(8, 26) & 0xFF00, 0x1F00);
    EXPECT_EQ(at(8, 27) & 0xFF00, 0x6000);
    mouse.hide();
    EXPECT_EQ(at(8, 27) & 0xFF00, 0x1F00);
}

TEST_F(MouseTest, VisibilityCountsHidesAndShowsNeverPastShown) {
    struct Step {
        bool show;
        int counter;
        bool drawn;
    };
    const Step steps[] = {
        {true, 0, true},    {true, 0, true},  // a second show changes nothing
        {false, -1, false}, {false, -2, false},
        {true, -1, false},  {true, 0, true},  // two hides need two shows
    };
    // The steps share one mouse and start from the -1 that reset leaves, so their order matters.
    for (const Step& s : steps) {
        if (s.show)
            mouse.show();
        else
            mouse.hide();
        EXPECT_EQ(mouse.visibility(), s.counter);
        EXPECT_EQ(mouse.pointer_drawn(), s.drawn);
    }
}

TEST_F(MouseTest, WhatThePointerCoversIsWhatComesBack) {
    // A program writing under a shown pointer loses that write when the
    // pointer moves on, as with real drivers; programs hide it first.
    mouse.move_to(0, 0);
    const std::uint16_t covered = at(0, 0);
    mouse.show();
    // This write bypasses the mouse, which still holds the cell it saved when it drew the pointer.
    screen.set_cell(0, 0, 0x4E58);
    mouse.move_to(8, 0);
    EXPECT_EQ(at(0, 0), covered);
}

TEST_F(MouseTest, LimitsClipAndTakeTheirEndsInEitherOrder) {
    mouse.limit_x(408, 208);
    mouse.limit_y(48, 152);
    EXPECT_EQ(mouse.limits_x(), std::make_pair(208, 408));
    // 320 already lies within 208 to 408, so setting the limits leaves x alone.
    EXPECT_EQ(mouse.position().x, 320);
    mouse.move_to(0, 0);
    EXPECT_EQ(mouse.position().x, 208);
    EXPECT_EQ(mouse.position().y, 48);
    // hw_move takes an absolute position and obeys the same limits as move_to.
    mouse.hw_move(1000, 1000);
    EXPECT_EQ(mouse.position().x, 408);
    EXPECT_EQ(mouse.position().y, 152);
    mouse.limit_y(56, 60);  // new limits pull the pointer in
    EXPECT_EQ(mouse.position().y, 60);
}

TEST_F(MouseTest, PressAndReleaseCountersKeepTheLastPositionAndClearWhenRead) {
    mouse.hw_move(100, 40);
    mouse.hw_button(emu::Mouse::Left, true);
    mouse.hw_button(emu::Mouse::Left, false);
    // Moving between the two presses shows that the later position is the one kept.
    mouse.hw_move(216, 64);
    mouse.hw_button(emu::Mouse::Left, true);
    EXPECT_EQ(mouse.buttons(), 1);
    mouse.hw_button(emu::Mouse::Left, true);  // still down: no new press
    mouse.hw_button(emu::Mouse::Left, false);
    mouse.hw_button(emu::Mouse::Right, true);
    emu::Mouse::Count p = mouse.presses(emu::Mouse::Left);
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(p.at.x, 216);
    EXPECT_EQ(p.at.y, 64);
    // The first read cleared the count.
    EXPECT_EQ(mouse.presses(emu::Mouse::Left).count, 0);
    emu::Mouse::Count r = mouse.releases(emu::Mouse::Left);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.at.x, 216);
    EXPECT_EQ(mouse.releases(emu::Mouse::Right).count, 0);
    EXPECT_EQ(mouse.presses(emu::Mouse::Right).count, 1);
    // Bit 1 is the right button, still held: reading the counters does not release it.
    EXPECT_EQ(mouse.buttons(), 2);
    // A button number the mouse does not have gives a zero count.
    EXPECT_EQ(mouse.presses(7).count, 0);
}

TEST_F(MouseTest, SavedStateBringsBackPositionLimitsCountersAndPointer) {
    mouse.limit_x(8, 300);
    mouse.move_to(40, 80);
    mouse.hw_button(emu::Mouse::Right, true);
    mouse.hw_button(emu::Mouse::Right, false);
    mouse.show();
    // Taken with the pointer drawn, so the later comparison also proves that it was redrawn.
    const std::vector<std::uint16_t> screen_then = screen.cells;
    std::vector<std::uint8_t> saved = mouse.save_state();
    EXPECT_EQ(saved.size(), emu::Mouse::kStateBytes);

    mouse.reset();  // what a pop-up does: hidden, centred, counters gone
    // With the old limit of 300 still in force, x would stop there; the restore has to undo both
    // the position and the limits.
    mouse.move_to(600, 190);
    EXPECT_EQ(mouse.releases(emu::Mouse::Right).count, 0);
    mouse.restore_state(saved);
    EXPECT_EQ(mouse.position().x, 40);
    EXPECT_EQ(mouse.position().y, 80);
    EXPECT_EQ(mouse.limits_x(), std::make_pair(8, 300));
    EXPECT_EQ(mouse.visibility(), 0);
    EXPECT_EQ(screen.cells, screen_then);  // the pointer is back where it was
    EXPECT_EQ(mouse.releases(emu::Mouse::Right).count, 1);

    // Bytes that are not a saved state are refused.
    std::vector<std::uint8_t> junk(emu::Mouse::kStateBytes, 0xEE);
    // The junk has the right length, so it must be refused for its contents.
    mouse.restore_state(junk);
    EXPECT_EQ(mouse.position().x, 40);
}

TEST_F(MouseTest, NoPointerOnGraphicsScreensAndNoneLeftAfterAModeChange) {
    mouse.show();
    ASSERT_TRUE(mouse.pointer_drawn());
    const std::vector<std::uint16_t> cleared(80 * 25, 0x0720);
    screen.cells = cleared;  // a mode set clears the screen under the pointer
    screen.mode_number = 0x12;
    // The move must not put back the cell saved in text mode, or 1F4Dh would appear on the cleared
    // screen.
    mouse.move_to(0, 0);
    EXPECT_EQ(screen.cells, cleared);
    EXPECT_FALSE(mouse.pointer_drawn());
    mouse.reset();
    // Reset picks the limits by mode: pixel_height is 480 throughout, yet text mode gave 199.
    EXPECT_EQ(mouse.limits_y(), std::make_pair(0, 479));
}
