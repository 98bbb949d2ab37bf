// A colour screen in a mode other than 3: the window is not drawn there.
// Until the function line exists the pop-up draws nothing at all, and it
// still saves and gives back the mouse driver's state.
#include <gtest/gtest.h>

#include "emu/devices/devices.h"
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
        auto cursor = pc.cursor();
        pc.press("Alt+1", 0);
        ASSERT_TRUE(pc.run_until([&] { return var<std::uint16_t>(pc, "menu_has_mouse") == 1; }, 2000))
            << (int)mode;
        ASSERT_TRUE(wait_closed(pc)) << (int)mode;
        EXPECT_EQ(mode, pc.video_mode());
        EXPECT_EQ(mode, var<std::uint8_t>(pc, "screen_mode"));
        EXPECT_TRUE(snapshot(pc) == before) << "nothing drawn in mode " << (int)mode;
        EXPECT_EQ(cursor, pc.cursor()) << (int)mode;
        EXPECT_EQ(std::make_pair(16, 300), m.limits_x()) << "the driver's state is back in mode " << (int)mode;
        EXPECT_EQ(40, m.position().x) << (int)mode;
        EXPECT_EQ(16, m.position().y) << (int)mode;
        // The prompt goes on.
        ASSERT_TRUE(pc.run("ECHO after"));
    }
}

}  // namespace
