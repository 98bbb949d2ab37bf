// The keyboard: scan codes through the controller and INT 09h into the BIOS
// buffer, the shift state, and INT 16h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emu/bios/keyboard_bios.h"
#include "emu/devices/pic.h"
#include "emu/key_names.h"
#include "emu_machine_asm.h"

using namespace emutest;

namespace {

constexpr emu::Time ms = emu::kMillisecond;

void press(GuestRun& g, const std::string& combo) {
    auto c = emu::parse_combo(combo);
    ASSERT_TRUE(c) << combo;
    g.m.keyboard().send(emu::combo_bytes(*c));
    g.m.run_for(30 * ms);
}

// A program that reads one key with INT 16h function `fn` and reports it;
// with 01h or 11h it polls until one is waiting and reports that.
Asm read_key_program(std::uint8_t fn) {
    Asm a(0x100);
    a.sti().label("poll").mov8(AH, fn).int_(0x16);
    if (fn & 0x01) a.jz("poll");
    a.int_(0xF0).int_(0xF1);
    return a;
}

struct KeyCase {
    const char* combo;
    std::uint16_t fn00;  // INT 16h AH=00h
    std::uint16_t fn10;  // INT 16h AH=10h
};

}  // namespace

class BiosKeyWords : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BiosKeyWords, AsTheBiosTranslatesThem) {
    const KeyCase k = GetParam();
    for (std::uint8_t fn : {std::uint8_t(0x00), std::uint8_t(0x10), std::uint8_t(0x01), std::uint8_t(0x11)}) {
        GuestRun g;
        g.start(read_key_program(fn));
        g.m.run_for(1 * ms);
        press(g, k.combo);
        ASSERT_TRUE(g.run()) << k.combo;
        ASSERT_EQ(g.reports.size(), 1u);
        EXPECT_EQ(g.reports[0].ax, fn & 0x10 ? k.fn10 : k.fn00) << k.combo << " function " << int(fn);
        EXPECT_EQ(g.m.bios_keyboard().shift_state() & 0x0F, 0) << "modifiers released";
    }
}

INSTANTIATE_TEST_SUITE_P(
    UsLayout, BiosKeyWords,
    ::testing::Values(
        KeyCase{"A", 0x1E61, 0x1E61}, KeyCase{"Shift+A", 0x1E41, 0x1E41}, KeyCase{"Ctrl+A", 0x1E01, 0x1E01},
        KeyCase{"Alt+A", 0x1E00, 0x1E00}, KeyCase{"Alt+1", 0x7800, 0x7800},
        KeyCase{"Ctrl+Alt+1", 0x7800, 0x7800}, KeyCase{"Alt+9", 0x8000, 0x8000},
        KeyCase{"Alt+0", 0x8100, 0x8100}, KeyCase{"Shift+1", 0x0221, 0x0221},
        KeyCase{"RShift+2", 0x0340, 0x0340}, KeyCase{"Esc", 0x011B, 0x011B}, KeyCase{"Enter", 0x1C0D, 0x1C0D},
        KeyCase{"Up", 0x4800, 0x48E0}, KeyCase{"Down", 0x5000, 0x50E0}, KeyCase{"Left", 0x4B00, 0x4BE0},
        KeyCase{"Right", 0x4D00, 0x4DE0}, KeyCase{"KP8", 0x4800, 0x4800}, KeyCase{"F1", 0x3B00, 0x3B00},
        KeyCase{"Shift+F1", 0x5400, 0x5400}, KeyCase{"Alt+F10", 0x7100, 0x7100},
        KeyCase{"Space", 0x3920, 0x3920}, KeyCase{"Backspace", 0x0E08, 0x0E08},
        KeyCase{"Tab", 0x0F09, 0x0F09}, KeyCase{"KPEnter", 0x1C0D, 0xE00D}, KeyCase{"RAlt+1", 0x7800, 0x7800},
        KeyCase{"RCtrl+C", 0x2E03, 0x2E03}, KeyCase{"KP+", 0x4E2B, 0x4E2B},
        KeyCase{"Ctrl+KP+", 0x9000, 0x9000}, KeyCase{"KP-", 0x4A2D, 0x4A2D},
        KeyCase{"Alt+KP+", 0x4E00, 0x4E00}, KeyCase{"+", 0x0D2B, 0x0D2B}));

TEST(BiosKeyboard, ShiftStateFollowsHeldKeys) {
    struct Step {
        const char* down;
        std::uint8_t state;
        std::uint8_t ext;
    };
    const Step steps[] = {
        {"Alt", 0x08, 0x02}, {"Ctrl", 0x0C, 0x03}, {"Shift", 0x0E, 0x03}, {"RShift", 0x0F, 0x03}};
    GuestRun g;
    Asm a(0x100);
    a.sti()
        .label("l")
        .mov8(AH, 0x02)
        .int_(0x16)
        .mov_r16(BX, AX)
        .mov8(AH, 0x12)
        .int_(0x16)
        .int_(0xF0)
        .hlt()
        .jmp("l");
    g.start(a);
    for (const auto& s : steps) {
        g.m.keyboard().send(emu::make_bytes(*emu::key_by_name(s.down)));
        g.m.run_for(60 * ms);
        EXPECT_EQ(g.m.rd8(0x40, 0x17), s.state) << s.down;
        ASSERT_FALSE(g.reports.empty());
        EXPECT_EQ(g.reports.back().bl, s.state) << s.down;
        EXPECT_EQ(g.reports.back().ah & 0x03, s.ext) << s.down;
    }
    for (const auto& s : steps) g.m.keyboard().send(emu::break_bytes(*emu::key_by_name(s.down)));
    g.m.run_for(60 * ms);
    EXPECT_EQ(g.m.rd8(0x40, 0x17), 0);
    // Alt with a digit stores character 00h: nothing else is left behind.
    EXPECT_FALSE(g.m.bios_keyboard().peek());
}

// A held key repeats its make code. Insert toggles its state on the first
// and stores one key word; the rest, up to the break code, do nothing. On
// the keypad it is the digit 0 when Num Lock or Shift (not both) is on.
TEST(BiosKeyboard, InsertTogglesOncePerPressHoweverLongItIsHeld) {
    struct Case {
        const char* key;
        std::uint8_t shift;  // 0040:0017 before: Num Lock 20h, left Shift 02h
        const char* steps;   // m: make code, b: break code
        int toggles;
        std::vector<std::uint16_t> words;
    } const cases[] = {
        {"Ins", 0x00, "mmmb", 1, {0x52E0}},
        {"Ins", 0x00, "mbmb", 2, {0x52E0, 0x52E0}},
        {"Ins", 0x20, "mmmb", 1, {0x52E0}},
        {"KP0", 0x00, "mmmb", 1, {0x5200}},
        {"KP0", 0x00, "mbmb", 2, {0x5200, 0x5200}},
        {"KP0", 0x22, "mmmb", 1, {0x5200}},
        {"KP0", 0x20, "mmmb", 0, {0x5230, 0x5230, 0x5230}},
        {"KP0", 0x02, "mbmb", 0, {0x5230, 0x5230}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.steps + " shift " + std::to_string(c.shift));
        GuestRun g;
        Asm a(0x100);
        a.sti().label("l").hlt().jmp("l");
        g.start(a);
        g.m.run_for(1 * ms);
        g.m.wr8(0x40, 0x17, c.shift);
        const emu::KeyCode key = *emu::key_by_name(c.key);
        int toggles = 0;
        bool insert = false;
        for (const char* p = c.steps; *p; ++p) {
            g.m.keyboard().send(*p == 'm' ? emu::make_bytes(key) : emu::break_bytes(key));
            g.m.run_for(30 * ms);
            const bool now = (g.m.rd8(0x40, 0x17) & emu::kShiftInsert) != 0;
            toggles += now != insert;
            insert = now;
            EXPECT_EQ((g.m.rd8(0x40, 0x18) & emu::kHeldInsert) != 0, *p == 'm' && c.toggles > 0)
                << "Insert held, step " << (p - c.steps);
        }
        EXPECT_EQ(toggles, c.toggles);
        std::vector<std::uint16_t> words;
        while (auto k = g.m.bios_keyboard().take()) words.push_back(*k);
        EXPECT_EQ(words, c.words);
    }
}

TEST(BiosKeyboard, AHookAndTheBiosReadTheSameByteAtPort60h) {
    // A resident hook reads port 60h, then passes the interrupt to the BIOS.
    GuestRun g;
    Asm a(0x100);
    a.jmp("main");
    a.label("hook").push(AX).in_al(0x60).mov8(AH, 0).int_(0xF0).pop(AX);
    a.db({0x2E, 0xFF, 0x2E}).dw(0x0080);  // jmp far [cs:0080]
    a.label("main").set_vector(0x09, "hook", GuestRun::kSeg);
    a.sti().mov8(AH, 0x00).int_(0x16).int_(0xF0).int_(0xF1);
    g.start(a);
    emu::FarPtr old = g.m.vector(0x09);
    g.m.wr16(GuestRun::kSeg, 0x80, old.off);
    g.m.wr16(GuestRun::kSeg, 0x82, old.seg);
    g.m.run_for(1 * ms);
    press(g, "Alt+1");
    ASSERT_TRUE(g.run());
    // Alt make, 1 make, 1 break, Alt break: each byte seen by the hook;
    // the BIOS turned the same bytes into the key word.
    g.m.run_for(30 * ms);
    std::vector<std::uint16_t> seen, keys;
    for (const auto& r : g.reports) (r.ax < 0x100 ? seen : keys).push_back(r.ax);
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{0x38, 0x02, 0x82, 0xB8}));
    EXPECT_EQ(keys, std::vector<std::uint16_t>{0x7800});
}

TEST(BiosKeyboard, GreyKeysComeWithTheirE0hPrefix) {
    GuestRun g;
    Asm a(0x100);
    a.jmp("main");
    a.label("hook").push(AX).in_al(0x60).mov8(AH, 0).int_(0xF0).mov8(AL, 0x20).out_al(0x20).pop(AX).iret();
    a.label("main").set_vector(0x09, "hook", GuestRun::kSeg).sti().here_forever();
    g.start(a);
    g.m.run_for(1 * ms);
    press(g, "Up");
    std::vector<std::uint16_t> seen;
    for (const auto& r : g.reports) seen.push_back(r.ax);
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{0xE0, 0x48, 0xE0, 0xC8}));
}

TEST(BiosKeyboard, CtrlBreakCallsInt1BhAndLeavesAZeroKey) {
    GuestRun g;
    Asm a(0x100);
    a.jmp("main");
    a.label("brk").push(AX).mov(AX, 0x1B1B).int_(0xF0).pop(AX).iret();
    a.label("main").set_vector(0x1B, "brk", GuestRun::kSeg).sti().here_forever();
    g.start(a);
    g.m.run_for(1 * ms);
    press(g, "A");
    press(g, "Ctrl+Break");
    ASSERT_EQ(g.reports.size(), 1u);
    EXPECT_EQ(g.reports[0].ax, 0x1B1B);
    // The typed-ahead A was dropped; a 0000h key is left.
    auto& kb = g.m.bios_keyboard();
    EXPECT_EQ(kb.take(), std::optional<std::uint16_t>(0x0000));
    EXPECT_FALSE(kb.take());
    EXPECT_EQ(g.m.rd8(0x40, 0x71), 0x80);
}

TEST(BiosKeyboard, BufferHoldsFifteenKeysAndPeekingLeavesThem) {
    GuestRun g;
    Asm a(0x100);
    a.sti().here_forever();
    g.start(a);
    for (int i = 0; i < 17; ++i) press(g, "B");
    auto& kb = g.m.bios_keyboard();
    ASSERT_TRUE(kb.peek());
    int n = 0;
    while (kb.take()) ++n;
    EXPECT_EQ(n, 15);
    // INT 16h 05h stores a key word; 01h shows it without taking it.
    GuestRun h;
    Asm b(0x100);
    b.mov8(AH, 0x05).mov(CX, 0x2E63).int_(0x16).int_(0xF0);
    b.mov8(AH, 0x01).int_(0x16).pushf().pop(BX).int_(0xF0);
    b.mov8(AH, 0x00).int_(0x16).int_(0xF0);
    b.mov8(AH, 0x01).int_(0x16).pushf().pop(BX).int_(0xF0).int_(0xF1);
    h.start(b);
    ASSERT_TRUE(h.run());
    ASSERT_EQ(h.reports.size(), 4u);
    EXPECT_EQ(h.reports[0].al, 0);
    EXPECT_EQ(h.reports[1].ax, 0x2E63);
    EXPECT_FALSE(h.reports[1].bx & emu::kFlagZero);
    EXPECT_EQ(h.reports[2].ax, 0x2E63);
    EXPECT_TRUE(h.reports[3].bx & emu::kFlagZero);
}

TEST(BiosKeyboard, CtrlAltDelRestartsTheMachine) {
    GuestRun g;
    Asm a(0x100);
    a.sti().here_forever();
    g.start(a);
    g.m.run_for(1 * ms);
    const std::uint8_t marker = 0x55;
    g.m.write_linear(0x10FFF0, &marker, 1);  // above 1 MiB: nothing else uses it
    press(g, "Ctrl+Alt+Del");
    // The reset entry ran: memory cleared, the warm boot flag set.
    std::uint8_t after = 0xFF;
    g.m.read_linear(0x10FFF0, &after, 1);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(g.m.rd16(0x40, 0x72), 0x1234);
}

TEST(KeyboardController, APollingProgramWithTheLineMaskedGetsEveryByte) {
    GuestRun g;
    Asm a(0x100);
    a.in_al(0x21).db({0x0C, 0x02}).out_al(0x21).sti();  // mask IRQ 1
    a.mov(CX, 4).label("next").label("wait").in_al(0x64).test_al(0x01).jz("wait");
    a.in_al(0x60).mov8(AH, 0).int_(0xF0).loop("next").int_(0xF1);
    g.start(a);
    g.m.run_for(1 * ms);
    press(g, "Alt+X");
    ASSERT_TRUE(g.run());
    std::vector<std::uint16_t> seen;
    for (const auto& r : g.reports) seen.push_back(r.ax);
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{0x38, 0x2D, 0xAD, 0xB8}));
    EXPECT_FALSE(g.m.bios_keyboard().peek()) << "the BIOS never saw them";
}

// How the program stands towards interrupt line 1 while it reads port 60h.
enum class LineState { Disabled, Masked, InService };

struct ReadCase {
    const char* what;
    LineState line;
    std::uint16_t spins;  // between the first and the second read, a block each
    std::uint8_t second;  // what the second read gives
};

class ControllerReads : public ::testing::TestWithParam<ReadCase> {};

// Three keys; the program reads port 60h, spins, reads it again, then waits
// at port 64h for the next byte and reads that. It never lets interrupt
// line 1 through, so only the controller's own buffer and the line's time
// decide what each read gives.
TEST_P(ControllerReads, TheNextByteComesAByteTimeAfterARead) {
    const ReadCase& rc = GetParam();
    GuestRun g;
    std::vector<emu::Time> read_at;
    g.m.set_service(0xF2, [&](emu::ServiceCall&) {
        read_at.push_back(g.m.now());
        return emu::Step::done();
    });
    Asm a(0x100);
    auto read = [&](Asm& a) { a.in_al(0x60).int_(0xF2).mov8(AH, 0).int_(0xF0); };
    auto reads = [&](Asm& a) {
        a.label("full").in_al(0x64).test_al(0x01).jz("full");
        // 5 ms before the first read: the byte waits in the buffer meanwhile.
        a.mov(CX, 20000).label("late").loop("late");
        read(a);
        a.mov(CX, rc.spins).label("spin").loop("spin");
        read(a);
        a.label("next").in_al(0x64).test_al(0x01).jz("next");
        read(a);
        a.int_(0xF1);
    };
    switch (rc.line) {
    case LineState::Disabled:
        a.cli();
        reads(a);
        break;
    case LineState::Masked:
        a.in_al(0x21).db({0x0C, 0x02}).out_al(0x21).sti();
        reads(a);
        break;
    case LineState::InService:
        // Inside its own INT 09h handler, which sends no end of interrupt.
        a.jmp("main").label("handler");
        reads(a);
        a.label("main").set_vector(0x09, "handler", GuestRun::kSeg).sti().here_forever();
        break;
    }
    g.start(a);
    g.m.run_for(1 * ms);
    g.m.keyboard().send({0x1E, 0x30, 0x2E});
    ASSERT_TRUE(g.run(200 * ms)) << rc.what;
    std::vector<std::uint16_t> seen;
    for (const auto& r : g.reports) seen.push_back(r.ax);
    const std::uint16_t third = rc.second == 0x1E ? 0x30 : 0x2E;
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{0x1E, rc.second, third})) << rc.what;
    ASSERT_EQ(read_at.size(), 3u);
    // The byte after the last new one came a byte time after that was read,
    // as soon as the line had carried it.
    const emu::Time last_new = rc.second == 0x1E ? read_at[0] : read_at[1];
    EXPECT_GE(read_at[2] - last_new, emu::KeyboardController::kByteTime) << rc.what;
    EXPECT_LT(read_at[2] - last_new, emu::KeyboardController::kByteTime + 5 * emu::kMicrosecond) << rc.what;
    if (rc.line == LineState::InService) {
        EXPECT_EQ(g.m.component<emu::Pic>().in_service(0) & 0x02, 0x02) << rc.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ControllerReads,
    ::testing::Values(
        ReadCase{"interrupts disabled, read again after 0.75 ms", LineState::Disabled, 3000, 0x1E},
        ReadCase{"interrupts disabled, read again after 1.25 ms", LineState::Disabled, 5000, 0x30},
        ReadCase{"line masked, read again after 0.75 ms", LineState::Masked, 3000, 0x1E},
        ReadCase{"line masked, read again after 1.25 ms", LineState::Masked, 5000, 0x30},
        ReadCase{"in service, read again after 0.75 ms", LineState::InService, 3000, 0x1E},
        ReadCase{"in service, read again after 1.25 ms", LineState::InService, 5000, 0x30}));

TEST(BiosKeyboard, AKeyPendingAtSTIThenHLTWakesTheHLT) {
    // STI holds interrupts for one instruction, so a request pending at
    // STI; HLT ends the HLT instead of coming in before it. Wherever the
    // machine's slices happen to end, the key must come in at once and not
    // at the next timer tick.
    for (std::uint16_t spins = 8; spins <= 48; ++spins) {
        GuestRun g;
        Asm a(0x100);
        a.cli().mov(CX, spins).label("spin").loop("spin").sti().hlt().int_(0xF0).int_(0xF1);
        g.start(a);
        g.m.run_for(500);  // two blocks: interrupts are off now
        g.m.keyboard().send(0x1E);
        ASSERT_TRUE(g.run(200 * ms));
        EXPECT_LT(g.m.now(), 5 * ms) << spins << " turns before STI";
        EXPECT_EQ(g.m.bios_keyboard().peek(), std::optional<std::uint16_t>(0x1E61));
    }
}

// A program that polls INT 16h 01h until a key waits, counting its polls in
// DI; with `port` it also reads port 61h every turn.
Asm polling_program(bool port) {
    Asm a(0x100);
    a.sti().mov(DI, 0).label("poll");
    if (port) a.in_al(0x61);
    a.inc(DI).mov8(AH, 0x01).int_(0x16).jz("poll").int_(0xF0).int_(0xF1);
    return a;
}

struct PollRun {
    std::uint16_t polls;  // before the key came
    emu::Time answered;   // virtual time from the key to the report
    std::uint16_t key;
};

PollRun poll_then_key(bool port) {
    GuestRun g;
    g.start(polling_program(port));
    g.m.run_for(100 * ms);
    emu::Regs r = g.m.regs();
    emu::Time sent = g.m.now();
    g.m.keyboard().send(emu::combo_bytes(*emu::parse_combo("A")));
    EXPECT_TRUE(g.run(200 * ms));
    if (g.reports.empty()) return {r.di, 0, 0};
    return {r.di, g.m.now() - sent, g.reports[0].ax};
}

TEST(BiosKeyboard, APollOfAnEmptyKeyboardSkipsToTheNextEventAndTheKeyComesAtOnce) {
    // Polling and nothing else: 100 ms of virtual time take a few polls a
    // timer tick, not tens of thousands.
    PollRun idle = poll_then_key(false);
    EXPECT_LT(idle.polls, 100);
    EXPECT_LT(idle.answered, 5 * ms);
    EXPECT_EQ(idle.key, 0x1E61);
    // Every run with the same steps goes the same way.
    PollRun again = poll_then_key(false);
    EXPECT_EQ(again.polls, idle.polls);
    EXPECT_EQ(again.answered, idle.answered);
    // A program that reads a port between its polls is doing something:
    // it polls through every moment.
    PollRun busy = poll_then_key(true);
    EXPECT_GT(busy.polls, 10000);
    EXPECT_LT(busy.answered, 5 * ms);
    EXPECT_EQ(busy.key, 0x1E61);
}

// What a program does between two polls of INT 16h AH=01h.
struct Between {
    const char* what;
    std::vector<std::uint8_t> code;
    bool waiting;  // nothing but looks at its input: time may skip
};

// The program polls `rounds` times with `between` in each round and reports
// how many timer ticks it saw pass (INT 1Ah AH=00h before and after).
Asm rounds_program(std::uint16_t rounds, const std::vector<std::uint8_t>& between) {
    Asm a(0x100);
    a.sti().mov8(AH, 0x00).int_(0x1A).mov_r16(BP, DX).mov(SI, rounds);
    a.label("round");
    for (std::uint8_t b : between) a.db({b});
    a.mov8(AH, 0x01).int_(0x16).dec(SI).jnz("round");
    a.mov8(AH, 0x00).int_(0x1A).db({0x29, 0xEA});  // SUB DX,BP
    return a.int_(0xF0).int_(0xF1);
}

std::uint16_t ticks_seen(const Between& b, bool skip) {
    emu::MachineOptions o;
    o.skip_idle_polling = skip;
    GuestRun g(o);
    g.start(rounds_program(2000, b.code));
    EXPECT_TRUE(g.run(600 * emu::kSecond)) << b.what;
    return g.reports.empty() ? 0 : g.reports[0].dx;
}

TEST(BiosKeyboard, TimeSkipsOnlyWhileAProgramDoesNothingButLookAtItsInput) {
    const std::vector<Between> cases = {
        {"nothing", {}, true},
        // MOV CX,300; ADD AX,CX; LOOP $-2: 600 instructions of work.
        {"600 instructions of work", {0xB9, 0x2C, 0x01, 0x01, 0xC8, 0xE2, 0xFC}, false},
        // MOV AX,3; INT 33h; MOV AH,0; INT 1Ah (CX:DX clobbered, BP kept).
        {"a look at the mouse and the clock", {0xB8, 0x03, 0x00, 0xCD, 0x33, 0xB4, 0x00, 0xCD, 0x1A}, true},
        // MOV AX,0E2Eh; INT 10h: a dot on the screen.
        {"a dot printed", {0xB8, 0x2E, 0x0E, 0xCD, 0x10}, false},
    };
    for (const Between& b : cases) {
        // The reference: the same program polling through every moment.
        std::uint16_t real = ticks_seen(b, false);
        std::uint16_t seen = ticks_seen(b, true);
        if (b.waiting)
            EXPECT_GT(seen, real + 100) << b.what << ": waiting, time moves on to the next tick";
        else
            EXPECT_EQ(seen, real) << b.what << ": time passes at the rate the program runs";
    }
}

// INT 16h 01h, 11h and 02h through an INT instruction are answered without
// running the BIOS's code; a far call of the vector runs that code. Both give
// the caller the same registers and flags and take the same virtual time.
struct QuickCase {
    const char* what;
    std::uint8_t fn;
    std::optional<std::uint16_t> key;  // in the buffer
    bool interrupts;                   // the caller's IF
};

struct Answer {
    std::uint16_t ax;
    bool zero;
    emu::Time took;
    std::uint64_t in_rom;  // instructions run in the ROM
};

// [0] through INT 16h, [1] through PUSHF; CALL FAR [0000:0058h].
std::vector<Answer> answers(const QuickCase& q) {
    emu::MachineOptions o;
    o.skip_idle_polling = false;
    GuestRun g(o);
    std::vector<emu::Time> at;
    std::vector<std::uint64_t> rom;
    g.m.set_service(0xF2, [&](emu::ServiceCall&) {
        at.push_back(g.m.now());
        rom.push_back(g.m.instructions_counted());
        return emu::Step::done();
    });
    g.m.count_instructions(emu::linear(emu::kRomSegment, 0), 0x100000);
    Asm a(0x100);
    a.mov(AX, 0).mov_sreg(ES, AX);
    a.db({std::uint8_t(q.interrupts ? 0xFB : 0xFA)});
    a.int_(0xF2).mov(AX, 0x5A5A).mov8(AH, q.fn).int_(0x16).int_(0xF0).int_(0xF2);
    a.mov(AX, 0x5A5A).mov8(AH, q.fn).pushf().db({0x26, 0xFF, 0x1E, 0x58, 0x00}).int_(0xF0).int_(0xF2);
    a.sti().int_(0xF1);
    g.start(a);
    if (q.key) g.m.bios_keyboard().store(*q.key);
    EXPECT_TRUE(g.run()) << q.what;
    std::vector<Answer> out;
    for (std::size_t i = 0; i < g.reports.size() && i + 1 < at.size(); ++i)
        out.push_back({g.reports[i].ax, g.reports[i].zero(), at[i + 1] - at[i], rom[i + 1] - rom[i]});
    return out;
}

TEST(BiosKeyboard, AnINTPollAnswersAsTheBiosCodeDoes) {
    const std::vector<QuickCase> cases = {
        {"01h, empty", 0x01, std::nullopt, true},
        {"01h, empty, interrupts disabled", 0x01, std::nullopt, false},
        {"01h, a", 0x01, 0x1E61, true},
        {"01h, grey Enter", 0x01, 0xE00D, true},
        {"01h, grey /", 0x01, 0xE02F, true},
        {"01h, grey Up", 0x01, 0x48E0, true},
        {"01h, Alt+1", 0x01, 0x7800, false},
        {"11h, empty", 0x11, std::nullopt, true},
        {"11h, empty, interrupts disabled", 0x11, std::nullopt, false},
        {"11h, grey Up", 0x11, 0x48E0, true},
        {"02h", 0x02, std::nullopt, true},
    };
    for (const QuickCase& q : cases) {
        std::vector<Answer> a = answers(q);
        ASSERT_EQ(a.size(), 2u) << q.what;
        EXPECT_EQ(a[0].ax, a[1].ax) << q.what;
        EXPECT_EQ(a[0].zero, a[1].zero) << q.what;
        EXPECT_EQ(a[0].zero, q.fn != 0x02 && !q.key) << q.what;
        EXPECT_EQ(a[0].took, a[1].took) << q.what;
        EXPECT_LT(a[0].in_rom, a[1].in_rom) << q.what << ": the INT ran no BIOS code";
    }
}

TEST(BiosKeyboard, AProgramHookingINT16hSeesEveryPoll) {
    // The hook counts in DI and goes on to the BIOS.
    GuestRun g;
    const emu::FarPtr bios = g.m.vector(0x16);
    Asm a(0x100);
    a.jmp("start").label("hook").inc(DI).jmp_far(bios.seg, bios.off);
    a.label("start").set_vector(0x16, "hook", GuestRun::kSeg).mov(DI, 0).mov(SI, 10);
    a.label("poll").mov8(AH, 0x01).int_(0x16).mov8(AH, 0x02).int_(0x16).dec(SI).jnz("poll");
    a.int_(0xF0).int_(0xF1);
    g.start(a);
    ASSERT_TRUE(g.run(2 * emu::kSecond));
    ASSERT_EQ(g.reports.size(), 1u);
    EXPECT_EQ(g.reports[0].di, 20);
}
