#include "emu/bios/keyboard_bios.h"

#include <cctype>
#include <utility>

#include "emu/bios/bios.h"
#include "emu/bios/keyboard_layout.h"
#include "emu/service_fiber.h"

namespace emu {

std::uint16_t compatible_key(std::uint16_t key) {
    std::uint8_t ch = std::uint8_t(key), scan = std::uint8_t(key >> 8);
    if (scan == 0xE0) return ch == 0x2F ? 0x352F : std::uint16_t(0x1C00 | ch);
    if (ch == 0xE0 && scan != 0) return std::uint16_t(scan << 8);
    return key;
}

KeyboardBios::KeyboardBios(Machine& m) : m_(m) {
    Rom& rom = m.rom();
    // INT 09h (emu/rom.S): the host reads and translates the scan code;
    // Ctrl-Break goes on to INT 1Bh, Ctrl-Alt-Del to the reset entry; then
    // end of interrupt.
    const std::uint16_t entry = rom.label("kbd_int09");
    const std::uint16_t brk = rom.label("kbd_int09_break"), eoi = rom.label("kbd_int09_eoi");
    const std::uint16_t reset = rom.label("rom_reset");
    rom.on_execute(entry, [this, brk, eoi, reset] {
        const ScanResult r = process_scan_code(m_.ports().in8(0x60));
        if (r == ScanResult::Restart) {
            m_.wr16(bda::kSeg, bda::kResetFlag, 0x1234);
            m_.rom().set_slot({reset, kRomSegment});
            return;
        }
        m_.rom().set_slot({r == ScanResult::CtrlBreak ? brk : eoi, kRomSegment});
    });
    int09_ = FarPtr{entry, kRomSegment};
    m.set_service(0x16, [this](ServiceCall& c) { return int16(c); });
    // A key waiting, the shift state.
    m.set_input_reads(
        0x16, [](const Regs& r) { return r.ah == 0x01 || r.ah == 0x11 || r.ah == 0x02 || r.ah == 0x12; });
    // What a program polls in a loop (01h, 11h, 02h) is answered by the
    // ROM's x86 code (kbd_int16), which leaves the other calls to the host
    // service.
    m.set_service_front(0x16, rom.label("kbd_int16"));
    m.set_idle_poll(rom.label("kbd_int16_empty"), rom.label("kbd_int16_window"));
    m.set_quick_answer(0x16, &KeyboardBios::quick_int16);
}

// The same three calls through an INT instruction, answered in the CPU's
// interrupt hook as kbd_int16 in emu/rom.S answers them, with the blocks each of
// its paths takes. Declined where that code would let an interrupt in.
Machine::QuickAnswer KeyboardBios::quick_int16(Machine& m, std::uint16_t& ax, std::uint16_t& flags) {
    const std::uint8_t ah = std::uint8_t(ax >> 8);
    KeyboardBios& kb = m.bios_keyboard();
    if (ah == 0x02) {
        ax = std::uint16_t((ax & 0xFF00) | kb.shift_state());
        return {true, 4, false};
    }
    if (ah != 0x01 && ah != 0x11) return {};
    std::optional<std::uint16_t> key = kb.peek();
    if (!key) {
        if (m.interrupts().pending_vector() >= 0) return {};
        flags |= kFlagZero;
        return {true, std::uint16_t(ah == 0x01 ? 6 : 7), true};
    }
    flags &= std::uint16_t(~kFlagZero);
    if (ah == 0x11) {
        ax = *key;
        return {true, 5, false};
    }
    ax = compatible_key(*key);
    // A grey key's word takes one block more: E0h/2Fh, or xxE0h.
    const std::uint8_t scan = std::uint8_t(*key >> 8), ch = std::uint8_t(*key);
    const bool longer = scan == 0xE0 ? ch == 0x2F : ch == 0xE0;
    return {true, std::uint16_t(longer ? 6 : 5), false};
}

void KeyboardBios::reset() {
    e0_ = false;
    m_.set_vector(0x09, int09_);
}

std::uint8_t KeyboardBios::shift_state() const { return m_.rd8(bda::kSeg, bda::kShift); }

std::optional<std::uint16_t> KeyboardBios::peek() const {
    std::uint16_t head = m_.rd16(bda::kSeg, bda::kKbdHead), tail = m_.rd16(bda::kSeg, bda::kKbdTail);
    if (head == tail) return std::nullopt;
    return m_.rd16(bda::kSeg, head);
}

std::optional<std::uint16_t> KeyboardBios::take() {
    std::uint16_t head = m_.rd16(bda::kSeg, bda::kKbdHead), tail = m_.rd16(bda::kSeg, bda::kKbdTail);
    if (head == tail) return std::nullopt;
    std::uint16_t key = m_.rd16(bda::kSeg, head);
    head = std::uint16_t(head + 2);
    if (head >= m_.rd16(bda::kSeg, bda::kKbdEnd)) head = m_.rd16(bda::kSeg, bda::kKbdStart);
    m_.wr16(bda::kSeg, bda::kKbdHead, head);
    return key;
}

bool KeyboardBios::store(std::uint16_t key) {
    std::uint16_t head = m_.rd16(bda::kSeg, bda::kKbdHead), tail = m_.rd16(bda::kSeg, bda::kKbdTail);
    std::uint16_t next = std::uint16_t(tail + 2);
    if (next >= m_.rd16(bda::kSeg, bda::kKbdEnd)) next = m_.rd16(bda::kSeg, bda::kKbdStart);
    if (next == head) return false;  // full: the key is lost
    m_.wr16(bda::kSeg, tail, key);
    m_.wr16(bda::kSeg, bda::kKbdTail, next);
    return true;
}

KeyboardBios::Flags KeyboardBios::flags() const {
    return {m_.rd8(bda::kSeg, bda::kShift), m_.rd8(bda::kSeg, bda::kShift2),
            m_.rd8(bda::kSeg, bda::kKbdFlags3)};
}

void KeyboardBios::set_flags(Flags f) {
    f.shift = std::uint8_t(f.shift & ~(kShiftCtrl | kShiftAlt));
    if ((f.held & kHeldLeftCtrl) || (f.ext & kExtRightCtrl)) f.shift |= kShiftCtrl;
    if ((f.held & kHeldLeftAlt) || (f.ext & kExtRightAlt)) f.shift |= kShiftAlt;
    m_.wr8(bda::kSeg, bda::kShift, f.shift);
    m_.wr8(bda::kSeg, bda::kShift2, f.held);
    m_.wr8(bda::kSeg, bda::kKbdFlags3, f.ext);
}

ScanResult KeyboardBios::process_scan_code(std::uint8_t code) {
    if (code == scan::kPrefix) {
        e0_ = true;
        return ScanResult::Done;
    }
    const bool grey = std::exchange(e0_, false);
    const bool release = (code & scan::kRelease) != 0;
    const std::uint8_t s = code & std::uint8_t(~scan::kRelease);
    // The keyboard's own Shift codes around a grey key mean nothing here.
    if (grey && (s == scan::kLeftShift || s == scan::kRightShift)) return ScanResult::Done;
    Flags f = flags();
    const bool ctrl = (f.shift & kShiftCtrl) != 0;
    if (s == scan::kScrollLock && (grey || ctrl)) {
        if (release || !ctrl) return ScanResult::Done;
        ctrl_break();
        return ScanResult::CtrlBreak;
    }
    if (shift_or_lock_key(f, s, grey, release)) {
        set_flags(f);
        return ScanResult::Done;
    }
    if (!release) return key_pressed(f, s, grey);
    if (s == scan::kIns) {
        f.held = std::uint8_t(f.held & ~kHeldInsert);
        set_flags(f);
    }
    return ScanResult::Done;
}

// A shift key sets its bit while down; a lock key toggles its state on its
// first make code. False for every other key.
bool KeyboardBios::shift_or_lock_key(Flags& f, std::uint8_t s, bool grey, bool release) {
    auto hold = [release](std::uint8_t& byte, std::uint8_t bit) {
        byte = release ? std::uint8_t(byte & ~bit) : std::uint8_t(byte | bit);
    };
    auto lock = [&](std::uint8_t held, std::uint8_t state) {
        if (release)
            f.held = std::uint8_t(f.held & ~held);
        else if (!(f.held & held)) {
            f.held |= held;
            f.shift ^= state;
        }
    };
    switch (s) {
    case scan::kLeftShift:
        hold(f.shift, kShiftLeft);
        return true;
    case scan::kRightShift:
        hold(f.shift, kShiftRight);
        return true;
    case scan::kCtrl:
        grey ? hold(f.ext, kExtRightCtrl) : hold(f.held, kHeldLeftCtrl);
        return true;
    case scan::kAlt:
        grey ? hold(f.ext, kExtRightAlt) : hold(f.held, kHeldLeftAlt);
        return true;
    case scan::kCapsLock:
        if (!grey) lock(kHeldCaps, kShiftCaps);
        return !grey;
    case scan::kNumLock:
        if (!grey) lock(kHeldNum, kShiftNum);
        return !grey;
    case scan::kScrollLock:
        lock(kHeldScroll, kShiftScroll);
        return true;
    default:
        return false;
    }
}

// The key word of a key pressed, by the shift state as it was, into the
// buffer; Ctrl-Alt-Del restarts instead.
ScanResult KeyboardBios::key_pressed(Flags f, std::uint8_t s, bool grey) {
    const std::uint8_t state = f.shift;
    const bool shift = (state & (kShiftLeft | kShiftRight)) != 0;
    const bool ctrl = (state & kShiftCtrl) != 0;
    const bool alt = (state & kShiftAlt) != 0;
    if (ctrl && alt && s == scan::kDel) return ScanResult::Restart;
    // Insert (on the keypad, when Num Lock and Shift do not make it a 0)
    // toggles on its first make code; the keyboard's repeats of it, until
    // the break code, change nothing and store nothing.
    const bool num = (state & kShiftNum) != 0;
    if (s == scan::kIns && !ctrl && !alt && (grey ? !shift : shift == num)) {
        if (f.held & kHeldInsert) return ScanResult::Done;
        f.held |= kHeldInsert;
        f.shift ^= kShiftInsert;
    }
    set_flags(f);
    const KeyLayout* k = key_layout(s, grey);
    if (!k) return ScanResult::Done;
    const bool locked = (k->lock == KeyLock::Caps && (state & kShiftCaps)) ||
                        (k->lock == KeyLock::Num && (state & kShiftNum));
    const std::uint16_t word = alt ? k->alt : ctrl ? k->ctrl : shift != locked ? k->shift : k->normal;
    if (word) store(word);
    return ScanResult::Done;
}

// Ctrl-Break: the buffer emptied but for a 0000h key, and the break flag set.
void KeyboardBios::ctrl_break() {
    m_.wr16(bda::kSeg, bda::kKbdHead, m_.rd16(bda::kSeg, bda::kKbdStart));
    m_.wr16(bda::kSeg, bda::kKbdTail, m_.rd16(bda::kSeg, bda::kKbdStart));
    store(0x0000);
    m_.wr8(bda::kSeg, bda::kBreakFlag, 0x80);
}

namespace {

// 00h, 10h: the next key, idling with interrupts enabled until one comes.
void read_key(FiberCall& c) {
    const std::uint8_t fn = c.regs().ah;
    KeyboardBios& kb = c.machine().bios_keyboard();
    std::optional<std::uint16_t> k;
    while (!(k = kb.take())) c.idle();
    c.regs().ax = fn == 0x00 ? compatible_key(*k) : *k;
}

// 01h, 11h: whether a key is waiting, and which.
void look_for_key(ServiceCall& c) {
    const std::uint8_t fn = c.regs().ah;
    auto k = c.machine().bios_keyboard().peek();
    c.set_zero(!k);
    if (k) c.regs().ax = fn == 0x01 ? compatible_key(*k) : *k;
}

}  // namespace

Step KeyboardBios::int16(ServiceCall& c) {
    static const ServiceHandler read = fibered(read_key);
    // The BIOS enables interrupts while it looks, so a key (or a tick) held
    // back only by the caller's IF comes in first: a caller polling with
    // interrupts disabled still gets its keys.
    static const ServiceHandler look_after_interrupt = fibered([](FiberCall& c) {
        c.idle();
        look_for_key(c.service());
    });
    Regs& r = c.regs();
    switch (r.ah) {
    case 0x00:
    case 0x10:
        return read(c);
    case 0x01:
    case 0x11:
        if (!peek() && c.machine().interrupts().pending_vector() >= 0) return look_after_interrupt(c);
        look_for_key(c);
        return Step::done();
    case 0x02:
        r.al = shift_state();
        return Step::done();
    case 0x12: {
        r.al = shift_state();
        std::uint8_t f2 = m_.rd8(bda::kSeg, bda::kShift2), f3 = m_.rd8(bda::kSeg, bda::kKbdFlags3);
        // Left Ctrl and Alt, right Ctrl and Alt, the lock keys held.
        r.ah = std::uint8_t((f2 & (kHeldLeftCtrl | kHeldLeftAlt)) | (f3 & (kExtRightCtrl | kExtRightAlt)) |
                            (f2 & (kHeldScroll | kHeldNum | kHeldCaps)));
        return Step::done();
    }
    case 0x05:
        r.al = store(r.cx) ? 0 : 1;
        return Step::done();
    default:
        return Step::done();
    }
}

}  // namespace emu
