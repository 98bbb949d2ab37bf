// A colour screen in a mode other than 3: the window is not drawn there.
// The function line takes its place on row 24 (tested on its own in
// mix_function_line_*); the rest of the screen is untouched, and the mouse
// driver's state is saved and given back.
#include <gtest/gtest.h>

#include <algorithm>

#include "emu/board.h"
#include "tests/system/mix_window_support.h"

namespace {

using namespace mixwin;

TEST(OtherVideoModes, NoWindowOutsideMode3AndTheMouseStateComesBack) {
    for (std::uint8_t mode : {0, 1, 2}) {
        emu::TestPC pc;
        install(pc);
        pc.machine().video().set_text_mode(mode);
        ASSERT_TRUE(pc.run("ECHO mode test"));
        emu::Mouse& m = emu::mouse_driver(pc.machine()).mouse();
        m.limit_x(16, 300);
        m.move_to(40, 16);
        auto before = snapshot(pc);
        pc.press("Alt+1", 0);
        ASSERT_TRUE(pc.run_until([&] { return var<std::uint16_t>(pc, "menu_has_mouse") == 1; }, 2000))
            << (int)mode;
        pc.press("Enter", 0);  // Exit, where the function line opens
        ASSERT_TRUE(wait_closed(pc)) << (int)mode;
        EXPECT_EQ(mode, pc.video_mode());
        EXPECT_EQ(mode, var<std::uint8_t>(pc, "screen_mode"));
        auto after = snapshot(pc);
        const int columns = pc.machine().video().columns();
        // The function line gives row 24 back too.
        for (int row = 0; row < 25; ++row)
            EXPECT_TRUE(std::equal(before.begin() + row * 80, before.begin() + row * 80 + columns,
                                   after.begin() + row * 80))
                << "row " << row << " as before in mode " << (int)mode;
        // The cursor is not put back: it stays after the line's last text.
        EXPECT_EQ(std::make_pair(24, 20), pc.cursor()) << (int)mode;
        EXPECT_EQ(std::make_pair(16, 300), m.limits_x())
            << "the driver's state is back in mode " << (int)mode;
        EXPECT_EQ(40, m.position().x) << (int)mode;
        EXPECT_EQ(16, m.position().y) << (int)mode;
        // The prompt goes on.
        ASSERT_TRUE(pc.run("ECHO after"));
    }
}

}  // namespace
