// A guest that goes wrong stops the run with a clear report; the host goes on.
#include <gtest/gtest.h>

#include "emu_machine_asm.h"

using namespace emutest;

// Runs guest code that fails, or that crosses the end of its segment, and checks how the machine
// stops or goes on. Each fault case is a few raw bytes placed after a marker interrupt, and the
// expected kind, message and address are compared with the machine's fault record. Further tests
// cover the block budget and the wrap of IP from FFFFh to 0000h. The wrap tests write memory and
// set registers directly, because the usual start loads the program and enters it at 0100h.
struct FaultCase {
    const char* what;
    std::vector<std::uint8_t> code;  // at 1000:0100, after an INT 21h marker call
    emu::Fault::Kind kind;
    const char* message_part;
    std::uint16_t ip;  // CS:IP of the report (CS = 1000h unless ROM)
};

class MachineFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(MachineFaults, StopWithAReport) {
    const FaultCase p = GetParam();
    GuestRun g;
    // Gives the marker interrupt a service that returns at once, so the guest goes on to the bytes
    // under test.
    g.m.set_service(0x60, [](emu::ServiceCall&) { return emu::Step::done(); });
    Asm a(0x100);
    // Three bytes of MOV and two of INT put the case's bytes at 0105h, which is also the return
    // address the report shows for INT 60h.
    a.mov(AX, 0x6060).int_(0x60);  // shows up in the report's interrupt list
    for (auto b : p.code) a.db({b});
    g.start(a);
    // False because the program never gets to INT F1h; reaching the time limit would look the
    // same, so the fault is checked separately.
    EXPECT_FALSE(g.run(50 * emu::kMillisecond));
    // Must stop the test here on failure, since the next line dereferences the fault.
    ASSERT_TRUE(g.m.faulted()) << p.what;
    const emu::Fault& f = *g.m.fault();
    EXPECT_EQ(f.kind, p.kind) << p.what;
    EXPECT_NE(f.message.find(p.message_part), std::string::npos) << f.message;
    EXPECT_EQ(f.where.off, p.ip) << f.report;
    EXPECT_NE(f.report.find("INT 60h from 1000:0105 AX=6060"), std::string::npos) << f.report;
    // The machine refuses to run on until the fault is cleared.
    EXPECT_FALSE(g.m.run_for(emu::kMillisecond));
}

// The expected IP depends on the kind. A bad jump reports its target: EA 00 00 00 D0 holds offset
// 0000h, then segment D000h. The divide error reports the DIV itself, at 0105h plus the two bytes
// of XOR BX,BX. The halt reports the address after HLT: CLI at 0105h, HLT at 0106h, so 0107h.
INSTANTIATE_TEST_SUITE_P(Kinds, MachineFaults,
                         ::testing::Values(FaultCase{"invalid opcode",
                                                     {0x0F, 0xFF},
                                                     emu::Fault::Kind::InvalidOpcode,
                                                     "invalid opcode 0F FF at 1000:0105",
                                                     0x105},
                                           FaultCase{"jump into the vector table",
                                                     {0xEA, 0x00, 0x00, 0x00, 0x00},
                                                     emu::Fault::Kind::BadJump,
                                                     "0000:0000",
                                                     0x0000},
                                           FaultCase{"jump between video memory and ROM",
                                                     {0xEA, 0x00, 0x00, 0x00, 0xD0},
                                                     emu::Fault::Kind::BadJump,
                                                     "D000:0000",
                                                     0x0000},
                                           FaultCase{"jump into unused ROM",
                                                     {0xEA, 0x00, 0xD0, 0x00, 0xF0},
                                                     emu::Fault::Kind::BadJump,
                                                     "unused ROM at F000:D000",
                                                     0xD000},
                                           FaultCase{"jump past the ROM's BIOS code",
                                                     {0xEA, 0x00, 0xFE, 0x00, 0xF0},
                                                     emu::Fault::Kind::BadJump,
                                                     "unused ROM at F000:FE00",
                                                     0xFE00},
                                           FaultCase{"divide by zero without a handler",
                                                     {0x31, 0xDB, 0xF7, 0xF3},
                                                     emu::Fault::Kind::CpuError,
                                                     "divide error at 1000:0107",
                                                     0x0107},
                                           FaultCase{"HLT with interrupts off",
                                                     {0xFA, 0xF4},
                                                     emu::Fault::Kind::HaltedForever,
                                                     "HLT with interrupts disabled",
                                                     0x0107}));

TEST(MachineFaultBudget, StopsABusyLoopAtTheBudget) {
    emu::MachineOptions o;
    o.block_budget = 20000;
    GuestRun g(o);
    Asm a(0x100);
    // A jump to itself, so the guest never finishes and the budget is what has to stop it.
    a.label("l").jmp("l");
    g.start(a);
    EXPECT_FALSE(g.run(1000 * emu::kMillisecond));
    ASSERT_TRUE(g.m.faulted());
    EXPECT_EQ(g.m.fault()->kind, emu::Fault::Kind::Budget);
    EXPECT_EQ(g.m.blocks_executed(), 20000u);
}

// Real mode: IP wraps at the end of the code segment, so what runs after
// CS:FFFF is CS:0000, never the next linear address.
TEST(MachineSegmentWrap, IpWrapsToTheSegmentStart) {
    struct Case {
        const char* what;
        // In the second case the jump at FFF0h ends at FFF2h, and adding its distance 0Dh gives
        // FFFFh, where a single NOP is the last byte before the wrap.
        std::uint16_t start;                 // IP the run starts at
        std::vector<std::uint8_t> at_start;  // code there, up to FFFFh
    } cases[] = {
        {"one-byte instructions up to FFFFh", 0xFFFD, {0x90, 0x90, 0x90}},
        {"a jump that lands on FFFFh", 0xFFF0, {0xEB, 0x0D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GuestRun g;
        // At CS:0000 the right code; at the next linear address the wrong one.
        Asm good(0x0000);
        good.mov(AX, 0x600D).int_(0xF0).int_(0xF1);
        good.load(g.m, GuestRun::kSeg);
        Asm bad(0x0000);
        bad.mov(AX, 0x0BAD).int_(0xF0).int_(0xF1);
        // Segment 2000h begins at linear 20000h, exactly where 1000:FFFF plus one would lead
        // without the wrap. The value in AX then tells which copy ran: 600Dh or 0BADh.
        bad.load(g.m, GuestRun::kSeg + 0x1000);
        g.m.write_linear(emu::linear(GuestRun::kSeg, c.start), c.at_start.data(), c.at_start.size());
        // The direct write does not go through Asm::load, so old translations from the start
        // address to the end of the segment are dropped here.
        g.m.invalidate_code(emu::linear(GuestRun::kSeg, c.start), emu::linear(GuestRun::kSeg, 0) + 0x10000);
        emu::Regs r = g.m.regs();
        r.cs = r.ds = r.es = r.ss = GuestRun::kSeg;
        r.ip = c.start;
        // Pushes go below FFF0h, the first at FFEEh, and so stay clear of the code at the top of
        // the segment. From FFFEh, an interrupt's three words would cover FFF8h to FFFDh.
        r.esp = 0xFFF0;
        r.eflags = 0x0202;
        g.m.set_regs(r);
        EXPECT_TRUE(g.run()) << g.m.fault()->report;
        ASSERT_EQ(g.reports.size(), 1u);
        EXPECT_EQ(g.reports[0].ax, 0x600D);
    }
}

TEST(MachineSegmentWrap, AFaultAfterTheWrapNamesTheRightPlace) {
    GuestRun g;
    const std::uint8_t nops[] = {0x90, 0x90};
    g.m.write_linear(emu::linear(GuestRun::kSeg, 0xFFFE), nops, 2);
    const std::uint8_t invalid[] = {0x0F, 0xFF};
    g.m.write_linear(emu::linear(GuestRun::kSeg, 0x0000), invalid, 2);
    // One call over the whole 64 KB covers both writes, at the top and at the bottom of the
    // segment.
    g.m.invalidate_code(emu::linear(GuestRun::kSeg, 0), emu::linear(GuestRun::kSeg, 0) + 0x10000);
    emu::Regs r = g.m.regs();
    r.cs = r.ds = r.es = r.ss = GuestRun::kSeg;
    r.ip = 0xFFFE;
    r.esp = 0xFFF0;
    r.eflags = 0x0202;
    g.m.set_regs(r);
    EXPECT_FALSE(g.run());
    ASSERT_TRUE(g.m.faulted());
    EXPECT_EQ(g.m.fault()->kind, emu::Fault::Kind::InvalidOpcode);
    // The two NOPs fill FFFEh and FFFFh, so the invalid bytes are met at offset 0000h, and the
    // message must give the wrapped address with the segment unchanged.
    EXPECT_NE(g.m.fault()->message.find("invalid opcode 0F FF at 1000:0000"), std::string::npos)
        << g.m.fault()->message;
}
