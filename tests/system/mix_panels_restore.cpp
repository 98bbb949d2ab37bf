// Every panel gives back exactly the part of the window it covered, closed
// by the keyboard or the mouse, and leaves the pointer in the menu frame:
// columns 26-51 and rows 7-19, on the top left corner, shown.
#include <gtest/gtest.h>

#include "tests/system/mix_panels_support.h"

namespace {

using namespace mixpanels;

// The cells the shown pointer inverts while the menu runs: the frame's
// corner where the window parks it, and the row below, where a panel
// leaves it.
const std::vector<std::pair<int, int>> kPointerCells = {{6, 26}, {7, 26}};

struct Case {
    PanelEntry panel;
    const char* keys;   // something done in the panel first
    const char* close;  // a key, or empty to close with a click
    int click_col, click_row;
};

const Case kCases[] = {
    {kCardReset, "Up", "Esc", 0, 0},
    {kCardReset, "", "", 41, 13},
    {kCardReset, "", "Enter", 0, 0},
    {kMaster, "Up Left Down", "Esc", 0, 0},
    {kVoc, "", "", 9, 20},
    {kLine, "Down", "Enter", 0, 0},
    {kCd, "Up", "", 14, 20},
    {kMic, "Down", "Esc", 0, 0},
    {kFm, "", "", 10, 20},
    {kFmChannel, "Up", "Esc", 0, 0},
    {kFmChannel, "Down", "", 41, 11},
    {kAdcChannel, "Up Right", "Enter", 0, 0},
    {kAdcChannel, "", "", 45, 11},
    {kAdcTest, "Down", "Esc", 0, 0},
    {kAdcTest, "", "", 41, 13},
    {kStereo, "Up", "Enter", 0, 0},
    {kStereo, "", "", 45, 13},
};

TEST(PanelsClose, AreaRestoredAndPointerBackInTheMenu) {
    for (const auto& c : kCases) {
        std::string what = std::string(c.panel.title) + " " + std::to_string(c.panel.entry) + " " + c.close;
        emu::TestPC pc;
        install(pc);
        ASSERT_TRUE(open_window(pc)) << what;
        highlight(pc, c.panel.entry);
        auto before = snapshot_without(pc, kPointerCells);
        ASSERT_TRUE(open_panel(pc, c.panel)) << what;
        pc.keys(c.keys);
        if (*c.close)
            pc.keys(c.close);
        else
            click_at(pc, c.click_col, c.click_row);
        ASSERT_FALSE(title_shown(pc, c.panel)) << what;
        ASSERT_TRUE(in_popup(pc)) << what;
        EXPECT_TRUE(snapshot_without(pc, kPointerCells) == before) << what;
        EXPECT_EQ(std::make_pair(208, 408), mouse(pc).limits_x()) << what;
        EXPECT_EQ(std::make_pair(56, 152), mouse(pc).limits_y()) << what;
        EXPECT_EQ(208, mouse(pc).position().x) << what;
        EXPECT_EQ(56, mouse(pc).position().y) << what;
        EXPECT_EQ(0, mouse(pc).visibility()) << what;
        // The menu goes on as before.
        pc.keys("Down");
        EXPECT_EQ(c.panel.entry + 1, highlighted_entry(pc)) << what;
    }
}

// Without a mouse driver the panels work with the keyboard alone and
// still give back their areas.
TEST(PanelsClose, WithoutAMouse) {
    for (auto driver : {emu::MouseOptions::Driver::None, emu::MouseOptions::Driver::IretOnly}) {
        emu::MachineOptions o;
        o.mouse.driver = driver;
        emu::TestPC pc(o);
        install(pc);
        ASSERT_TRUE(open_window(pc));
        for (const PanelEntry& p : {kCardReset, kMaster, kMic, kFmChannel, kAdcChannel, kAdcTest, kStereo}) {
            highlight(pc, p.entry);
            auto before = snapshot(pc);
            ASSERT_TRUE(open_panel(pc, p)) << p.title;
            // Down: the input test stays off, as the window showed it.
            pc.keys(p.entry == kAdcTest.entry ? "Down Esc" : "Up Esc");
            EXPECT_FALSE(title_shown(pc, p)) << p.title;
            EXPECT_TRUE(snapshot(pc) == before) << p.title;
        }
        EXPECT_FALSE(pc.machine().faulted());
        pc.keys("Esc Enter");
        EXPECT_TRUE(wait_closed(pc));
    }
}

// On a monochrome adapter the panels draw their texts without frames, in
// the same attributes, write the mixer all the same and give the area back.
TEST(PanelsClose, MonochromeAdapter) {
    emu::MachineOptions o;
    o.video.mono = true;
    emu::TestPC pc(o);
    install(pc);
    set_mixer(pc, 0x22, 0x99);
    ASSERT_TRUE(open_window(pc));
    struct Case {
        PanelEntry panel;
        const char* keys;
        int row, col;  // a text of the panel
        const char* text;
        std::uint8_t reg, value;
    } cases[] = {
        {kMaster, "Up", 18, 11, "10", 0x22, 0xAA},
        {kStereo, "Up", 15, 52, " S T E R E O ", 0x0E, 0x02},
        {kCardReset, "", 20, 48, "To EXIT without reset", 0x0E, 0x02},
    };
    for (const auto& c : cases) {
        highlight(pc, c.panel.entry);
        auto before = snapshot_without(pc, kPointerCells);
        ASSERT_TRUE(open_panel(pc, c.panel)) << c.panel.title;
        pc.keys(c.keys);
        EXPECT_EQ(c.text, text_row(pc, c.row, c.col, int(std::string(c.text).size()))) << c.panel.title;
        EXPECT_EQ(' ', pc.cell(c.panel.title_row, c.panel.entry == kMaster.entry ? 1 : 40).ch) << "no frame";
        pc.keys("Esc");
        EXPECT_FALSE(title_shown(pc, c.panel)) << c.panel.title;
        EXPECT_EQ(c.value, pc.mixer(c.reg)) << c.panel.title;
        EXPECT_TRUE(snapshot_without(pc, kPointerCells) == before) << c.panel.title;
    }
}

}  // namespace
