// The volume panel with the keyboard: the bars, labels and markers as the
// register sets them, the steps with their clamping and balance, the
// microphone's scale, the writes at the ends, and the main window's title
// swap and input test going on while the panel is open.
#include <gtest/gtest.h>

#include "tests/system/mix_panels_support.h"

namespace {

using namespace mixpanels;

constexpr int kLeft = 4, kMiddle = 11, kRight = 18;

// The depth a bar shows (0 full, 15 a half block at the bottom), or -1 when
// the cells are not a bar: empty cells on top, a full or half block, full
// blocks below, the second column's dash (underscore for the microphone)
// on every row.
int bar_depth(const emu::TestPC& pc, int col, char dash = '-') {
    int top = 8;
    while (top <= 15 && pc.cell(top, col).ch == ' ') {
        if (pc.cell(top, col).attr != 0x71) return -1;
        ++top;
    }
    if (top > 15) return -1;
    int depth = (top - 8) * 2;
    std::uint8_t top_ch = pc.cell(top, col).ch;
    if (top_ch == 0xDC)
        ++depth;
    else if (top_ch != 0xDB)
        return -1;
    for (int row = top; row <= 15; ++row) {
        if (pc.cell(row, col).attr != 0x79) return -1;
        if (row > top && pc.cell(row, col).ch != 0xDB) return -1;
    }
    for (int row = 8; row <= 15; ++row) {
        if (pc.cell(row, col + 1).ch != static_cast<std::uint8_t>(dash)) return -1;
    }
    return depth;
}

std::string label(const emu::TestPC& pc, int col) { return text_row(pc, 18, col, 2); }

// The bar whose marker (row 7) is lit, 0 for none, -1 for more than one.
int selected_bar(const emu::TestPC& pc) {
    int found = 0;
    for (int c : {kLeft, kMiddle, kRight}) {
        if (pc.cell(7, c + 1).attr == 0xE4) found = found ? -1 : c;
    }
    return found;
}

TEST(VolumeLayout, MasterShowsThreeBarsFromTheRegister) {
    emu::TestPC pc;
    install(pc);
    set_mixer(pc, 0x22, 0x0F);  // left 0, right 15
    ASSERT_TRUE(open_window(pc));
    ASSERT_TRUE(open_panel(pc, kMaster));

    EXPECT_EQ("< VOLUME CONTROL >", text_row(pc, 5, 3, 18));
    EXPECT_EQ(0x1B, attr_at(pc, 5, 3));
    EXPECT_EQ("< OK >", text_row(pc, 20, 9, 6));
    EXPECT_EQ(0x1E, attr_at(pc, 20, 9));
    struct Bar {
        int col, depth;
        const char* label;
        char letter;
    } bars[] = {{kLeft, 15, " 0", 'L'}, {kMiddle, 7, " 8", 'M'}, {kRight, 0, "15", 'R'}};
    for (const auto& b : bars) {
        EXPECT_EQ(b.depth, bar_depth(pc, b.col)) << b.col;
        EXPECT_EQ(b.label, label(pc, b.col)) << b.col;
        EXPECT_EQ(0x74, attr_at(pc, 18, b.col)) << b.col;
        EXPECT_EQ(b.letter, pc.cell(16, b.col).ch) << b.col;
        EXPECT_EQ(0x74, attr_at(pc, 16, b.col)) << b.col;
        EXPECT_EQ(0xC4, pc.cell(7, b.col + 1).ch) << b.col;
    }
    EXPECT_EQ(kMiddle, selected_bar(pc));
    EXPECT_EQ(0x0F, pc.mixer(0x22)) << "opening writes nothing";
}

// Each row continues from the one before it in the same panel.
struct Step {
    const char* keys;
    std::uint8_t reg;
    int left, middle, right;  // depths
    int selected;
};

void run_steps(emu::TestPC& pc, std::uint8_t reg, const std::vector<Step>& steps) {
    for (const auto& s : steps) {
        pc.keys(s.keys);
        EXPECT_EQ(s.reg, pc.mixer(reg)) << s.keys;
        EXPECT_EQ(s.left, bar_depth(pc, kLeft)) << s.keys;
        EXPECT_EQ(s.middle, bar_depth(pc, kMiddle)) << s.keys;
        EXPECT_EQ(s.right, bar_depth(pc, kRight)) << s.keys;
        EXPECT_EQ(s.selected, selected_bar(pc)) << s.keys;
    }
}

TEST(VolumeKeys, MiddleBarKeepsTheBalanceUntilAChannelReachesItsEnd) {
    emu::TestPC pc;
    install(pc);
    set_mixer(pc, 0x22, 0x0F);
    ASSERT_TRUE(open_window(pc));
    ASSERT_TRUE(open_panel(pc, kMaster));
    run_steps(pc, 0x22,
              {
                  {"Up", 0x1F, 14, 6, 0, kMiddle},
                  {"Up Up", 0x3F, 12, 4, 0, kMiddle},  // the right channel stays at 15
                  // A channel's bar sets the middle to the mean: here the middle
                  // moves down on an Up key.
                  {"Left Up", 0x4F, 11, 5, 0, kLeft},
                  {"Left", 0x4F, 11, 5, 0, kLeft},  // already the leftmost
                  {"Right Right Down", 0x4E, 11, 6, 1, kRight},
                  {"Right", 0x4E, 11, 6, 1, kRight},
                  {"Left Down Down", 0x2C, 13, 8, 3, kMiddle},
                  {"PgDn A Space F1", 0x2C, 13, 8, 3, kMiddle},  // ignored
              });
    EXPECT_EQ(" 2", label(pc, kLeft));
    EXPECT_EQ(" 7", label(pc, kMiddle));
    EXPECT_EQ("12", label(pc, kRight));
}

TEST(VolumeKeys, LabelsShowTheLevelInTwoCharacters) {
    emu::TestPC pc;
    install(pc);
    set_mixer(pc, 0x04, 0xA9);
    ASSERT_TRUE(open_window(pc));
    ASSERT_TRUE(open_panel(pc, kVoc));
    EXPECT_EQ("10", label(pc, kLeft));
    EXPECT_EQ(" 9", label(pc, kRight));
    EXPECT_EQ("10", label(pc, kMiddle));  // depths 5 and 6 give 5
    pc.keys("Down Down Down Down Down Down Down Down Down Down");
    EXPECT_EQ(0x00, pc.mixer(0x04));
    EXPECT_EQ(" 0", label(pc, kLeft));
    EXPECT_EQ(15, bar_depth(pc, kLeft));
}

// At an end the level stays, and the register is written again all the
// same: a value put there meanwhile is overwritten.
TEST(VolumeKeys, StepsAtTheEndsWriteAgain) {
    struct Case {
        std::uint8_t start;
        const char* select;
        const char* key;
        std::uint8_t written;
    } cases[] = {
        {0x0F, "Right", "Up", 0x0F},   // right channel at 15
        {0x0F, "Left", "Down", 0x0F},  // left channel at 0
        {0xFF, "", "Up", 0xFF},        // middle at 15
        {0x00, "", "Down", 0x00},      // middle at 0
    };
    for (const auto& c : cases) {
        emu::TestPC pc;
        install(pc);
        set_mixer(pc, 0x2E, c.start);
        ASSERT_TRUE(open_window(pc));
        ASSERT_TRUE(open_panel(pc, kLine));
        pc.keys(c.select);
        set_mixer(pc, 0x2E, 0x55);
        pc.keys(c.key);
        EXPECT_EQ(c.written, pc.mixer(0x2E)) << int(c.start) << " " << c.select << " " << c.key;
    }
}

TEST(VolumeKeys, MicrophoneScale) {
    struct Step {
        const char* key;
        std::uint8_t reg;
        int depth;
        const char* label;
    };
    struct Case {
        std::uint8_t start;
        int depth;
        const char* label;
        std::vector<Step> steps;
    } cases[] = {
        {0x33,
         9,
         "3_",
         {{"Down", 0x22, 10, "2_"}, {"Down", 0x22, 11, "2_"}, {"Up", 0x22, 10, "2_"}, {"Up", 0x33, 9, "3_"}}},
        {0x33, 9, "3_", {{"Up", 0x33, 8, "3_"}, {"Up", 0x44, 7, "4_"}}},
        // Nothing in bits 6-4: the left channel starts at the bottom.
        {0x03, 9, "3_", {{"Down", 0x02, 10, "2_"}}},
        {0x77, 1, "7_", {{"Up", 0x77, 0, "7_"}, {"Up", 0x77, 0, "7_"}}},
    };
    for (const auto& c : cases) {
        emu::TestPC pc;
        install(pc);
        set_mixer(pc, 0x0A, c.start);
        ASSERT_TRUE(open_window(pc));
        ASSERT_TRUE(open_panel(pc, kMic));
        EXPECT_EQ(c.depth, bar_depth(pc, kMiddle, '_')) << int(c.start);
        EXPECT_EQ(c.label, label(pc, kMiddle)) << int(c.start);
        for (const auto& s : c.steps) {
            set_mixer(pc, 0x0A, 0xFF);  // shows that every step writes
            pc.keys(s.key);
            EXPECT_EQ(s.reg, pc.mixer(0x0A)) << int(c.start) << " " << s.key;
            EXPECT_EQ(s.depth, bar_depth(pc, kMiddle, '_')) << int(c.start) << " " << s.key;
            EXPECT_EQ(s.label, label(pc, kMiddle)) << int(c.start) << " " << s.key;
        }
    }
}

// CD and the microphone have one bar: no left or right bar is drawn, and
// Left and Right change nothing.
TEST(VolumeKeys, SingleBarPanelsIgnoreLeftAndRight) {
    struct Case {
        PanelEntry panel;
        std::uint8_t reg, start;
    } cases[] = {{kCd, 0x28, 0x5A}, {kMic, 0x0A, 0x33}};
    for (const auto& c : cases) {
        emu::TestPC pc;
        install(pc);
        set_mixer(pc, c.reg, c.start);
        ASSERT_TRUE(open_window(pc));
        ASSERT_TRUE(open_panel(pc, c.panel));
        // The shown pointer, parked at (3, 16), inverts its cell.
        ASSERT_EQ(x_of(3), mouse(pc).position().x);
        ASSERT_EQ(y_of(16), mouse(pc).position().y);
        for (int row = 7; row <= 18; ++row) {
            for (int col : {3, 4, 5, 6, 17, 18, 19, 20}) {
                if (row == 16 && col == 3) continue;
                EXPECT_EQ(' ', pc.cell(row, col).ch) << int(c.reg) << " " << row << "," << col;
                EXPECT_EQ(0x34, attr_at(pc, row, col)) << int(c.reg) << " " << row << "," << col;
            }
        }
        set_mixer(pc, c.reg, 0x11);
        pc.keys("Left Right Right Left");
        EXPECT_EQ(0x11, pc.mixer(c.reg)) << "nothing written: " << int(c.reg);
        EXPECT_EQ(kMiddle, selected_bar(pc)) << int(c.reg);
    }
}

TEST(VolumeKeys, CdMovesBothChannels) {
    emu::TestPC pc;
    install(pc);
    set_mixer(pc, 0x28, 0x5A);  // depths 10 and 5, the bar shows 7
    ASSERT_TRUE(open_window(pc));
    ASSERT_TRUE(open_panel(pc, kCd));
    EXPECT_EQ(" 8", label(pc, kMiddle));
    pc.keys("Up");
    EXPECT_EQ(0x6B, pc.mixer(0x28));
    EXPECT_EQ(" 9", label(pc, kMiddle));
}

TEST(VolumeClose, EscAndEnterClose) {
    for (const char* key : {"Esc", "Enter"}) {
        emu::TestPC pc;
        install(pc);
        ASSERT_TRUE(open_window(pc));
        highlight(pc, kFm.entry);
        auto menu = snapshot_without(pc, {{6, 26}, {7, 26}});
        ASSERT_TRUE(open_panel(pc, kFm));
        pc.keys("Up");
        pc.keys(key);
        EXPECT_FALSE(title_shown(pc, kFm)) << key;
        EXPECT_TRUE(in_popup(pc)) << key;
        EXPECT_EQ(0xAA, pc.mixer(0x26)) << "the step stays: " << key;
        EXPECT_TRUE(snapshot_without(pc, {{6, 26}, {7, 26}}) == menu) << key;
    }
}

// The main window's loop stands still while a panel is open; the volume
// panel swaps the title line and runs the input test itself.
TEST(VolumeLoop, TitleSwapGoesOnInThePanel) {
    emu::TestPC pc;
    install(pc);
    ASSERT_TRUE(open_window(pc));
    ASSERT_TRUE(open_panel(pc, kMaster));
    ASSERT_NE("    Version 1.00        ", text_row(pc, 4, 28, 24)) << "the credit line shows first";
    ASSERT_TRUE(pc.wait_for_text("    Version 1.00        ", 4, 3000));
    EXPECT_EQ(0x03, attr_at(pc, 4, 28));
    EXPECT_TRUE(title_shown(pc, kMaster));
}

TEST(VolumeLoop, InputTestRunsInThePanel) {
    emu::TestPC pc;
    install(pc);
    ASSERT_TRUE(open_window(pc));
    ASSERT_TRUE(open_panel(pc, kMaster));
    set_var<std::uint8_t>(pc, "adc_test_on", 1);
    // A silent input samples 80h, column 38; the panel's own count starts
    // at 0, so the first marks are drawn in attribute 00h.
    ASSERT_TRUE(pc.run_until([&] { return pc.cell(22, 38).ch == 0x0E; }, 1000));
    EXPECT_EQ(0x00, attr_at(pc, 22, 38));
    EXPECT_TRUE(title_shown(pc, kMaster));
}

}  // namespace
