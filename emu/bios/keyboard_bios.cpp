#include "emu/bios/keyboard_bios.h"

#include <cctype>

#include "emu/bios/bios.h"
#include "emu/service_fiber.h"

namespace emu {

namespace {

// Key words of the US layout for the keys that are not shift keys:
// normal, with Shift, with Ctrl, with Alt (0: no key word).
struct KeyWords {
    std::uint16_t normal, shift, ctrl, alt;
};

constexpr char kPlain[] =
    "\0\x1b"
    "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./";
constexpr char kShifted[] =
    "\0\x1b"
    "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?";

std::uint16_t w(std::uint8_t scan, std::uint8_t ch) { return std::uint16_t((scan << 8) | ch); }

KeyWords main_key(std::uint8_t s) {
    KeyWords k{0, 0, 0, 0};
    if (s >= 0x3B && s <= 0x44) {  // F1-F10
        int i = s - 0x3B;
        return {w(s, 0), w(std::uint8_t(0x54 + i), 0), w(std::uint8_t(0x5E + i), 0),
                w(std::uint8_t(0x68 + i), 0)};
    }
    if (s == 0x57) return {0x8500, 0x8700, 0x8900, 0x8B00};
    if (s == 0x58) return {0x8600, 0x8800, 0x8A00, 0x8C00};
    switch (s) {
    case 0x01:
        return {0x011B, 0x011B, 0x011B, 0x0100};
    case 0x0E:
        return {0x0E08, 0x0E08, 0x0E7F, 0x0E00};
    case 0x0F:
        return {0x0F09, 0x0F00, 0x9400, 0xA500};
    case 0x1C:
        return {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00};
    case 0x39:
        return {0x3920, 0x3920, 0x3920, 0x3920};
    case 0x37:
        return {0x372A, 0x372A, 0x9600, 0x3700};
    case 0x4A:
        return {0x4A2D, 0x4A2D, 0x8E00, 0x4A00};
    case 0x4E:
        return {0x4E2B, 0x4E2B, 0x9000, 0x4E00};
    default:
        break;
    }
    if (s >= 0x47 && s <= 0x53) {  // keypad, NumLock off
        static constexpr std::uint16_t kNorm[] = {0x4700, 0x4800, 0x4900, 0,      0x4B00, 0x4C00, 0x4D00,
                                                  0,      0x4F00, 0x5000, 0x5100, 0x5200, 0x5300};
        static constexpr std::uint16_t kCtrl[] = {0x7700, 0x8D00, 0x8400, 0,      0x7300, 0x8F00, 0x7400,
                                                  0,      0x7500, 0x9100, 0x7600, 0x9200, 0x9300};
        static constexpr char kDigit[] = "789-456+1230.";
        int i = s - 0x47;
        return {kNorm[i], w(s, std::uint8_t(kDigit[i])), kCtrl[i], 0};
    }
    if (s < sizeof kPlain - 1 && kPlain[s]) {
        char c = kPlain[s];
        k.normal = w(s, std::uint8_t(c));
        k.shift = w(s, std::uint8_t(kShifted[s]));
        if (c >= 'a' && c <= 'z') {
            k.ctrl = w(s, std::uint8_t(c - 'a' + 1));
            k.alt = w(s, 0);
        } else if (s >= 0x02 && s <= 0x0D) {
            // Alt with the top row: character 00h, scan codes 78h-83h.
            k.alt = w(std::uint8_t(0x78 + (s - 0x02)), 0);
            if (s == 0x03) k.ctrl = 0x0300;
            if (s == 0x07) k.ctrl = 0x071E;
            if (s == 0x0C) k.ctrl = 0x0C1F;
        } else {
            if (s == 0x1A) k.ctrl = 0x1A1B;
            if (s == 0x1B) k.ctrl = 0x1B1D;
            if (s == 0x2B) k.ctrl = 0x2B1C;
            k.alt = w(s, 0);
        }
    }
    return k;
}

// The grey keys (after E0h).
KeyWords grey_key(std::uint8_t s) {
    switch (s) {
    case 0x47:
        return {0x47E0, 0x47E0, 0x77E0, 0x9700};
    case 0x48:
        return {0x48E0, 0x48E0, 0x8DE0, 0x9800};
    case 0x49:
        return {0x49E0, 0x49E0, 0x84E0, 0x9900};
    case 0x4B:
        return {0x4BE0, 0x4BE0, 0x73E0, 0x9B00};
    case 0x4D:
        return {0x4DE0, 0x4DE0, 0x74E0, 0x9D00};
    case 0x4F:
        return {0x4FE0, 0x4FE0, 0x75E0, 0x9F00};
    case 0x50:
        return {0x50E0, 0x50E0, 0x91E0, 0xA000};
    case 0x51:
        return {0x51E0, 0x51E0, 0x76E0, 0xA100};
    case 0x52:
        return {0x52E0, 0x52E0, 0x92E0, 0xA200};
    case 0x53:
        return {0x53E0, 0x53E0, 0x93E0, 0xA300};
    case 0x1C:
        return {0xE00D, 0xE00D, 0xE00A, 0xA600};
    case 0x35:
        return {0xE02F, 0xE02F, 0x9500, 0xA400};
    default:
        return {0, 0, 0, 0};
    }
}

}  // namespace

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
        std::uint8_t code = m_.ports().in8(0x60);
        bool is_break = process_scan_code(code);
        if (reboot_) {
            reboot_ = false;
            m_.wr16(bda::kSeg, bda::kResetFlag, 0x1234);
            m_.rom().set_slot({reset, kRomSegment});
            return;
        }
        m_.rom().set_slot({is_break ? brk : eoi, kRomSegment});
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
    reboot_ = false;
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

bool KeyboardBios::process_scan_code(std::uint8_t code) {
    if (code == 0xE0) {
        e0_ = true;
        return false;
    }
    const bool grey = e0_;
    e0_ = false;
    const bool release = (code & 0x80) != 0;
    const std::uint8_t s = code & 0x7F;
    std::uint8_t f1 = m_.rd8(bda::kSeg, bda::kShift);
    std::uint8_t f2 = m_.rd8(bda::kSeg, bda::kShift2);
    std::uint8_t f3 = m_.rd8(bda::kSeg, bda::kKbdFlags3);
    auto save = [&] {
        // Ctrl and Alt are down when either of the pair is.
        f1 = std::uint8_t(f1 & ~(kShiftCtrl | kShiftAlt));
        if ((f2 & 0x01) || (f3 & 0x04)) f1 |= kShiftCtrl;
        if ((f2 & 0x02) || (f3 & 0x08)) f1 |= kShiftAlt;
        m_.wr8(bda::kSeg, bda::kShift, f1);
        m_.wr8(bda::kSeg, bda::kShift2, f2);
        m_.wr8(bda::kSeg, bda::kKbdFlags3, f3);
    };
    // Shift keys.
    if (grey && (s == 0x2A || s == 0x36)) return false;  // the keyboard's own fake shifts
    switch (s) {
    case 0x2A:
        f1 = release ? std::uint8_t(f1 & ~kShiftLeft) : std::uint8_t(f1 | kShiftLeft);
        save();
        return false;
    case 0x36:
        f1 = release ? std::uint8_t(f1 & ~kShiftRight) : std::uint8_t(f1 | kShiftRight);
        save();
        return false;
    case 0x1D:
        if (grey)
            f3 = release ? std::uint8_t(f3 & ~0x04) : std::uint8_t(f3 | 0x04);
        else
            f2 = release ? std::uint8_t(f2 & ~0x01) : std::uint8_t(f2 | 0x01);
        save();
        return false;
    case 0x38:
        if (grey)
            f3 = release ? std::uint8_t(f3 & ~0x08) : std::uint8_t(f3 | 0x08);
        else
            f2 = release ? std::uint8_t(f2 & ~0x02) : std::uint8_t(f2 | 0x02);
        save();
        return false;
    case 0x3A:
    case 0x45:
        if (grey) break;
        {
            std::uint8_t toggle = s == 0x3A ? kShiftCaps : kShiftNum;
            std::uint8_t held = s == 0x3A ? 0x40 : 0x20;
            if (release)
                f2 = std::uint8_t(f2 & ~held);
            else if (!(f2 & held)) {
                f2 |= held;
                f1 ^= toggle;
            }
            save();
            return false;
        }
    case 0x46:
        if (grey || (f1 & kShiftCtrl)) {
            if (release) return false;
            if (f1 & kShiftCtrl) {
                // Ctrl-Break: empty the buffer, leave a 0000h key, flag it.
                m_.wr16(bda::kSeg, bda::kKbdHead, m_.rd16(bda::kSeg, bda::kKbdStart));
                m_.wr16(bda::kSeg, bda::kKbdTail, m_.rd16(bda::kSeg, bda::kKbdStart));
                store(0x0000);
                m_.wr8(bda::kSeg, bda::kBreakFlag, 0x80);
                return true;
            }
            return false;
        }
        if (release)
            f2 = std::uint8_t(f2 & ~0x10);
        else if (!(f2 & 0x10)) {
            f2 |= 0x10;
            f1 ^= kShiftScroll;
        }
        save();
        return false;
    default:
        break;
    }
    if (release) {
        if (s == 0x52 && !grey) {
            f2 = std::uint8_t(f2 & ~0x80);
            save();
        }
        return false;
    }
    const bool shift = (f1 & (kShiftLeft | kShiftRight)) != 0;
    const bool ctrl = (f1 & kShiftCtrl) != 0;
    const bool alt = (f1 & kShiftAlt) != 0;
    if (ctrl && alt && s == 0x53) {
        reboot_ = true;
        return false;
    }
    if (s == 0x52 && !shift && !ctrl && !alt) f1 ^= kShiftInsert;
    save();
    KeyWords k = grey ? grey_key(s) : main_key(s);
    std::uint16_t word;
    if (alt)
        word = k.alt;
    else if (ctrl)
        word = k.ctrl;
    else {
        bool use_shift = shift;
        std::uint8_t ch = std::uint8_t(k.normal);
        if (!grey && (f1 & kShiftCaps) && ch >= 'a' && ch <= 'z') use_shift = !use_shift;
        if (!grey && s >= 0x47 && s <= 0x53 && (f1 & kShiftNum)) use_shift = !use_shift;
        word = use_shift ? k.shift : k.normal;
    }
    if (word) store(word);
    return false;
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
        r.ah = std::uint8_t((f2 & 0x03) | ((f3 & 0x0C)) | (f2 & 0x70));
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
