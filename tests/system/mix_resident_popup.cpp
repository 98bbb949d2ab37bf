// The pop-up's context switch: its own PSP, DTA and handlers while it is
// open, the interrupted program's all back afterwards, typed-ahead keys
// gone; DOS busy leaves only a pending request; the DOS 2, 3.0 and 3.30
// ways of finding and using DOS's state.
#include <fstream>
#include <iterator>
#include <vector>

#include "emu/elf_symbols.h"
#include "tests/system/mix_resident_support.h"

namespace {

using namespace mixres;
namespace dos = emu::dos;

emu::FarPtr handler(const MixPC& m, const char* name) { return m.pc().address(kMix, name); }

dos::Dos& dos_of(MixPC& m) { return *dos::find_dos(m.machine()); }

void expect_interrupted_context_back(const std::string& out) {
    EXPECT_EQ(lines({"DTA same", "PSP same", "INT 23h same", "INT 24h same", "extended error same",
                     "INT 23h calls 0, INT 24h calls 0", "keyboard buffer empty"}),
              out);
}

TEST(PopupContext, OwnWhileOpenTheProgramsAfterwards) {
    MixPC m;
    ASSERT_TRUE(m.booted());
    m.run("TAM-MIX");
    std::uint16_t mix_psp = *m.pc().program_segment(kMix);
    ASSERT_TRUE(m.start("MIXPROBE SPIN", kProbe, "probe_ready"));
    std::uint16_t probe_psp = *m.pc().program_segment(kProbe);
    m.pc().type("abc");  // typed ahead: the probe does not read them
    m.pc().press("Alt+1", 0);
    ASSERT_TRUE(m.wait_open());

    dos::Dos& d = dos_of(m);
    EXPECT_EQ(mix_psp, d.current_psp());
    EXPECT_EQ((emu::FarPtr{0x0080, mix_psp}), d.dta());
    EXPECT_EQ(handler(m, "ignore_break"), m.pc().vector(0x1B));
    EXPECT_EQ(handler(m, "ignore_break"), m.pc().vector(0x23));
    EXPECT_EQ(handler(m, "popup_criterr"), m.pc().vector(0x24));
    EXPECT_NE(probe_psp, d.current_psp());
    // Inside the pop-up a DOS call fails and leaves its own extended error.
    d.set_error(dos::err::kAccessDenied);
    // Ctrl-Break and Ctrl-C reach neither DOS nor the program.
    m.pc().press("Ctrl+Break", 100);
    m.pc().press("Ctrl+C", 100);
    ASSERT_TRUE(m.in_popup());
    ASSERT_TRUE(m.close_popup());

    EXPECT_EQ(probe_psp, d.current_psp());
    expect_interrupted_context_back(m.release(kProbe, "probe_release"));
}

// While DOS is inside a call (or handling a critical error) the hot key
// switches stacks and back and touches nothing else; the request waits for
// the first tick at which DOS is free.
TEST(PopupContext, DosBusyLeavesOnlyAPendingRequest) {
    struct Case {
        const char* what;
        bool criterr;
    } cases[] = {{"InDOS", false}, {"critical error", true}};
    for (const auto& c : cases) {
        MixPC m;
        ASSERT_TRUE(m.booted());
        m.run("TAM-MIX");
        ASSERT_TRUE(m.start("MIXPROBE SPIN", kProbe, "probe_ready"));
        dos::Dos& d = dos_of(m);
        std::uint16_t probe_psp = d.current_psp();
        emu::FarPtr dta = d.dta();
        emu::FarPtr v1b = m.pc().vector(0x1B), v23 = m.pc().vector(0x23), v24 = m.pc().vector(0x24);
        emu::FarPtr stack_top = m.mix_ptr("popup_stack_top");
        std::uint16_t busy_at = c.criterr ? d.criterr_offset() : d.indos_offset();
        m.machine().wr8(dos::kDosSegment, busy_at, 1);

        m.pc().press("Alt+1", 300);
        EXPECT_FALSE(m.in_popup()) << c.what;
        EXPECT_EQ(1, m.mix("popup_pending")) << c.what;
        EXPECT_EQ(probe_psp, d.current_psp()) << c.what;
        EXPECT_EQ(dta, d.dta()) << c.what;
        EXPECT_EQ(v1b, m.pc().vector(0x1B)) << c.what;
        EXPECT_EQ(v23, m.pc().vector(0x23)) << c.what;
        EXPECT_EQ(v24, m.pc().vector(0x24)) << c.what;
        EXPECT_EQ(stack_top, m.mix_ptr("popup_stack_top")) << "the stack switched back";

        m.machine().wr8(dos::kDosSegment, busy_at, 0);
        ASSERT_TRUE(m.wait_open(200)) << c.what;
        EXPECT_EQ(0, m.mix("popup_pending")) << c.what;
        ASSERT_TRUE(m.close_popup());
        m.release(kProbe, "probe_release");
    }
}

// The hooks are live for the last steps of the start-up, whose code lies
// where DOS loaded it, over the window's buffers below the pop-up stack, and
// is given back when the program goes resident. A hot key while the start-up
// is held in its environment release (49h) or its memory resize (4Ah) only
// stays pending: the window opens once the program is resident, and nothing
// has written over the start-up code meanwhile.
TEST(PopupContext, HotKeyDuringTheLastStartUpStepsWaitsUntilResident) {
    auto elf = emu::ElfSymbols::load(emu::TestPC::dos_build_dir() / "TAM-MIX.elf");
    ASSERT_TRUE(elf.has_value());
    std::uint32_t start = elf->value("_transient_start").value_or(0);
    std::uint32_t size = elf->value("_transient_size").value_or(0);
    std::uint32_t image_end = elf->value("_resident_image_end").value_or(0);
    ASSERT_NE(0u, size);
    ASSERT_LE(image_end, start) << "not in the resident image";
    std::ifstream com(emu::TestPC::dos_build_dir() / "TAM-MIX.COM", std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(com)), std::istreambuf_iterator<char>());
    ASSERT_GE(file.size(), start - 0x100 + size);
    std::vector<std::uint8_t> transient(file.begin() + (start - 0x100),
                                        file.begin() + (start - 0x100 + size));

    for (const char* function : {"49", "4A"}) {
        MixPC m;
        ASSERT_TRUE(m.booted());
        m.run(std::string("MIXHOOK 21 ") + function);
        ASSERT_TRUE(m.start("TAM-MIX", "MIXHOOK", "hook_held")) << function;
        std::uint16_t mix_psp = *m.pc().program_segment(kMix);
        ASSERT_EQ(mix_psp, m.pc().vector(0x09).seg) << function << ": the hooks are live";
        EXPECT_LE(start + size, m.mix_ptr("popup_stack_top").off - 8192u)
            << function << ": below the pop-up stack";

        m.pc().press("Alt+1", 300);
        EXPECT_FALSE(m.in_popup()) << function;
        EXPECT_EQ(1, m.mix("popup_pending")) << function;
        std::vector<std::uint8_t> now(size);
        m.machine().read_linear(emu::linear(mix_psp, std::uint16_t(start)), now.data(), size);
        EXPECT_EQ(transient, now) << function << ": the start-up code is as loaded";

        EXPECT_EQ(default_notice(), m.release("MIXHOOK", "hook_release")) << function;
        EXPECT_EQ(0, m.status()) << function;
        EXPECT_TRUE(m.mix_is_resident()) << function;
        ASSERT_TRUE(m.wait_open()) << function << m.pc().fault_report();
        EXPECT_TRUE(m.pc().wait_for_text("MASTER volume")) << function;
        EXPECT_EQ(0, m.mix("popup_pending")) << function;
        ASSERT_TRUE(m.close_popup()) << function;
    }
}

struct VersionCase {
    int major, minor;
};

class DosVersions : public ::testing::TestWithParam<VersionCase> {};

// DOS 2 keeps the critical-error byte after InDOS, 3.0 before it, 3.1 and
// later at the start of the swappable data area; the pop-up works on each,
// at the prompt and over a program.
TEST_P(DosVersions, FlagsFoundAndContextKept) {
    const VersionCase& v = GetParam();
    emu::MachineOptions o;
    o.dos.major = v.major;
    o.dos.minor = v.minor;
    MixPC m(o);
    ASSERT_TRUE(m.booted());
    EXPECT_EQ(default_notice(), m.run("TAM-MIX"));
    dos::Dos& d = dos_of(m);
    EXPECT_EQ((emu::FarPtr{d.indos_offset(), dos::kDosSegment}), m.mix_ptr("indos_flag"));
    EXPECT_EQ((emu::FarPtr{d.criterr_offset(), dos::kDosSegment}), m.mix_ptr("criterr_flag"));
    // Fail (3) only where DOS has it, from 3.1 on; ignore (0) before.
    EXPECT_EQ(v.major > 3 || (v.major == 3 && v.minor >= 10) ? 3 : 0, m.mix("criterr_answer"));

    m.pc().press("Alt+1", 0);
    ASSERT_TRUE(m.wait_open());
    EXPECT_EQ(1, m.mix("idle_depth"));
    EXPECT_EQ(*m.pc().program_segment(kMix), d.current_psp());
    EXPECT_EQ(0, d.critical_error_flag());
    ASSERT_TRUE(m.close_popup());

    ASSERT_TRUE(m.start("MIXPROBE SPIN", kProbe, "probe_ready"));
    m.pc().press("Alt+1", 0);
    ASSERT_TRUE(m.wait_open());
    EXPECT_EQ(*m.pc().program_segment(kMix), d.current_psp());
    ASSERT_TRUE(m.close_popup());
    expect_interrupted_context_back(m.release(kProbe, "probe_release"));
}

INSTANTIATE_TEST_SUITE_P(Dos, DosVersions,
                         ::testing::Values(VersionCase{2, 11}, VersionCase{3, 0}, VersionCase{3, 30},
                                           VersionCase{6, 22}),
                         [](const auto& info) {
                             return "Dos" + std::to_string(info.param.major) + "_" +
                                    std::to_string(info.param.minor);
                         });

}  // namespace
