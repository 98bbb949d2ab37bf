// INT 15h AH=86h: the BIOS waits CX:DX microseconds of virtual time, with
// the timer and the keyboard served meanwhile.
#include <gtest/gtest.h>

#include "emu/key_names.h"
#include "emu_machine_asm.h"

using namespace emutest;

TEST(BiosWait, WaitsItsTimeWithInterruptsServed) {
    constexpr emu::Time ms = emu::kMillisecond;
    struct Case {
        std::uint32_t microseconds;
        int ticks_at_least;  // timer interrupts (55 ms apart) served meanwhile
    } cases[] = {{250000, 4}, {1000000, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.microseconds);
        GuestRun g;
        Asm a(0x100);
        // The wait is split over two registers: 250000 is 0003D090h, so CX = 0003h and DX = D090h.
        a.mov(AX, 0x8600).mov(CX, std::uint16_t(c.microseconds >> 16)).mov(DX, std::uint16_t(c.microseconds));
        // PUSHF comes straight after INT 15h, so SI carries the flags the BIOS returned into the
        // register report; the carry flag is checked below.
        a.int_(0x15).pushf().pop(SI).int_(0xF0).int_(0xF1);
        g.start(a);
        const emu::Time start = g.m.now();
        const std::uint32_t ticks = g.m.rd32(0x40, 0x6C);
        // The key goes in 100 ms after the start, before even the 250 ms wait can end, so it has
        // to be served during the wait.
        g.m.run_for(100 * ms);
        g.m.keyboard().send(emu::combo_bytes(*emu::parse_combo("A")));
        ASSERT_TRUE(g.run(2000 * ms));
        ASSERT_EQ(g.reports.size(), 1u);
        EXPECT_FALSE(g.reports[0].si & emu::kFlagCarry);
        EXPECT_GE(g.m.now() - start, emu::Time(c.microseconds) * emu::kMicrosecond);
        EXPECT_LT(g.m.now() - start, emu::Time(c.microseconds) * emu::kMicrosecond + 2 * ms);
        EXPECT_GE(int(g.m.rd32(0x40, 0x6C) - ticks), c.ticks_at_least);
        // Scan code 1Eh with ASCII 61h, a lower-case a, still unread in the BIOS buffer.
        EXPECT_EQ(g.m.bios_keyboard().peek(), std::optional<std::uint16_t>(0x1E61));
    }
}
