// Hardware interrupts: the interrupt flag, the controllers' masks, end of
// interrupt and priority, and the slave controller on line 2.
#include <gtest/gtest.h>

#include "emu/devices/pic.h"
#include "emu_machine_asm.h"

using namespace emutest;

namespace {

constexpr emu::Time ms = emu::kMillisecond;

// Guest handlers for INT 08h and INT 09h that append their vector number to
// a log at DS:0200 (count at DS:01FE) and end the interrupt unless told not
// to (byte DS:01FD non-zero).
Asm program_with_logging_handlers(std::function<void(Asm&)> main) {
    Asm a(0x100);
    a.jmp("main");
    for (std::uint8_t vec : {std::uint8_t(0x08), std::uint8_t(0x09)}) {
        std::string name = vec == 8 ? "h08" : "h09";
        a.label(name).push(AX).push(BX).push_sreg(DS);
        a.mov(AX, GuestRun::kSeg).mov_sreg(DS, AX);
        a.db({0x8B, 0x1E}).dw(0x01FE);            // mov bx, [01FE]
        a.db({0xC6, 0x87}).dw(0x0200).db({vec});  // mov byte [bx+0200], vec
        a.inc_word(0x01FE);
        if (vec == 9) a.in_al(0x60);               // take the byte
        a.db({0x80, 0x3E}).dw(0x01FD).db({0x00});  // cmp byte [01FD], 0
        a.jnz(name + "x");
        a.mov8(AL, 0x20).out_al(0x20);
        a.label(name + "x").pop_sreg(DS).pop(BX).pop(AX).iret();
    }
    a.label("main");
    a.set_vector(0x08, "h08", GuestRun::kSeg);
    a.set_vector(0x09, "h09", GuestRun::kSeg);
    main(a);
    return a;
}

std::vector<std::uint8_t> logged(GuestRun& g) {
    std::vector<std::uint8_t> v;
    std::uint16_t n = g.m.rd16(GuestRun::kSeg, 0x01FE);
    for (std::uint16_t i = 0; i < n; ++i) v.push_back(g.m.rd8(GuestRun::kSeg, std::uint16_t(0x200 + i)));
    return v;
}

}  // namespace

TEST(MachineInterrupts, DeliveredOnlyWhileTheInterruptFlagIsSet) {
    GuestRun g;
    g.start(program_with_logging_handlers([](Asm& a) { a.cli().here_forever(); }));
    g.m.run_for(300 * ms);
    EXPECT_TRUE(logged(g).empty());
    // The timer's request waited in the controller; STI lets it in once.
    emu::Regs r = g.m.regs();
    r.eflags |= emu::kFlagInterrupt;
    g.m.set_regs(r);
    g.m.run_for(1 * ms);
    EXPECT_EQ(logged(g), std::vector<std::uint8_t>{0x08});
}

TEST(MachineInterrupts, MaskedLinesWaitAndUnmaskedLinesCome) {
    GuestRun g;
    // Mask the timer at 21h, wait, then unmask it again.
    g.start(program_with_logging_handlers([](Asm& a) {
        a.in_al(0x21).db({0x0C, 0x01}).out_al(0x21);  // or al, 1
        a.sti().mov(DX, 40).label("w").hlt().dec(DX).jnz("w");
        a.in_al(0x21).db({0x24, 0xFE}).out_al(0x21);  // and al, FEh
        a.mov(AX, 0xEEEE).int_(0xF0).here_forever();
    }));
    g.m.run_until([&] { return !g.reports.empty(); }, 100 * ms);
    // Only keyboard bytes could end the HLTs: none came, nothing logged.
    EXPECT_TRUE(logged(g).empty());
    g.m.keyboard().send(std::vector<std::uint8_t>(40, 0x1E));
    ASSERT_TRUE(g.m.run_until([&] { return !g.reports.empty(); }, 1000 * ms));
    std::vector<std::uint8_t> keys_only(logged(g).size(), 0x09);
    EXPECT_EQ(logged(g), keys_only);
    std::size_t before = logged(g).size();
    g.m.run_for(120 * ms);
    EXPECT_GE(logged(g).size(), before + 2);  // ticks come again
}

TEST(MachineInterrupts, NoEndOfInterruptBlocksTheLineAndLowerOnes) {
    GuestRun g;
    g.start(program_with_logging_handlers([](Asm& a) {
        a.mov(AX, 1).db({0xA2}).dw(0x01FD);  // handlers skip the EOI
        a.sti().here_forever();
    }));
    g.m.run_for(200 * ms);
    g.m.keyboard().send(0x1E);
    g.m.run_for(200 * ms);
    // One tick got in; the next ticks and the key wait behind it.
    EXPECT_EQ(logged(g), std::vector<std::uint8_t>{0x08});
    EXPECT_EQ(g.m.component<emu::Pic>().in_service(0), 0x01);
    EXPECT_EQ(g.m.component<emu::Pic>().requests(0), 0x03);
}

TEST(MachineInterrupts, HigherPriorityFirst) {
    GuestRun g;
    g.start(program_with_logging_handlers([](Asm& a) { a.cli().here_forever(); }));
    g.m.run_for(1 * ms);
    g.m.keyboard().send(0x1E);
    g.m.run_for(60 * ms);  // the timer's request comes as well
    emu::Regs r = g.m.regs();
    r.eflags |= emu::kFlagInterrupt;
    g.m.set_regs(r);
    g.m.run_for(1 * ms);
    EXPECT_EQ(logged(g), (std::vector<std::uint8_t>{0x08, 0x09}));
}

TEST(MachineInterrupts, InServiceAndRequestRegistersReadBack) {
    GuestRun g;
    g.start(program_with_logging_handlers([](Asm& a) {
        a.mov(AX, 1).db({0xA2}).dw(0x01FD);
        a.sti().label("w").db({0x83, 0x3E}).dw(0x01FE).db({0x00}).jz("w");  // a tick got in, no EOI
        a.cli();
        a.mov8(AL, 0x0B).out_al(0x20).in_al(0x20).mov8(AH, 0).mov_r16(BX, AX);  // ISR
        a.mov8(AL, 0x0A).out_al(0x20).in_al(0x20).mov8(AH, 0).mov_r16(CX, AX);  // IRR
        a.int_(0xF0).int_(0xF1);
    }));
    g.m.run_until([&] { return g.finished; }, 200 * ms);
    ASSERT_EQ(g.reports.size(), 1u);
    EXPECT_EQ(g.reports[0].bx, 0x01);  // the tick is in service
    EXPECT_EQ(g.reports[0].cx & 0x02, 0x00);
}

struct SlaveLine {
    int line;
    std::uint8_t vector;       // where the BIOS sends it
    std::uint8_t seen_vector;  // what the program's hook sees
};

class MachineSlaveLines : public ::testing::TestWithParam<SlaveLine> {};

TEST_P(MachineSlaveLines, ArriveThroughTheSlaveAndAreAcknowledged) {
    const SlaveLine p = GetParam();
    GuestRun g;
    // The program hooks the vector it expects and ends the interrupt on
    // the master only, as a handler of a line on the master does.
    Asm a(0x100);
    a.jmp("main");
    a.label("h").push(AX).mov(AX, 0x1111).int_(0xF0).mov8(AL, 0x20).out_al(0x20);
    if (p.seen_vector >= 0x70) a.out_al(0xA0);
    a.pop(AX).iret();
    a.label("main").set_vector(p.seen_vector, "h", GuestRun::kSeg);
    a.in_al(0xA1).db({0x24, std::uint8_t(~(1u << (p.line - 8)))}).out_al(0xA1);
    a.in_al(0x21).db({0x24, 0xFB}).out_al(0x21);
    a.sti().here_forever();
    g.start(a);
    g.m.run_for(1 * ms);
    g.m.component<emu::Pic>().pulse(p.line);
    g.m.run_for(1 * ms);
    ASSERT_EQ(g.reports.size(), 1u);
    EXPECT_EQ(g.m.component<emu::Pic>().in_service(0), 0);
    EXPECT_EQ(g.m.component<emu::Pic>().in_service(1), 0);
    // A second pulse gets in again: nothing was left in service.
    g.m.component<emu::Pic>().pulse(p.line);
    g.m.run_for(1 * ms);
    EXPECT_EQ(g.reports.size(), 2u);
    EXPECT_EQ(g.m.interrupt_trace().size() > 0, true);
    bool found = false;
    for (const auto& t : g.m.interrupt_trace())
        if (t.hardware && t.intno == p.vector) found = true;
    EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Lines, MachineSlaveLines,
                         ::testing::Values(SlaveLine{9, 0x71, 0x0A},  // bus line 2 on an AT
                                           SlaveLine{10, 0x72, 0x72}, SlaveLine{15, 0x77, 0x77}));
