// The disk BIOS: calls that take virtual time with interrupts enabled, and
// failures a test switches on.
#include <gtest/gtest.h>

#include "emu/key_names.h"
#include "emu_machine_asm.h"

using namespace emutest;

namespace {
constexpr emu::Time ms = emu::kMillisecond;

Asm read_sectors() {
    Asm a(0x100);
    a.mov(AX, 0x0201).mov(BX, 0x400).mov(CX, 0x0001).mov(DX, 0x0080).int_(0x13);
    a.pushf().pop(SI).int_(0xF0).int_(0xF1);
    return a;
}
}  // namespace

TEST(BiosDisk, ASlowCallLetsKeysInMeanwhile) {
    emu::MachineOptions o;
    o.disk.delay = 500 * ms;
    GuestRun g(o);
    g.start(read_sectors());
    g.m.run_for(100 * ms);
    EXPECT_TRUE(g.reports.empty()) << "still in the disk call";
    g.m.keyboard().send(emu::combo_bytes(*emu::parse_combo("A")));
    g.m.run_for(50 * ms);
    // The keyboard interrupt was served while the call went on.
    EXPECT_EQ(g.m.bios_keyboard().peek(), std::optional<std::uint16_t>(0x1E61));
    EXPECT_TRUE(g.reports.empty());
    ASSERT_TRUE(g.run(1000 * ms));
    EXPECT_EQ(g.reports[0].ah, 0);
    EXPECT_EQ(g.reports[0].al, 1);
    EXPECT_FALSE(g.reports[0].si & emu::kFlagCarry);
    EXPECT_GE(g.m.now(), 500 * ms);
    EXPECT_LT(g.m.now(), 520 * ms);
}

TEST(BiosDisk, FailureComesBackWithCarryAndStatus) {
    emu::MachineOptions o;
    o.disk.fail_status = 0x80;  // time-out: drive not ready
    GuestRun g(o);
    g.start(read_sectors());
    ASSERT_TRUE(g.run());
    EXPECT_EQ(g.reports[0].ah, 0x80);
    EXPECT_TRUE(g.reports[0].si & emu::kFlagCarry);
    EXPECT_EQ(g.m.rd8(0x40, 0x74), 0x80);
}
