// Virtual time: the timer's 18.2 Hz, the CRT's retrace bits, the BIOS
// clock, and runs that repeat exactly.
#include <gtest/gtest.h>

#include <cstring>

#include "emu/devices/crt.h"
#include "emu_machine_asm.h"

using namespace emutest;

namespace {
constexpr emu::Time ms = emu::kMillisecond;
}

TEST(MachineTime, TimerTicksAtEighteenPointTwoHertz) {
    GuestRun g;
    Asm a(0x100);
    a.sti().label("l").hlt().jmp("l");
    g.start(a);
    std::uint32_t t0 = g.m.rd32(0x40, 0x6C);
    g.m.run_for(10 * emu::kSecond);
    EXPECT_EQ(g.m.rd32(0x40, 0x6C) - t0, 182u);
    // The timer's own count runs down from 65536 in between.
    GuestRun h;
    Asm b(0x100);
    b.mov8(AL, 0x00).out_al(0x43).in_al(0x40).mov8(AH, 0).mov_r16(BX, AX).in_al(0x40).mov_r16(CX, AX);
    b.mov(DX, 2000).label("w").dec(DX).jnz("w");
    b.mov8(AL, 0x00).out_al(0x43).in_al(0x40).mov8(AH, 0).mov_r16(SI, AX).in_al(0x40).mov_r16(DI, AX);
    b.int_(0xF0).int_(0xF1);
    h.start(b);
    ASSERT_TRUE(h.run());
    int first = (h.reports[0].cl << 8) | h.reports[0].bl;
    int second = (h.reports[0].di & 0xFF) << 8 | (h.reports[0].si & 0xFF);
    // Mode 3 counts down by two, wrapping at the reload value.
    EXPECT_NE(first, second);
}

TEST(MachineTime, RetraceBitsMoveWithTime) {
    for (bool mono : {false, true}) {
        emu::MachineOptions o;
        o.video.mono = mono;
        GuestRun g(o);
        // Poll the status port 30000 times; count readings with each bit set.
        Asm a(0x100);
        a.mov(DX, mono ? 0x3BA : 0x3DA).mov(CX, 30000).mov(BX, 0).mov(SI, 0);
        a.label("l").in_al_dx().test_al(0x01).jz("n0").inc(BX).label("n0");
        a.test_al(0x08).jz("n3").inc(SI).label("n3").loop("l");
        a.int_(0xF0).int_(0xF1);
        g.start(a);
        ASSERT_TRUE(g.run());
        // Both bits are seen set and clear; bit 0 is set more often (every
        // line's retrace), bit 3 only in the vertical retrace.
        EXPECT_GT(g.reports[0].bx, 0);
        EXPECT_LT(g.reports[0].bx, 30000);
        EXPECT_GT(g.reports[0].si, 0);
        EXPECT_GT(g.reports[0].bx, g.reports[0].si);
        // The run covers more than a frame (14.3 ms), so the vertical
        // retrace came by.
        EXPECT_GT(g.m.now(), 15 * ms) << "poll loop too short to see a frame";
    }
}

TEST(MachineTime, BiosClockFromThePowerOnMoment) {
    emu::MachineOptions o;
    o.clock = {1999, 12, 31, 23, 59, 58};
    GuestRun g(o);
    Asm a(0x100);
    a.mov8(AH, 0x02).int_(0x1A).int_(0xF0).mov8(AH, 0x04).int_(0x1A).int_(0xF0);
    a.sti().mov(CX, 60).label("w").hlt().loop("w");  // about 3 seconds of ticks
    a.mov8(AH, 0x02).int_(0x1A).int_(0xF0).mov8(AH, 0x04).int_(0x1A).int_(0xF0);
    a.mov8(AH, 0x00).int_(0x1A).int_(0xF0).int_(0xF1);
    g.start(a);
    ASSERT_TRUE(g.run(10 * emu::kSecond));
    ASSERT_EQ(g.reports.size(), 5u);
    EXPECT_EQ(g.reports[0].cx, 0x2359);
    EXPECT_EQ(g.reports[0].dh, 0x58);
    EXPECT_EQ(g.reports[1].cx, 0x1999);
    EXPECT_EQ(g.reports[1].dx, 0x1231);
    EXPECT_EQ(g.reports[2].cx, 0x0000);  // past midnight
    EXPECT_EQ(g.reports[3].cx, 0x2000);
    EXPECT_EQ(g.reports[3].dx, 0x0101);
    // The tick count wrapped at midnight and says so once.
    EXPECT_EQ(g.reports[4].al, 1);
    EXPECT_LT((std::uint32_t(g.reports[4].cx) << 16 | g.reports[4].dx), 60u);
}

TEST(MachineTime, ARunRepeatsExactly) {
    auto run_once = [] {
        auto g = std::make_unique<GuestRun>();
        Asm a(0x100);
        // Keys arrive while the program polls ports and the clock.
        a.sti().mov(CX, 3000).label("l").in_al(0x40).mov8(AH, 0x01).int_(0x16).mov(DX, 0x3DA).in_al_dx();
        a.db({0x88, 0x87}).dw(0x2000).inc(BX).loop("l").int_(0xF1);  // mov [bx+2000], al
        g->start(a);
        g->m.keyboard().send({0x1E, 0x9E, 0x30, 0xB0});
        g->m.run_until([&] { return g->finished; }, 2 * emu::kSecond);
        return g;
    };
    auto a = run_once();
    auto b = run_once();
    EXPECT_EQ(a->m.now(), b->m.now());
    EXPECT_EQ(a->m.blocks_executed(), b->m.blocks_executed());
    EXPECT_EQ(0, std::memcmp(a->m.mem(), b->m.mem(), 0xA0000));
}
