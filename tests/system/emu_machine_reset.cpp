// Every way to restart the machine goes through the reset entry F000:FFF0:
// memory is cleared, the BIOS set up again and the bootstrap called.
#include <gtest/gtest.h>

#include "emu/bios/video.h"
#include "emu/key_names.h"
#include "emu_machine_asm.h"

using namespace emutest;

namespace {
constexpr emu::Time ms = emu::kMillisecond;
}

struct ResetCase {
    const char* how;
    std::function<void(Asm&)> program;
    const char* keys;  // pressed after the program started, or null
};

class MachineReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(MachineReset, ClearsMemoryAndBootsAgain) {
    const ResetCase& p = GetParam();
    GuestRun g;
    int boots = 0;
    g.m.set_service(0x19, [&](emu::ServiceCall&) {
        ++boots;
        return emu::Step::wait(g.idle_forever);
    });
    g.m.reset();
    Asm a(0x100);
    p.program(a);
    g.start(a);
    const std::uint8_t marker = 0x5A;
    g.m.write_linear(0x10FFF0, &marker, 1);
    g.m.wr16(0x40, 0x1A, 0x0024);  // a keyboard buffer that is not empty
    g.m.run_for(5 * ms);
    if (p.keys) {
        g.m.keyboard().send(emu::combo_bytes(*emu::parse_combo(p.keys)));
        g.m.run_for(50 * ms);
    }
    EXPECT_FALSE(g.m.faulted()) << g.m.fault()->report;
    EXPECT_EQ(boots, 1) << p.how;
    std::uint8_t after = 0xFF;
    g.m.read_linear(0x10FFF0, &after, 1);
    EXPECT_EQ(after, 0) << p.how;
    EXPECT_EQ(g.m.rd16(0x40, 0x1A), 0x001E) << p.how;  // BIOS data set up again
    EXPECT_EQ(g.m.vector(0x16), g.m.service_entry(0x16)) << p.how;
    EXPECT_EQ(g.m.video().mode(), 3) << p.how;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MachineReset,
    ::testing::Values(ResetCase{"far jump to F000:FFF0", [](Asm& a) { a.jmp_far(0xF000, 0xFFF0); }, nullptr},
                      ResetCase{"keyboard controller reset line",
                                [](Asm& a) { a.mov8(AL, 0xFE).out_al(0x64).here_forever(); }, nullptr},
                      ResetCase{"Ctrl+Alt+Del", [](Asm& a) { a.sti().here_forever(); }, "Ctrl+Alt+Del"}));
