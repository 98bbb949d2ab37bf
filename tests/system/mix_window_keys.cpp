// The main menu with the keyboard: moving the highlight, Esc, Enter on
// Exit and keys typed ahead of it.
#include <gtest/gtest.h>

#include "tests/system/mix_window_support.h"

namespace {

using namespace mixwin;

class MenuKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        install(pc);
        ASSERT_TRUE(open_window(pc)) << pc.fault_report();
    }
    emu::TestPC pc;
};

TEST_F(MenuKeys, HighlightMovesAndWrapsAtBothEnds) {
    struct Step {
        const char* keys;
        int entry;
    } steps[] = {
        {"", 0},
        {"Down", 1},
        {"Down Down", 3},
        {"Up", 2},
        {"Up Up", 0},
        {"Up", 11},                            // from the first entry to Exit
        {"Down", 0},                           // from Exit to the first entry
        {"Left Right PgDn A 5 Space Tab", 0},  // other keys change nothing
    };
    for (const auto& s : steps) {
        pc.keys(s.keys);
        EXPECT_EQ(s.entry, highlighted_entry(pc)) << "after " << s.keys;
        EXPECT_EQ(s.entry, var<std::int16_t>(pc, "current_item")) << "after " << s.keys;
    }
    EXPECT_TRUE(in_popup(pc));
}

TEST_F(MenuKeys, MovingTheHighlightRewritesOnlyTheTwoLabels) {
    auto before = snapshot(pc);
    pc.press("Down");
    auto after = snapshot(pc);
    for (int i = 0; i < 2000; ++i) {
        int row = i / 80, col = i % 80;
        bool label = (row == 7 || row == 8) && col >= 28 && col < 46;
        if (!label) {
            EXPECT_TRUE(before[i] == after[i]) << row << "," << col;
        }
    }
    for (int col = 28; col < 46; ++col) {
        EXPECT_EQ(0x17, attr_at(pc, 7, col));
        EXPECT_EQ(0x6E, attr_at(pc, 8, col));
    }
}

TEST_F(MenuKeys, EscThenEscThenEnterCloses) {
    pc.press("Esc");
    EXPECT_EQ(11, highlighted_entry(pc));
    EXPECT_TRUE(in_popup(pc)) << "Esc only moves to Exit";
    pc.press("Esc");
    EXPECT_EQ(11, highlighted_entry(pc));
    EXPECT_TRUE(in_popup(pc));
    pc.press("Enter", 0);
    EXPECT_TRUE(wait_closed(pc));
}

TEST_F(MenuKeys, EnterOnAnEntryKeepsTheWindowOpen) {
    // Every entry but Exit starts its handler and comes back to the menu
    // when the handler's panel is closed with Esc.
    for (int i = 0; i < 11; ++i) {
        pc.press("Enter");
        EXPECT_TRUE(in_popup(pc)) << i;
        EXPECT_EQ(i, highlighted_entry(pc)) << i;
        pc.press("Esc");
        EXPECT_TRUE(in_popup(pc)) << i;
        EXPECT_EQ(i, highlighted_entry(pc)) << i;
        pc.press("Down");
    }
    pc.press("Enter", 0);
    EXPECT_TRUE(wait_closed(pc));
}

TEST_F(MenuKeys, KeysTypedAfterEnterOnExitAreHandledBeforeClosing) {
    pc.press("Esc");
    ASSERT_EQ(11, highlighted_entry(pc));
    // Enter on Exit, then Up and Up, all waiting at once.
    type_ahead(pc, {kEnter, kUp, kUp});
    ASSERT_TRUE(wait_closed(pc));
    EXPECT_EQ(9, var<std::int16_t>(pc, "current_item")) << "both Up keys were taken first";
    EXPECT_EQ(1, var<std::uint16_t>(pc, "exit_requested"));
    // None of them reaches the prompt.
    EXPECT_FALSE(pc.machine().bios_keyboard().peek().has_value());
}

TEST_F(MenuKeys, HotKeyInsideTheWindowIsAnOrdinaryKey) {
    pc.press("Alt+1");
    EXPECT_TRUE(in_popup(pc));
    EXPECT_EQ(0, highlighted_entry(pc));
    pc.keys("Esc Enter");
    EXPECT_TRUE(wait_closed(pc));
    EXPECT_FALSE(in_popup(pc));
}

}  // namespace
