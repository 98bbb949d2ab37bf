// The volume panel with the mouse: the bars' click zones, the drag with its
// pointer limits and one step per poll, the presses that start no drag, the
// right button, "< OK >", and the pointer's place around keys.
#include <gtest/gtest.h>

#include "tests/system/mix_panels_support.h"

namespace {

using namespace mixpanels;

constexpr int kLeft = 4, kMiddle = 11, kRight = 18;

int selected_bar(const emu::TestPC& pc) {
    int found = 0;
    for (int c : {kLeft, kMiddle, kRight}) {
        if (pc.cell(7, c + 1).attr == 0xE4) found = found ? -1 : c;
    }
    return found;
}

std::pair<int, int> pointer(emu::TestPC& pc) { return {mouse(pc).position().x, mouse(pc).position().y}; }

class VolumeMouse : public ::testing::Test {
  protected:
    void open(const PanelEntry& panel, std::uint8_t reg, std::uint8_t value) {
        install(pc);
        set_mixer(pc, reg, value);
        ASSERT_TRUE(open_window(pc)) << pc.fault_report();
        ASSERT_TRUE(open_panel(pc, panel)) << pc.fault_report();
    }
    void settle() { ASSERT_TRUE(pc.wait_ms(30)); }
    emu::TestPC pc;
};

TEST_F(VolumeMouse, PointerIsKeptInThePanel) {
    open(kMaster, 0x22, 0x99);
    EXPECT_EQ(std::make_pair(24, 160), mouse(pc).limits_x());
    EXPECT_EQ(std::make_pair(56, 160), mouse(pc).limits_y());
    EXPECT_EQ(std::make_pair(24, 128), pointer(pc)) << "moved to (0, 128) and clamped";
    EXPECT_EQ(0, mouse(pc).visibility());
    // Before a key is read the pointer goes to the bottom left corner.
    pc.mouse_move(x_of(15), y_of(10));
    pc.keys("Left");
    EXPECT_EQ(std::make_pair(24, 160), pointer(pc));
}

// Presses with the left button, one at a time, each released before the
// next: a press on a bar's zone (rows 8-18) starts a drag there, anything
// else does not.
TEST_F(VolumeMouse, ClickZonesOfTheThreeBars) {
    open(kMaster, 0x22, 0x99);  // every bar at depth 6
    struct Case {
        int col, row, bar;
    } cases[] = {
        {3, 12, kLeft},    {5, 12, kLeft}, {6, 12, 0},    {10, 12, 0},      {11, 12, kMiddle},
        {12, 12, kMiddle}, {13, 12, 0},    {17, 12, 0},   {18, 12, kRight}, {19, 12, kRight},
        {20, 12, 0},       {4, 7, 0},      {4, 8, kLeft}, {19, 18, kRight}, {11, 19, 0},
    };
    int selected = kMiddle;
    for (const auto& c : cases) {
        auto limits_x = mouse(pc).limits_x();
        pc.mouse_move(x_of(c.col), y_of(c.row), 20);
        pc.mouse_down("left");
        if (c.bar != 0) {
            selected = c.bar;
            EXPECT_EQ(std::make_pair(c.bar * 8, c.bar * 8 + 8), mouse(pc).limits_x())
                << c.col << "," << c.row;
            EXPECT_EQ(std::make_pair(56, 184), mouse(pc).limits_y()) << c.col << "," << c.row;
            EXPECT_EQ(std::make_pair(c.bar * 8, y_of(6 + 8)), pointer(pc)) << "on the level's row";
            EXPECT_LT(mouse(pc).visibility(), 0) << "hidden while dragging";
        } else {
            EXPECT_EQ(limits_x, mouse(pc).limits_x()) << c.col << "," << c.row;
        }
        EXPECT_EQ(selected, selected_bar(pc)) << c.col << "," << c.row;
        pc.mouse_up("left");
        if (c.bar != 0) {
            // The drag ends: free in the panel again, one row more at the
            // top, on the bar's top cell.
            EXPECT_EQ(std::make_pair(24, 160), mouse(pc).limits_x()) << c.col << "," << c.row;
            EXPECT_EQ(std::make_pair(48, 160), mouse(pc).limits_y()) << c.col << "," << c.row;
            EXPECT_EQ(std::make_pair(c.bar * 8, y_of(3 + 8)), pointer(pc)) << c.col << "," << c.row;
            EXPECT_EQ(0, mouse(pc).visibility()) << c.col << "," << c.row;
        }
    }
    EXPECT_EQ(0x99, pc.mixer(0x22)) << "a press alone steps nothing";
    EXPECT_TRUE(title_shown(pc, kMaster));
}

TEST_F(VolumeMouse, SingleBarPanelsHaveOnlyTheMiddleZone) {
    open(kCd, 0x28, 0x99);
    for (int col : {3, 4, 5, 18, 19}) {
        pc.mouse_move(x_of(col), y_of(12), 20);
        pc.mouse_down("left");
        EXPECT_EQ(std::make_pair(24, 160), mouse(pc).limits_x()) << col;
        pc.mouse_up("left");
    }
    pc.mouse_move(x_of(11), y_of(12), 20);
    pc.mouse_down("left");
    EXPECT_EQ(std::make_pair(88, 96), mouse(pc).limits_x());
    pc.mouse_up("left");
}

// However far the mouse goes, the level moves one step per poll, and the
// pointer is put on the row of the new level.
TEST_F(VolumeMouse, DragMovesOneStepPerPoll) {
    open(kMaster, 0x22, 0x99);
    pc.mouse_move(x_of(11), y_of(10), 20);
    pc.mouse_down("left");
    ASSERT_EQ(std::make_pair(88, y_of(14)), pointer(pc));
    struct Step {
        int row;  // where the mouse is pushed
        std::uint8_t reg;
        const char* label;
        int pointer_row;
    } steps[] = {
        {23, 0x88, " 8", 15}, {23, 0x77, " 7", 16},
        {8, 0x88, " 8", 15},  {7, 0x88, " 8", 7},  // above the bar's rows: nothing follows
        {15, 0x88, " 8", 15},
    };
    for (const auto& s : steps) {
        pc.mouse_move(x_of(12), y_of(s.row));
        EXPECT_EQ(s.reg, pc.mixer(0x22)) << s.row;
        EXPECT_EQ(s.label, text_row(pc, 18, kMiddle, 2)) << s.row;
        EXPECT_EQ(y_of(s.pointer_row), pointer(pc).second) << s.row;
    }
    EXPECT_EQ(" 8", text_row(pc, 18, kLeft, 2)) << "both channels follow the middle bar";
    EXPECT_EQ(" 8", text_row(pc, 18, kRight, 2));
    pc.mouse_up("left");
    EXPECT_EQ(std::make_pair(88, y_of(7 / 2 + 8)), pointer(pc));
}

TEST_F(VolumeMouse, DragOnAChannelBarMovesTheMiddleToTheMean) {
    open(kVoc, 0x04, 0x99);
    pc.mouse_move(x_of(18), y_of(10), 20);
    pc.mouse_down("left");
    pc.mouse_move(x_of(18), y_of(23));
    pc.mouse_move(x_of(18), y_of(23));
    EXPECT_EQ(0x97, pc.mixer(0x04));
    EXPECT_EQ(" 7", text_row(pc, 18, kRight, 2));
    EXPECT_EQ(" 8", text_row(pc, 18, kMiddle, 2));
    pc.mouse_up("left");
}

TEST_F(VolumeMouse, RightButtonStopsTheDragAndItsReleaseCloses) {
    open(kMaster, 0x22, 0x99);
    pc.mouse_move(x_of(11), y_of(10), 20);
    pc.mouse_down("left");
    pc.mouse_down("right");
    pc.mouse_move(x_of(11), y_of(23));
    EXPECT_EQ(0x99, pc.mixer(0x22)) << "only the left button alone drags";
    EXPECT_TRUE(title_shown(pc, kMaster));
    pc.mouse_up("right");
    EXPECT_FALSE(title_shown(pc, kMaster));
    EXPECT_TRUE(in_popup(pc));
    pc.mouse_up("left");
}

TEST_F(VolumeMouse, TwoPressesBetweenPollsStartNoDragButStillClose) {
    open(kMaster, 0x22, 0x99);
    pc.mouse_move(x_of(11), y_of(12), 20);
    pc.click("left", 2);
    EXPECT_EQ(std::make_pair(24, 160), mouse(pc).limits_x()) << "no drag";
    EXPECT_EQ(0, mouse(pc).visibility());
    EXPECT_TRUE(title_shown(pc, kMaster));
    click_at(pc, 9, 20, "left", 2);
    EXPECT_FALSE(title_shown(pc, kMaster));
    EXPECT_TRUE(in_popup(pc));
}

TEST_F(VolumeMouse, OkAndTheRightButtonClose) {
    open(kMaster, 0x22, 0x99);
    struct Case {
        int col, row;
        const char* button;
        bool closes;
    } cases[] = {
        {8, 20, "left", false}, {15, 20, "left", false}, {9, 19, "left", false},
        {9, 20, "left", true},  {14, 20, "left", true},  {15, 15, "right", true},
    };
    for (const auto& c : cases) {
        click_at(pc, c.col, c.row, c.button);
        EXPECT_EQ(!c.closes, title_shown(pc, kMaster)) << c.col << "," << c.row << " " << c.button;
        if (c.closes) {
            EXPECT_TRUE(in_popup(pc));
            ASSERT_TRUE(open_panel(pc, kMaster));
        }
    }
}

}  // namespace
