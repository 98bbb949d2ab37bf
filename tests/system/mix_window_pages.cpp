// The pop-up over a program that shows another display page (TEXTPAGE
// writes each page and puts its cursor, then shows one page): the window is
// drawn on page 0, which is shown while it is open; when it closes the
// program has its page back, every page as it was and each page's cursor
// where it was. The function line (any colour mode but 3) stands over the
// page shown and gives that page's cursor back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/system/mix_window_support.h"

namespace {

using namespace mixwin;

constexpr std::uint16_t kBda = 0x40;

// What the interrupted program set up and gets back: the memory of all
// eight pages, each page's cursor, the page shown and where it starts,
// and the cursor's shape.
struct DisplayState {
    std::vector<std::uint8_t> pages;
    std::vector<std::uint16_t> cursors;
    std::uint8_t active = 0;
    std::uint16_t start = 0;
    std::uint16_t shape = 0;
    bool operator==(const DisplayState&) const = default;
};

DisplayState display_state(const emu::TestPC& pc, bool mono) {
    DisplayState s;
    const std::uint16_t seg = mono ? 0xB000 : 0xB800;
    const std::uint16_t page_bytes = pc.word(kBda, 0x4C);
    for (std::uint32_t p = 0; p < 8; ++p)
        for (std::uint32_t i = 0; i < page_bytes && p * page_bytes + i < 0x8000; ++i)
            s.pages.push_back(pc.byte(seg, std::uint16_t(p * page_bytes + i)));
    for (int p = 0; p < 8; ++p) s.cursors.push_back(pc.word(kBda, std::uint16_t(0x50 + 2 * p)));
    s.active = pc.byte(kBda, 0x62);
    s.start = pc.word(kBda, 0x4E);
    s.shape = pc.word(kBda, 0x60);
    return s;
}

struct PageCase {
    const char* name;
    std::uint8_t mode;
    std::uint8_t page;
    bool mono;
    bool window;  // the window opens (mode 3, or mode 7 on a monochrome display)
};

class ShownPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(ShownPage, PopupIsSeenAndThePageComesBack) {
    const PageCase& c = GetParam();
    emu::MachineOptions o;
    o.video.mono = c.mono;
    emu::TestPC pc(o);
    pc.copy_program("TEXTPAGE.COM");
    install(pc);
    pc.type("TEXTPAGE " + std::to_string(c.mode) + " " + std::to_string(c.page));
    pc.press("Enter", 0);
    const std::string label = "page " + std::to_string(c.page);
    // It waits for its key with its page shown.
    ASSERT_TRUE(pc.run_until(
        [&] {
            return pc.program_segment("TEXTPAGE").has_value() && pc.byte(kBda, 0x62) == c.page &&
                   pc.machine().halted() && text_at(pc, c.page, 0, 6) == label;
        },
        3000))
        << pc.screen_text();
    const DisplayState before = display_state(pc, c.mono);

    if (c.window) {
        ASSERT_TRUE(open_window(pc));
        EXPECT_EQ(0, pc.byte(kBda, 0x62)) << "the page the window is drawn on is shown";
        EXPECT_NE(std::string::npos, pc.row_text(2).find("TAMBREL PRO")) << pc.screen_text();
        EXPECT_EQ(0x1E, attr_at(pc, 2, 4));
        pc.press("Esc", 100);
        pc.press("Enter", 0);
    } else {
        pc.press("Alt+1", 0);
        ASSERT_TRUE(pc.run_until(
            [&] { return in_popup(pc) && pc.row_text(24).find("TAM-MIX function") != std::string::npos; },
            3000))
            << "the function line stands on the page shown\n"
            << pc.screen_text();
        EXPECT_EQ(c.page, pc.byte(kBda, 0x62));
        pc.press("Enter", 0);  // on Exit, where the line opens
    }
    ASSERT_TRUE(wait_closed(pc));

    EXPECT_EQ(c.page, pc.byte(kBda, 0x62)) << "the program's page is shown again";
    const DisplayState after = display_state(pc, c.mono);
    if (c.mono) {
        // Setting mode 7 clears the screen and its cursors, before and after
        // the window.
        EXPECT_EQ(before.start, after.start);
        return;
    }
    EXPECT_TRUE(before == after) << "every page, each page's cursor and the shape as they were";
    // What the program itself finds through the BIOS when it goes on.
    pc.press("Space", 0);
    ASSERT_TRUE(pc.run_until(
        [&] {
            return pc.transcript().find("page " + std::to_string(c.page) + ", cursor") != std::string::npos;
        },
        3000));
    EXPECT_NE(std::string::npos,
              pc.transcript().find("page " + std::to_string(c.page) + ", cursor " +
                                   std::to_string(10 + c.page) + "," + std::to_string(20 + c.page)))
        << pc.transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ShownPage,
    ::testing::Values(PageCase{"mode3_page0", 3, 0, false, true}, PageCase{"mode3_page1", 3, 1, false, true},
                      PageCase{"mode3_page7", 3, 7, false, true}, PageCase{"mode7_page1", 7, 1, true, true},
                      PageCase{"mode2_page1", 2, 1, false, false},
                      PageCase{"mode0_page3", 0, 3, false, false}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

}  // namespace
