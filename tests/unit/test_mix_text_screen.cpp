// The pop-up's direct-write screen operations, on a buffer standing in for
// video memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mixer/screen/text_screen.h"

namespace {

// A cell takes two bytes, the character first and its attribute after it, so row 1 column 0 is
// byte 160 and its attribute byte 161. The index counts from the start of the buffer, so it
// matches what is drawn only while text_page has offset 0.
uint8_t ch_at(int row, int column) { return host_video_memory[(row * 80 + column) * 2]; }
uint8_t attr_at(int row, int column) { return host_video_memory[(row * 80 + column) * 2 + 1]; }

class TextScreen : public ::testing::Test {
  protected:
    // Runs before each test, so a test may change text_page or screen_mode without putting it
    // back. The two save buffers get different fills, which lets a test tell a byte that was never
    // written.
    void SetUp() override {
        text_page = FarPtr{0, 0xB800};
        screen_mode = 3;
        // A screen where every cell differs from its neighbours.
        for (int i = 0; i < 4000; ++i) host_video_memory[i] = (uint8_t)(i * 7 + 3);
        std::memset(screen_save, 0xEE, sizeof screen_save);
        std::memset(panel_save, 0xDD, sizeof panel_save);
    }
    std::vector<uint8_t> screen() const { return {host_video_memory, host_video_memory + 4000}; }
};

TEST_F(TextScreen, WholeScreenComesBackAfterDrawing) {
    auto before = screen();
    save_screen(0, 0, 24, 79);
    draw_box(0, 0, 24, 79, 0x01);
    draw_text(2, 4, "over everything", 0x1E);
    restore_screen(0, 0, 24, 79);
    EXPECT_EQ(screen(), before);
}

TEST_F(TextScreen, RectangleIsStoredRowAfterRowWithoutGaps) {
    save_rect(PanelArea(3, 10, 4, 11));  // 2 rows of 2 cells
    // Bottom and right are inclusive, and each row follows directly on the one before: 2 * 2 cells
    // make 8 bytes, and byte 8 must still hold the fill.
    const uint8_t want[] = {ch_at(3, 10), attr_at(3, 10), ch_at(3, 11), attr_at(3, 11),
                            ch_at(4, 10), attr_at(4, 10), ch_at(4, 11), attr_at(4, 11)};
    EXPECT_EQ(0, std::memcmp(panel_save, want, sizeof want));
    EXPECT_EQ(0xDD, panel_save[sizeof want]);
}

TEST_F(TextScreen, EmptyRectanglesCopyNothing) {
    // With inclusive edges the sizes are bottom - top + 1 and right - left + 1. The cases give a
    // height of 4 - 5 + 1 = 0, a width of 9 - 10 + 1 = 0 and a width of -1, which must not be
    // taken for a large unsigned count.
    constexpr PanelArea cases[] = {{5, 0, 4, 79}, {5, 10, 7, 9}, {5, 10, 7, 8}};
    auto before = screen();
    for (const PanelArea& c : cases) {
        save_rect(c);
        EXPECT_EQ(0xDD, panel_save[0]) << c.top << "," << c.left << "," << c.bottom << "," << c.right;
        restore_rect(c);
        EXPECT_EQ(screen(), before);
    }
}

TEST_F(TextScreen, TheTwoSaveBuffersAreIndependent) {
    save_screen(0, 0, 24, 79);
    std::vector<uint8_t> whole(screen_save, screen_save + 4000);
    draw_text(12, 40, "panel", 0x34);
    save_rect(PanelArea(12, 40, 23, 78));
    EXPECT_EQ(std::vector<uint8_t>(screen_save, screen_save + 4000), whole);
    std::vector<uint8_t> part(panel_save, panel_save + 12 * 39 * 2);
    save_screen(0, 0, 24, 79);
    EXPECT_EQ(std::vector<uint8_t>(panel_save, panel_save + 12 * 39 * 2), part);
}

TEST_F(TextScreen, SaveBuffersHoldWhatTheySaveAndSavesKeepToTheScreen) {
    static_assert(sizeof screen_save == 4000 && sizeof panel_save == 1092);
    auto before = screen();
    // Past every edge: the rectangle is the screen itself, row after row.
    save_screen(-3, -5, 30, 90);
    EXPECT_EQ(std::vector<uint8_t>(screen_save, screen_save + 4000), before);
    draw_box(0, 0, 24, 79, 0x01);
    restore_screen(-3, -5, 30, 90);
    EXPECT_EQ(screen(), before);
    // A panel reaching past the bottom right corner is judged, and saved, by
    // the cells on the screen: rows 20-24 of columns 60-79.
    static_assert(rect_save_bytes(20, 60, 30, 90) == 5 * 20 * 2);
    save_rect(PanelArea(20, 60, 30, 90));
    // Each stored row is 20 cells or 40 bytes, so row 21 starts at byte 40, and the five rows end
    // before byte 200.
    EXPECT_EQ(ch_at(21, 60), panel_save[40]);
    EXPECT_EQ(0xDD, panel_save[5 * 20 * 2]);
    draw_box(0, 0, 24, 79, 0x01);
    restore_rect(PanelArea(20, 60, 30, 90));
    EXPECT_EQ(std::vector<uint8_t>(host_video_memory + 20 * 160 + 120, host_video_memory + 20 * 160 + 160),
              std::vector<uint8_t>(before.begin() + 20 * 160 + 120, before.begin() + 20 * 160 + 160));
    // Cut at the right edge: rows of columns 70-79 only.
    std::memset(screen_save, 0xEE, sizeof screen_save);
    // The width is cut to 10 cells: row 21 starts at byte 20, and byte 100 is the first one past
    // the five rows.
    save_screen(20, 70, 24, 200);
    EXPECT_EQ(ch_at(21, 70), screen_save[20]);
    EXPECT_EQ(0xEE, screen_save[5 * 10 * 2]);
}

TEST_F(TextScreen, MenuFrameIn26By14Cells) {
    auto before = screen();
    draw_box(6, 26, 19, 51, 0x13);
    EXPECT_EQ(0xDA, ch_at(6, 26));
    EXPECT_EQ(0xBF, ch_at(6, 51));
    EXPECT_EQ(0xC0, ch_at(19, 26));
    EXPECT_EQ(0xD9, ch_at(19, 51));
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            bool inside = row >= 6 && row <= 19 && column >= 26 && column <= 51;
            int at = (row * 80 + column) * 2;
            if (!inside) {
                EXPECT_EQ(before[at], ch_at(row, column)) << row << "," << column;
                EXPECT_EQ(before[at + 1], attr_at(row, column)) << row << "," << column;
                continue;
            }
            EXPECT_EQ(0x13, attr_at(row, column)) << row << "," << column;
            bool edge_row = row == 6 || row == 19, edge_column = column == 26 || column == 51;
            // The corners were checked by value above, so here they are compared with themselves.
            // Edges must be line characters and the inside blanks, which shows that the frame
            // clears what it encloses.
            uint8_t want = edge_row ? (edge_column ? ch_at(row, column) : 0xC4) : (edge_column ? 0xB3 : 0x20);
            EXPECT_EQ(want, ch_at(row, column)) << row << "," << column;
        }
    }
}

TEST_F(TextScreen, NoFramesOutsideMode3) {
    auto before = screen();
    // The box is the one that draws a full frame in mode 3, so only the mode can keep the screen
    // unchanged.
    screen_mode = 7;
    draw_box(6, 26, 19, 51, 0x13);
    EXPECT_EQ(screen(), before);
}

TEST_F(TextScreen, NarrowAndFlatFrames) {
    auto before = screen();
    draw_box(2, 10, 5, 11, 0x20);  // two columns: corners and two vertical lines
    EXPECT_EQ(0xDA, ch_at(2, 10));
    EXPECT_EQ(0xBF, ch_at(2, 11));
    EXPECT_EQ(0xC0, ch_at(5, 10));
    EXPECT_EQ(0xD9, ch_at(5, 11));
    for (int row = 3; row <= 4; ++row) {
        EXPECT_EQ(0xB3, ch_at(row, 10));
        EXPECT_EQ(0xB3, ch_at(row, 11));
    }
    EXPECT_EQ(before[(2 * 80 + 12) * 2], ch_at(2, 12));
    draw_box(8, 30, 8, 35, 0x21);  // one row: the bottom edge is written last
    EXPECT_EQ(0xC0, ch_at(8, 30));
    EXPECT_EQ(0xC4, ch_at(8, 33));
    EXPECT_EQ(0xD9, ch_at(8, 35));
    EXPECT_EQ(0xC0, ch_at(8, 30));
    EXPECT_EQ(before[(8 * 80 + 36) * 2], ch_at(8, 36));
}

TEST_F(TextScreen, TextsRunOnIntoTheNextRowAndEmptyOnesWriteNothing) {
    auto before = screen();
    draw_text(5, 5, "", 0x70);
    EXPECT_EQ(screen(), before);
    // Cells lie one after another in memory, so the third character goes to cell 0 * 80 + 78 + 2 =
    // 80, which is row 1 column 0.
    draw_text(0, 78, "abc", 0x1E);
    EXPECT_EQ('a', ch_at(0, 78));
    EXPECT_EQ('b', ch_at(0, 79));
    EXPECT_EQ('c', ch_at(1, 0));
    EXPECT_EQ(0x1E, attr_at(1, 0));
    EXPECT_EQ(before[(1 * 80 + 1) * 2], ch_at(1, 1));
}

TEST_F(TextScreen, OnlyTheAttributesLowByteIsWritten) {
    draw_text(3, 3, "x", 0x1234);
    draw_box(10, 10, 12, 12, 0x0F56);
    EXPECT_EQ(0x34, attr_at(3, 3));
    EXPECT_EQ(0x56, attr_at(11, 11));
}

TEST_F(TextScreen, DrawsWhereTheTextPageIs) {
    // The offset comes first and the segment second. Offset 0x1000 is byte 4096, past the 4000
    // bytes that screen() copies, so the test reads the buffer directly.
    text_page = FarPtr{0x1000, 0xB000};
    draw_text(0, 0, "m", 0x07);
    EXPECT_EQ('m', host_video_memory[0x1000]);
}

}  // namespace
