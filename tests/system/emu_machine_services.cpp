// Host services behind ROM stubs: results, flags, waiting, calling back
// into the guest, leaving by a jump, and calls that nest.
#include <gtest/gtest.h>

#include "emu_machine_asm.h"

using namespace emutest;
using emu::ServiceCall;
using emu::Step;

TEST(MachineServices, ResultsAndCarryReachTheCaller) {
    GuestRun g;
    g.m.set_service(0x60, [](ServiceCall& c) {
        c.regs().ax = std::uint16_t(c.regs().bx + 1);
        c.set_carry(c.regs().bx == 7);
        return Step::done();
    });
    Asm a(0x100);
    for (std::uint16_t bx : {6, 7}) {
        a.mov(BX, bx).int_(0x60).pushf().pop(CX).int_(0xF0);
    }
    a.int_(0xF1);
    g.start(a);
    ASSERT_TRUE(g.run()) << g.m.fault()->report;
    ASSERT_EQ(g.reports.size(), 2u);
    EXPECT_EQ(g.reports[0].ax, 7);
    EXPECT_FALSE(g.reports[0].cx & emu::kFlagCarry);
    EXPECT_EQ(g.reports[1].ax, 8);
    EXPECT_TRUE(g.reports[1].cx & emu::kFlagCarry);
    // The caller's interrupt flag comes back with the IRET.
    EXPECT_TRUE(g.reports[1].cx & emu::kFlagInterrupt);
}

TEST(MachineServices, AProgramHookChainsToTheService) {
    // A resident-style hook in front of the ROM service: it counts calls
    // and passes them on with PUSHF + CALL FAR through the old vector.
    GuestRun g;
    g.m.set_service(0x60, [](ServiceCall& c) {
        c.regs().ax = 0x4242;
        return Step::done();
    });
    emu::FarPtr old = g.m.vector(0x60);
    Asm a(0x100);
    a.jmp("main");
    a.label("hook").inc_word(0x0080).pushf().db({0x2E, 0xFF, 0x1E}).dw(0x0082).iret();  // call far [cs:0082]
    a.label("main");
    a.set_vector(0x60, "hook", GuestRun::kSeg);
    a.int_(0x60).int_(0x60).load_ax(0x0080).mov(BX, 0).int_(0xF0);
    a.int_(0x60).int_(0xF0).int_(0xF1);
    g.start(a);
    g.m.wr16(GuestRun::kSeg, 0x0082, old.off);
    g.m.wr16(GuestRun::kSeg, 0x0084, old.seg);
    ASSERT_TRUE(g.run()) << g.m.fault()->report;
    ASSERT_EQ(g.reports.size(), 2u);
    EXPECT_EQ(g.reports[0].ax, 2);       // the hook saw both calls
    EXPECT_EQ(g.reports[1].ax, 0x4242);  // and the service answered
}

TEST(MachineServices, AWaitLetsInterruptsInAndResumesTheCall) {
    GuestRun g;
    // The service waits until the tick count has moved three times. Each
    // look that finds too few waits with a copy of itself (a continuation
    // that held itself would never be freed).
    struct TicksMoved {
        std::uint32_t start;
        Step operator()(ServiceCall& c) const {
            std::uint32_t t = c.machine().rd32(0x40, 0x6C);
            if (t - start < 3) return Step::wait(*this);
            c.regs().ax = std::uint16_t(t - start);
            return Step::done();
        }
    };
    g.m.set_service(0x60, [](ServiceCall& c) { return TicksMoved{c.machine().rd32(0x40, 0x6C)}(c); });
    Asm a(0x100);
    a.mov(SI, 0x5555).cli().int_(0x60).pushf().pop(CX).int_(0xF0).int_(0xF1);
    g.start(a);
    ASSERT_TRUE(g.run(1000 * emu::kMillisecond)) << g.m.fault()->report;
    ASSERT_EQ(g.reports.size(), 1u);
    EXPECT_EQ(g.reports[0].ax, 3);
    EXPECT_EQ(g.reports[0].si, 0x5555);
    // The caller had interrupts off; it gets them back off.
    EXPECT_FALSE(g.reports[0].cx & emu::kFlagInterrupt);
    // Three ticks of 54.9 ms passed while the service waited.
    EXPECT_GT(g.m.now(), 2 * 54 * emu::kMillisecond);
}

TEST(MachineServices, WaitUntilTakesVirtualTimeWithInterruptsServed) {
    GuestRun g;
    g.m.set_service(0x60, [](ServiceCall& c) {
        return Step::wait_until(c.machine().now() + 200 * emu::kMillisecond, [](ServiceCall& c) {
            c.regs().ax = 1;
            return Step::done();
        });
    });
    Asm a(0x100);
    a.mov(AX, 0x0040).mov_sreg(ES, AX).db({0x26, 0xA1}).dw(0x6C).mov_r16(BX, AX);  // bx = ticks
    a.int_(0x60);
    a.db({0x26, 0xA1}).dw(0x6C).db({0x29, 0xD8});  // ax = ticks - bx
    a.int_(0xF0).int_(0xF1);
    g.start(a);
    emu::Time t0 = g.m.now();
    ASSERT_TRUE(g.run(1000 * emu::kMillisecond)) << g.m.fault()->report;
    ASSERT_EQ(g.reports.size(), 1u);
    // 200 ms is 3 or 4 ticks of the 18.2 Hz clock: the timer ran meanwhile.
    EXPECT_GE(g.reports[0].ax, 3);
    EXPECT_LE(g.reports[0].ax, 4);
    EXPECT_GE(g.m.now() - t0, 200 * emu::kMillisecond);
    EXPECT_LT(g.m.now() - t0, 210 * emu::kMillisecond);
}

TEST(MachineServices, InvokeRunsTheGuestHandlerAndUsesItsAnswer) {
    GuestRun g;
    // Like DOS asking a program's critical-error handler: INT 61h in the
    // guest gets AX = 1234h and answers in AL; the service returns the
    // answer plus one, with the caller's other registers intact.
    g.m.set_service(0x60, [](ServiceCall& c) {
        emu::Regs r = c.regs();
        r.ax = 0x1234;
        return Step::invoke(0x61, r, [](ServiceCall& c) {
            c.regs().ax = std::uint16_t(c.result().al + 1);
            return Step::done();
        });
    });
    Asm a(0x100);
    a.jmp("main");
    a.label("handler").mov_r16(DX, AX).int_(0xF0).mov8(AL, 0x02).iret();
    a.label("main");
    a.set_vector(0x61, "handler", GuestRun::kSeg);
    a.mov(DI, 0x7777).mov(AX, 0).int_(0x60).int_(0xF0).int_(0xF1);
    g.start(a);
    ASSERT_TRUE(g.run()) << g.m.fault()->report;
    ASSERT_EQ(g.reports.size(), 2u);
    EXPECT_EQ(g.reports[0].dx, 0x1234);  // the handler saw the registers asked for
    EXPECT_EQ(g.reports[1].ax, 3);
    EXPECT_EQ(g.reports[1].di, 0x7777);
    // The stack is balanced: a service sees SP at the INT's frame (3 words).
    EXPECT_EQ(g.reports[1].sp, 0xFFFE - 6);
}

TEST(MachineServices, CallsNestWhileOneWaits) {
    // Service 60h invokes INT 28h while it waits; the program's INT 28h
    // hook calls service 62h, which answers at once.
    GuestRun g;
    int idle_calls = 0;
    g.m.set_service(0x62, [&](ServiceCall& c) {
        ++idle_calls;
        c.regs().bx = std::uint16_t(c.regs().bx + 1);
        return Step::done();
    });
    // The continuation names itself through a plain pointer: holding its
    // own shared_ptr would keep it alive for ever. Service 60h owns it.
    auto loop = std::make_shared<emu::Continuation>();
    *loop = [self = loop.get()](ServiceCall& c) -> Step {
        if (c.result().bx >= 3) {
            c.regs().ax = c.result().bx;
            return Step::done();
        }
        emu::Regs r = c.regs();
        r.bx = c.result().bx;
        return Step::invoke(0x28, r, *self);
    };
    g.m.set_service(0x60, [loop](ServiceCall& c) {
        emu::Regs r = c.regs();
        r.bx = 0;
        return Step::invoke(0x28, r, *loop);
    });
    Asm a(0x100);
    a.jmp("main");
    a.label("idle").int_(0x62).iret();
    a.label("main");
    a.set_vector(0x28, "idle", GuestRun::kSeg);
    a.mov(BX, 0x0BBB).int_(0x60).int_(0xF0).int_(0xF1);
    g.start(a);
    ASSERT_TRUE(g.run()) << g.m.fault()->report;
    ASSERT_EQ(g.reports.size(), 1u);
    EXPECT_EQ(g.reports[0].ax, 3);
    EXPECT_EQ(g.reports[0].bx, 0x0BBB);
    EXPECT_EQ(idle_calls, 3);
}

TEST(MachineServices, JumpLeavesOnAnotherStack) {
    // Like DOS's terminate: continue at a saved address on a saved stack.
    GuestRun g;
    g.m.set_service(0x60, [](ServiceCall& c) {
        c.regs().ss = GuestRun::kSeg;
        c.regs().sp = 0x8000;
        c.regs().ax = 0x00AA;
        return Step::jump(GuestRun::kSeg, c.regs().dx);
    });
    Asm a(0x100);
    a.mov(DX, 0x0110).int_(0x60).int_(0xF1);  // never reached
    while (a.here() < 0x110) a.nop();
    a.mov_r16(BX, SP).int_(0xF0).int_(0xF1);
    g.start(a);
    ASSERT_TRUE(g.run()) << g.m.fault()->report;
    ASSERT_EQ(g.reports.size(), 1u);
    EXPECT_EQ(g.reports[0].ax, 0x00AA);
    EXPECT_EQ(g.reports[0].bx, 0x8000);
}

// The BIOS ROM at F000h is read-only for programs, as on a PC: a program
// that fills it leaves the services working, and the host still writes its
// own stubs there.
TEST(MachineServices, GuestWritesToTheRomAreIgnored) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> fill;  // with ES = F000h, DI = 0, CX = 0, AX = FFFFh
    } cases[] = {
        {"a byte fill of the whole segment", {0xFC, 0xF3, 0xAA}},       // CLD; REP STOSB
        {"a word fill of the whole segment", {0xFC, 0xF3, 0xAB}},       // CLD; REP STOSW
        {"single stores", {0x26, 0x88, 0x05, 0x26, 0x89, 0x45, 0x10}},  // MOV ES:[DI],AL; MOV ES:[DI+10h],AX
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GuestRun g;
        std::vector<std::uint8_t> rom(g.m.mem() + 0xF0000, g.m.mem() + 0x100000);
        Asm a(0x100);
        a.mov(AX, 0xF000).mov_sreg(ES, AX).mov(DI, 0).mov(CX, 0).mov(AX, 0xFFFF);
        for (auto b : c.fill) a.db({b});
        a.mov(AX, 0x1234).int_(0xF0).int_(0x61).int_(0xF1);
        g.start(a);
        // A service the host sets up now, after the machine started.
        g.m.set_service(0x61, [](ServiceCall& sc) {
            sc.regs().ax = 0x6161;
            return Step::done();
        });
        ASSERT_TRUE(g.run(2000 * emu::kMillisecond)) << (g.m.faulted() ? g.m.fault()->report : "no end");
        ASSERT_EQ(g.reports.size(), 1u);
        EXPECT_EQ(g.reports[0].ax, 0x1234);
        EXPECT_EQ(g.m.regs().ax, 0x6161);
        std::vector<std::uint8_t> after(g.m.mem() + 0xF0000, g.m.mem() + 0x100000);
        // The host's new stub is the one change.
        std::size_t changed = 0;
        for (std::size_t i = 0; i < rom.size(); ++i) changed += rom[i] != after[i];
        EXPECT_LT(changed, 16u);
    }
}
