// The main menu with the mouse: the highlight following the pointer, the
// clicks, the pointer kept in the menu frame, the driver's state given back
// on closing, and the window without a mouse.
#include <gtest/gtest.h>

#include "emu/board.h"
#include "tests/system/mix_window_support.h"

namespace {

using namespace mixwin;

emu::MouseDriver& driver(emu::TestPC& pc) { return emu::mouse_driver(pc.machine()); }
emu::Mouse& mouse(emu::TestPC& pc) { return driver(pc).mouse(); }

// Driver units of a cell.
int x_of(int col) { return col * 8; }
int y_of(int row) { return row * 8; }

class MenuMouse : public ::testing::Test {
  protected:
    void SetUp() override {
        install(pc);
        ASSERT_TRUE(open_window(pc)) << pc.fault_report();
        ASSERT_EQ(1, var<std::uint16_t>(pc, "menu_has_mouse"));
    }
    void settle() { ASSERT_TRUE(pc.wait_ms(20)); }
    emu::TestPC pc;
};

TEST_F(MenuMouse, PointerIsKeptInsideTheMenuFrame) {
    EXPECT_EQ(std::make_pair(208, 408), mouse(pc).limits_x());
    EXPECT_EQ(std::make_pair(48, 152), mouse(pc).limits_y());
    EXPECT_EQ(0, mouse(pc).visibility()) << "shown";
    struct Case {
        int x, y, want_x, want_y;
    } cases[] = {{0, 0, 208, 48}, {639, 199, 408, 152}, {300, 0, 300, 48}, {0, 100, 208, 100}};
    for (auto c : cases) {
        driver(pc).move(c.x, c.y);
        settle();
        EXPECT_EQ(c.want_x, mouse(pc).position().x) << c.x << "," << c.y;
        EXPECT_EQ(c.want_y, mouse(pc).position().y) << c.x << "," << c.y;
    }
}

TEST_F(MenuMouse, HighlightFollowsThePointerOverTheLabels) {
    struct Case {
        int col, row, entry;
    } cases[] = {
        {30, 10, 3}, {27, 18, 11}, {50, 7, 0},
        {40, 12, 5}, {26, 9, 5},  // the frame's column: nothing changes
        {51, 9, 5},               // the other side
        {35, 6, 5},               // the frame's top row
        {35, 19, 5},              // its bottom row
    };
    for (auto c : cases) {
        driver(pc).move(x_of(c.col), y_of(c.row));
        settle();
        EXPECT_EQ(c.entry, highlighted_entry(pc)) << c.col << "," << c.row;
        // The pointer is put back where it was after the labels are redrawn.
        EXPECT_EQ(x_of(c.col), mouse(pc).position().x) << c.col << "," << c.row;
        EXPECT_EQ(y_of(c.row), mouse(pc).position().y) << c.col << "," << c.row;
    }
    EXPECT_TRUE(in_popup(pc));
}

TEST_F(MenuMouse, RightClickOnlySelectsExit) {
    driver(pc).move(x_of(30), y_of(9));
    settle();
    ASSERT_EQ(2, highlighted_entry(pc));
    // Away from the labels, so that the highlight stays where the click put it.
    driver(pc).move(x_of(26), y_of(9));
    settle();
    driver(pc).click(emu::Mouse::Right);
    settle();
    EXPECT_EQ(11, highlighted_entry(pc));
    EXPECT_TRUE(in_popup(pc));
    EXPECT_EQ(208, mouse(pc).position().x) << "parked on the frame's corner";
    EXPECT_EQ(48, mouse(pc).position().y);
}

TEST_F(MenuMouse, LeftClickStartsTheHighlightedEntryWhereverItIs) {
    driver(pc).move(x_of(30), y_of(8));  // MASTER volume
    settle();
    driver(pc).move(x_of(26), y_of(15));  // on the frame, far from that label
    settle();
    driver(pc).click(emu::Mouse::Left);
    settle();
    EXPECT_TRUE(in_popup(pc)) << "the entry's handler came back to the menu";
    EXPECT_EQ(1, highlighted_entry(pc));
    EXPECT_EQ(0, mouse(pc).visibility()) << "the pointer is shown again";
}

TEST_F(MenuMouse, LeftClickOnExitClosesAtOnce) {
    driver(pc).move(x_of(30), y_of(18));
    settle();
    ASSERT_EQ(11, highlighted_entry(pc));
    driver(pc).click(emu::Mouse::Left);
    EXPECT_TRUE(wait_closed(pc));
}

TEST_F(MenuMouse, RightThenLeftClickCloses) {
    driver(pc).move(x_of(26), y_of(12));
    settle();
    driver(pc).click(emu::Mouse::Right);
    settle();
    driver(pc).click(emu::Mouse::Left);
    EXPECT_TRUE(wait_closed(pc));
}

// The interrupted program's own use of the driver survives the pop-up.
TEST(MouseState, DriverStateIsGivenBack) {
    struct Case {
        std::uint16_t state_bytes;
        bool kept;
    } cases[] = {{64, true}, {999, true}, {1000, false}};
    for (auto c : cases) {
        emu::MachineOptions o;
        o.mouse.state_bytes = c.state_bytes;
        emu::TestPC pc(o);
        install(pc);
        emu::Mouse& m = mouse(pc);
        m.limit_x(16, 320);
        m.limit_y(8, 96);
        m.move_to(100, 40);
        m.show();
        ASSERT_TRUE(pc.wait_ms(20));
        auto before = snapshot(pc);
        ASSERT_TRUE(open_window(pc)) << c.state_bytes;
        EXPECT_EQ(c.state_bytes, var<std::uint16_t>(pc, "mou_state_bytes"));
        pc.keys("Esc Enter");
        ASSERT_TRUE(wait_closed(pc)) << c.state_bytes;
        if (c.kept) {
            EXPECT_EQ(std::make_pair(16, 320), m.limits_x()) << c.state_bytes;
            EXPECT_EQ(std::make_pair(8, 96), m.limits_y()) << c.state_bytes;
            EXPECT_EQ(100, m.position().x) << c.state_bytes;
            EXPECT_EQ(40, m.position().y) << c.state_bytes;
            EXPECT_EQ(0, m.visibility()) << c.state_bytes;
            EXPECT_TRUE(snapshot(pc) == before) << "the pointer is back where it was: " << c.state_bytes;
        } else {
            // Left as the closing reset it: whole screen, hidden.
            EXPECT_EQ(std::make_pair(0, 639), m.limits_x()) << c.state_bytes;
            EXPECT_EQ(std::make_pair(0, 199), m.limits_y()) << c.state_bytes;
            EXPECT_LT(m.visibility(), 0) << c.state_bytes;
        }
    }
}

TEST(NoMouse, KeyboardAloneWorks) {
    struct Case {
        const char* what;
        emu::MouseOptions::Driver driver;
        bool has_mouse;
    } cases[] = {
        // A call through a vector of 0000:0000 would run the vector table
        // as code: the pop-up must make none.
        {"no driver", emu::MouseOptions::Driver::None, true},
        {"vector at an IRET", emu::MouseOptions::Driver::IretOnly, true},
        {"driver without a mouse", emu::MouseOptions::Driver::Installed, false},
    };
    for (const auto& c : cases) {
        emu::MachineOptions o;
        o.mouse.driver = c.driver;
        o.mouse.has_mouse = c.has_mouse;
        emu::TestPC pc(o);
        install(pc);
        auto before = snapshot(pc);
        ASSERT_TRUE(open_window(pc)) << c.what << "\n" << pc.fault_report();
        EXPECT_EQ(0, var<std::uint16_t>(pc, "menu_has_mouse")) << c.what;
        pc.keys("Down Down");
        EXPECT_EQ(2, highlighted_entry(pc)) << c.what;
        pc.keys("Esc Enter");
        ASSERT_TRUE(wait_closed(pc)) << c.what << "\n" << pc.fault_report();
        EXPECT_FALSE(pc.machine().faulted()) << c.what;
        EXPECT_TRUE(snapshot(pc) == before) << c.what;
    }
}

}  // namespace
