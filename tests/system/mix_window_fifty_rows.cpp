// The pop-up over a text screen of 50 rows (a program loaded the BIOS's
// 8x8 font): TAM-MIX draws its 80 x 25 window on rows 0-24 as on any
// colour text screen in mode 3, leaves rows 25-49 and the rest of video
// memory alone, and gives back every byte, the cursor and the data area
// when it closes. In mode 2 the function line stands on row 24, the middle
// of the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/system/mix_window_support.h"

namespace {

using namespace mixwin;

constexpr std::uint16_t kBda = 0x40, kText = 0xB800;
constexpr std::uint32_t kTextBytes = 0x8000;

std::vector<std::uint8_t> text_memory(emu::TestPC& pc) {
    std::vector<std::uint8_t> v(kTextBytes);
    pc.machine().read_linear(emu::linear(kText, 0), v.data(), v.size());
    return v;
}

// The offsets where two copies of video memory differ.
std::vector<std::uint32_t> changed(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::vector<std::uint32_t> at;
    for (std::uint32_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) at.push_back(i);
    return at;
}

// TAM-MIX resident, the screen in `mode` with 50 rows, every cell of video
// memory beyond the prompt's text holding a pattern.
void fifty_rows(emu::TestPC& pc, std::uint8_t mode) {
    install(pc);
    pc.copy_program("FONTROWS.COM");
    if (mode != 3) pc.machine().video().set_text_mode(mode);
    ASSERT_TRUE(pc.run("FONTROWS 12"));
    ASSERT_EQ(pc.byte(kBda, 0x84), 49);
    for (std::uint32_t i = 50 * 160; i < kTextBytes; ++i)
        pc.machine().wr8(kText, std::uint16_t(i), std::uint8_t(0x30 + i % 61));
    for (std::uint16_t row = 30; row < 49; ++row)
        for (std::uint16_t col = 0; col < 80; ++col)
            pc.machine().wr16(kText, std::uint16_t((row * 80 + col) * 2),
                              std::uint16_t(0x1700 | ('a' + row % 26)));
}

TEST(FiftyRows, TheWindowCoversRows0To24AndGivesEveryByteBack) {
    emu::TestPC pc;
    fifty_rows(pc, 3);
    const auto before = text_memory(pc);
    const auto cursor = pc.cursor();
    const auto shape = pc.cursor_shape();
    ASSERT_TRUE(open_window(pc)) << pc.fault_report();
    EXPECT_NE(text_at(pc, 2, 0, 80).find("Mixer Control"), std::string::npos);
    const auto open = text_memory(pc);
    for (std::uint32_t at : changed(before, open)) {
        ASSERT_LT(at, 25u * 160) << "video memory changed at " << at << " beyond the window's rows";
    }
    pc.press("Esc", 100);
    pc.press("Enter", 0);
    ASSERT_TRUE(wait_closed(pc));
    EXPECT_TRUE(changed(before, text_memory(pc)).empty());
    EXPECT_EQ(cursor, pc.cursor());
    EXPECT_EQ(shape, pc.cursor_shape());
    EXPECT_EQ(pc.byte(kBda, 0x84), 49);
    EXPECT_EQ(pc.byte(kBda, 0x85), 8);
    EXPECT_EQ(pc.video_mode(), 3);
    ASSERT_TRUE(pc.run("ECHO after"));
}

TEST(FiftyRows, InMode2TheFunctionLineStandsOnRow24AndGivesItBack) {
    emu::TestPC pc;
    fifty_rows(pc, 2);
    const auto before = text_memory(pc);
    pc.press("Alt+1", 0);
    ASSERT_TRUE(pc.run_until([&] { return in_popup(pc) && text_at(pc, 24, 19, 4) == "Exit"; }, 3000))
        << pc.fault_report();
    EXPECT_EQ(text_at(pc, 24, 0, 23), " TAM-MIX function  Exit");
    for (std::uint32_t at : changed(before, text_memory(pc))) {
        ASSERT_GE(at, 24u * 160) << "video memory changed at " << at << " off row 24";
        ASSERT_LT(at, 25u * 160) << "video memory changed at " << at << " off row 24";
    }
    pc.press("Enter", 0);
    ASSERT_TRUE(wait_closed(pc));
    EXPECT_TRUE(changed(before, text_memory(pc)).empty());
    EXPECT_EQ(pc.byte(kBda, 0x84), 49);
    EXPECT_EQ(pc.video_mode(), 2);
}

}  // namespace
