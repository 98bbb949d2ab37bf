// Where the BIOS draws the function line over what lies there instead of
// by exclusive-or (the text modes 0, 1 and 2, mode 13h), the line keeps
// what it covers and puts it back: after it closes every byte of video
// memory is as before, while it is open its texts stand on row 24 of the
// page shown. Row 24 holds a pattern first, so that a line left behind, a
// blank bar or a row of another page shows.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/system/mix_function_line_support.h"

namespace {

using namespace fline;

constexpr std::uint16_t kBda = 0x40;

struct CoverCase {
    const char* name;
    std::uint8_t mode;
    std::uint8_t page;
};

class CoveredRow : public ::testing::TestWithParam<CoverCase> {};

std::vector<std::uint8_t> memory(emu::TestPC& pc, std::uint16_t seg, std::uint32_t bytes) {
    std::vector<std::uint8_t> v(bytes);
    pc.machine().read_linear(emu::linear(seg, 0), v.data(), bytes);
    return v;
}

// Row 24 of the page shown in a text mode: its characters, and the
// attribute of one cell.
struct TextRow {
    const emu::TestPC& pc;
    std::uint16_t start() const { return std::uint16_t(pc.word(kBda, 0x4E) + 24 * pc.word(kBda, 0x4A) * 2); }
    std::string text() const {
        std::string s;
        for (std::uint16_t c = 0; c < pc.word(kBda, 0x4A); ++c)
            s += char(pc.byte(0xB800, std::uint16_t(start() + 2 * c)));
        return s;
    }
    std::uint8_t attr(int col) const { return pc.byte(0xB800, std::uint16_t(start() + 2 * col + 1)); }
};

TEST_P(CoveredRow, ComesBackByteForByteAndTheTextsShowWhileOpen) {
    const CoverCase& c = GetParam();
    LinePC l;
    emu::TestPC& pc = l.pc;
    const bool text = c.mode <= 2;
    const std::uint16_t seg = text ? 0xB800 : 0xA000;
    const std::uint32_t bytes = text ? 0x8000 : 320 * 200;
    if (text) {
        pc.copy_program("TEXTPAGE.COM");
        install(pc);
        l.mode = c.mode;
        pc.type("TEXTPAGE " + std::to_string(c.mode) + " " + std::to_string(c.page));
        pc.press("Enter", 0);
        ASSERT_TRUE(pc.run_until(
            [&] {
                return pc.program_segment("TEXTPAGE").has_value() && pc.byte(kBda, 0x62) == c.page &&
                       pc.machine().halted();
            },
            3000));
        ASSERT_EQ(c.mode, pc.video_mode());
        // Row 24 of every page: characters and attributes that all differ
        // from their neighbours and from what the line writes.
        const std::uint16_t columns = pc.word(kBda, 0x4A), page_bytes = pc.word(kBda, 0x4C);
        for (std::uint16_t p = 0; p < 8; ++p)
            for (std::uint16_t col = 0; col < columns; ++col) {
                const std::uint16_t at = std::uint16_t(p * page_bytes + (24 * columns + col) * 2);
                pc.machine().wr8(0xB800, at, std::uint8_t('a' + (col + p) % 26));
                pc.machine().wr8(0xB800, std::uint16_t(at + 1), std::uint8_t(0x10 + (col * 3 + p) % 0x70));
            }
    } else {
        l.start_graphics(c.mode);
        // Pixel rows 192-199 in colours of their own.
        for (std::uint16_t i = 0; i < 8 * 320; ++i)
            pc.machine().wr8(0xA000, std::uint16_t(192 * 320 + i), std::uint8_t(1 + (i * 7) % 250));
    }
    const std::vector<std::uint8_t> before = memory(pc, seg, bytes);
    const TextRow row{pc};

    pc.press("Alt+1", 0);
    ASSERT_TRUE(pc.run_until([&] { return in_popup(pc); }, 3000));
    if (text) {
        ASSERT_TRUE(pc.run_until([&] { return row.text().substr(1, 22) == "TAM-MIX function  Exit"; }, 3000))
            << row.text();
        EXPECT_EQ(0x86, row.attr(1)) << "06h with bit 7";
        EXPECT_EQ(0x89, row.attr(19)) << "09h with bit 7";
        EXPECT_EQ(c.page, pc.byte(kBda, 0x62)) << "drawn on the page shown";
        EXPECT_EQ(std::string(1, char('a' + c.page % 26)), row.text().substr(0, 1))
            << "column 0 is not drawn";
    } else {
        ASSERT_TRUE(pc.run_until([&] { return l.shown() == "Exit"; }, 3000)) << l.line();
        EXPECT_EQ(" TAM-MIX function  Exit", rtrim(l.line().substr(0, 39))) << "on the blanked bar";
    }
    l.keys("Up");
    const std::string stereo = (pc.mixer(0x0E) & 0x02) != 0 ? "ON" : "OFF";
    if (text) {
        EXPECT_EQ(" Stereo on/off   " + stereo, rtrim(row.text().substr(18, 20)));
        EXPECT_EQ(0xEE, row.attr(35)) << "the value in 6Eh with bit 7";
    } else {
        EXPECT_EQ("Stereo on/off   " + stereo, l.shown());
    }
    l.keys("Esc");
    ASSERT_TRUE(l.close());

    EXPECT_TRUE(before == memory(pc, seg, bytes)) << "video memory as before, byte for byte";
    EXPECT_EQ(c.mode, pc.video_mode());
    if (text) {
        EXPECT_EQ(c.page, pc.byte(kBda, 0x62));
    } else {
        ASSERT_TRUE(l.finish());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CoveredRow,
                         ::testing::Values(CoverCase{"mode0_page0", 0, 0}, CoverCase{"mode0_page1", 0, 1},
                                           CoverCase{"mode1_page0", 1, 0}, CoverCase{"mode1_page1", 1, 1},
                                           CoverCase{"mode2_page0", 2, 0}, CoverCase{"mode2_page1", 2, 1},
                                           CoverCase{"mode13h", 0x13, 0}),
                         [](const ::testing::TestParamInfo<CoverCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
