// TAM-MIX from the DOS prompt: the command-line options, the notices and
// the usage text line for line, the exit status, and what stays resident.
#include "emu/elf_symbols.h"
#include "tests/system/mix_resident_support.h"

namespace {

using namespace mixres;

struct HotKeyWords {
    std::uint16_t shift_mask, scan_code;
};

HotKeyWords hot_key_of(const MixPC& m) { return m.pc().variable<HotKeyWords>(kMix, "hot_key"); }

struct OptionCase {
    const char* args;
    std::string output;
    int status;
    bool stays;                // resident afterwards
    std::uint8_t mux_id;       // when it stays
    std::uint16_t shift_mask;  // when it stays
    std::uint16_t scan_code;
};

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, OutputStatusAndWhatStays) {
    const OptionCase& c = GetParam();
    MixPC m;
    ASSERT_TRUE(m.booted());
    std::string line = std::string("TAM-MIX ") + c.args;
    EXPECT_EQ(c.output, m.run(line)) << line;
    EXPECT_EQ(c.status, m.status()) << line;
    EXPECT_EQ(c.stays, m.mix_is_resident()) << line;
    if (c.stays) {
        EXPECT_EQ(c.mux_id, m.mix8("mux_id")) << line;
        HotKeyWords k = hot_key_of(m);
        EXPECT_EQ(c.shift_mask, k.shift_mask) << line;
        EXPECT_EQ(c.scan_code, k.scan_code) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Options,
    ::testing::Values(
        OptionCase{"", default_notice(), 0, true, 0xC0, 8, 0x02},
        OptionCase{"/KALT5", key_notice("  ALT5"), 0, true, 0xC0, 8, 0x06},
        OptionCase{"-kalt5", usage(), 1, false, 0, 0, 0},
        OptionCase{"-u", not_installed(), 0, false, 0, 0, 0},
        OptionCase{"-f3", default_notice(), 0, true, 0xC3, 8, 0x02},
        OptionCase{"/KCTRL0", usage(), 1, false, 0, 0, 0}, OptionCase{"/KCTRL", usage(), 1, false, 0, 0, 0},
        OptionCase{"/KALT12", usage(), 1, false, 0, 0, 0}, OptionCase{"/KSHIFT1", usage(), 1, false, 0, 0, 0},
        OptionCase{"/kshiftr9", key_notice("  shiftr9"), 0, true, 0xC0, 1, 0x0A},
        OptionCase{"/KShiftL1", key_notice("  ShiftL1"), 0, true, 0xC0, 2, 0x02},
        OptionCase{"/F15", default_notice(), 0, true, 0xCF, 8, 0x02},
        OptionCase{"/F16", usage(), 1, false, 0, 0, 0},
        OptionCase{"/F-1", default_notice(), 0, true, 0xBF, 8, 0x02},
        OptionCase{"/Fx", default_notice(), 0, true, 0xC0, 8, 0x02},
        OptionCase{"/F3 /F3", default_notice(), 0, true, 0xC6, 8, 0x02},
        // A number beyond 16 bits is refused, not wrapped to -1.
        OptionCase{"/F65535", usage(), 1, false, 0, 0, 0},
        OptionCase{"/KALT2 /KCTRL3", key_notice("  ALT2") + key_notice("  CTRL3"), 0, true, 0xC0, 4, 0x04},
        OptionCase{"/KALT2 /U", key_notice("  ALT2") + not_installed(), 0, false, 0, 0, 0},
        // Options before a bad one have had their effect.
        OptionCase{"/KALT3 /Q", key_notice("  ALT3") + usage(), 1, false, 0, 0, 0},
        OptionCase{"KALT1", usage(), 1, false, 0, 0, 0}, OptionCase{"/", usage(), 1, false, 0, 0, 0}));

// What DOS's memory chain says stays behind: the PSP's block, no
// environment, and an installation check that answers.
TEST(Install, StaysWithItsStackAndWithoutItsEnvironment) {
    MixPC m;
    ASSERT_TRUE(m.booted());
    m.run("TAM-MIX");
    std::uint16_t psp = *m.pc().program_segment(kMix);
    auto chain = m.memory();
    int blocks = 0;
    for (const auto& b : chain) {
        if (b.owner != psp) continue;
        ++blocks;
        EXPECT_EQ(psp, b.mcb + 1) << "only the program's own block stays";
        emu::FarPtr top = m.mix_ptr("popup_stack_top");
        EXPECT_EQ(psp, top.seg);
        EXPECT_EQ(b.size, (top.off + 15) / 16);
    }
    EXPECT_EQ(1, blocks);
    EXPECT_EQ("AX=C0FF BX=0000 CX=0000 DX=0000 SI=5151 DI=D1D1 BP=B9B9 DS=same ES=same\r\n",
              m.run("MIXPROBE MUX C000 0 0 0"));
}

// The paragraphs TAM-MIX asks of its memory block to install: the resident
// part with the pop-up stack, and the stack reserve.
std::uint32_t paragraphs_needed() { return install_paragraphs(); }

// Leaves `paragraphs` free in one block, for the next program and its
// environment copy.
void leave_free(MixPC& m, std::uint32_t paragraphs) {
    auto& chain = emu::dos::find_dos(m.machine())->memory();
    std::uint16_t error = 0, largest = 0;
    ASSERT_NE(0, chain.allocate(std::uint16_t(chain.largest_free() - paragraphs), emu::dos::kOwnerDos, &error,
                                &largest));
}

// Loaded into a block too small for the program with its pop-up stack (36
// KiB: room for the file and its start-up only), the program says so before
// any notice and leaves with nothing hooked.
TEST(Install, ShortOfMemoryItSaysSoFirstAndHooksNothing) {
    MixPC m;
    ASSERT_TRUE(m.booted());
    ASSERT_GT(paragraphs_needed(), 36u * 64);
    Vectors before = m.vectors();
    leave_free(m, 36 * 64);
    EXPECT_EQ(
        lines({"ERROR : Not enough memory for the TAM-MIX pop-up stack.", "TAM-MIX was not installed.", " "}),
        m.run("TAM-MIX"));
    EXPECT_EQ(1, m.status());
    EXPECT_FALSE(m.mix_is_resident());
    EXPECT_EQ(before, m.vectors());
}

// A few paragraphs over what it needs (for the environment copy) are enough:
// the start-up runs with its stack just above it, and the window opens.
TEST(Install, ABlockJustOverItsNeedIsEnough) {
    MixPC m;
    ASSERT_TRUE(m.booted());
    std::uint32_t need = paragraphs_needed();
    ASSERT_NE(0u, need);
    leave_free(m, need + 40);
    EXPECT_EQ(default_notice(), m.run("TAM-MIX"));
    EXPECT_EQ(0, m.status());
    ASSERT_TRUE(m.mix_is_resident());
    m.pc().press("Alt+1", 100);
    ASSERT_TRUE(m.wait_open()) << m.pc().fault_report();
    EXPECT_TRUE(m.pc().wait_for_text("MASTER volume"));
    EXPECT_TRUE(m.close_popup());
}

TEST(Install, SecondStartIsRefusedWhateverTheHotKey) {
    MixPC m;
    ASSERT_TRUE(m.booted());
    m.run("TAM-MIX /KALT4");
    for (const char* line : {"TAM-MIX", "TAM-MIX /KCTRL2"}) {
        EXPECT_EQ(already_installed(), m.run(line)) << line;
        EXPECT_EQ(1, m.status()) << line;
    }
    EXPECT_EQ(0x05, hot_key_of(m).scan_code);
}

// /K is skipped whenever the first check (always under C0h) finds a copy, so
// a second copy under C1h gets the default hot key and notice.
TEST(Install, SecondCopyUnderAnotherIdKeepsTheDefaultHotKey) {
    MixPC m;
    ASSERT_TRUE(m.booted());
    m.run("TAM-MIX");
    std::uint16_t first = *m.pc().program_segment(kMix);
    EXPECT_EQ(default_notice(), m.run("TAM-MIX /F1 /KCTRL2"));
    EXPECT_EQ(0, m.status());

    std::uint16_t second = 0;
    for (const auto& p : m.pc().programs())
        if (p.resident && p.name == "TAM-MIX.COM" && p.psp != first) second = p.psp;
    ASSERT_NE(0, second);
    auto at = [&](const char* name) { return m.pc().address(kMix, name).off; };
    EXPECT_EQ(0xC1, m.pc().byte(second, at("mux_id")));
    EXPECT_EQ(8, m.pc().word(second, at("hot_key")));
    EXPECT_EQ(2, m.pc().word(second, std::uint16_t(at("hot_key") + 2)));
    EXPECT_EQ("AX=C1FF BX=0000 CX=0000 DX=0000 SI=5151 DI=D1D1 BP=B9B9 DS=same ES=same\r\n",
              m.run("MIXPROBE MUX C100 0 0 0"));
}

}  // namespace

// DOS ends a program's name at a separator as well as at a blank: the
// options after it reach TAM-MIX as if a blank stood there.
TEST(Install, OptionsAfterASeparatorInPlaceOfABlank) {
    for (const char* line :
         {"TAM-MIX,/KALT2", "TAM-MIX;/KALT2", "TAM-MIX=/KALT2", "TAM-MIX+/KALT2", "TAM-MIX/KALT2"}) {
        SCOPED_TRACE(line);
        MixPC m;
        ASSERT_TRUE(m.booted());
        EXPECT_EQ(key_notice("  ALT2"), m.run(line));
        EXPECT_EQ(0, m.status());
        ASSERT_TRUE(m.mix_is_resident());
        EXPECT_EQ(0x03, hot_key_of(m).scan_code);
    }
}
