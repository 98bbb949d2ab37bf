// The console: input through the keyboard BIOS (INT 16h), waiting with the
// idle call (INT 28h) as DOS does, and output through the video BIOS
// (INT 10h) into the machine's transcript as well.
#include <algorithm>
#include <cstring>

#include "emu/dos/dos.h"

namespace emu::dos {

namespace {
constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kReturn = 0x0D;
constexpr std::uint8_t kEscape = 0x1B;
}  // namespace

void Dos::con_out(DosCall& c, std::uint8_t ch) {
    if (ch == kTab) {
        do {
            con_out(c, ' ');
        } while (con_column_ % 8 != 0);
        return;
    }
    transcript_.push_back(char(ch));
    // Dropped in halves, so each byte is moved once on average.
    const std::size_t keep = std::max<std::size_t>(m_.options().dos.transcript_bytes, 1);
    if (transcript_.size() >= 2 * keep) transcript_.erase(0, transcript_.size() - keep);
    Regs r = c.regs();
    r.ah = 0x0E;
    r.al = ch;
    r.bh = m_.rd8(0x40, 0x62);
    r.bl = 0x07;
    c.guest_int(0x10, r);
    if (ch == kReturn) {
        con_column_ = 0;
    } else if (ch == kBackspace) {
        if (con_column_ > 0) --con_column_;
    } else if (ch >= 0x20) {
        ++con_column_;
    }
}

void Dos::con_write(DosCall& c, const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) con_out(c, p[i]);
}

std::optional<std::uint16_t> Dos::key_poll(DosCall& c) {
    Regs r = c.regs();
    r.ah = 0x01;
    Regs out = c.guest_int(0x16, r);
    if (out.flags & kFlagZero) return std::nullopt;
    return out.ax;
}

std::uint16_t Dos::key_wait(DosCall& c, bool idle_calls) {
    for (;;) {
        if (key_poll(c)) {
            Regs r = c.regs();
            r.ah = 0x00;
            return c.guest_int(0x16, r).ax;
        }
        if (idle_calls) {
            // DOS is idle in here: resident programs may use the moment.
            Regs r = c.regs();
            c.guest_int(0x28, r);
        }
        c.idle();
    }
}

void Dos::control_c(DosCall& c) {
    con_out(c, '^');
    con_out(c, 'C');
    con_out(c, kReturn);
    con_out(c, kLineFeed);
    Regs r = c.regs();
    r.flags &= ~kFlagCarry;  // an IRET gives back these flags: go on
    Regs out = c.guest_int(0x23, r);
    // A handler that sets the carry asks DOS to end the program; one that
    // returns with IRET and the carry clear lets the call go on.
    if (out.flags & kFlagCarry) terminate(c, 0, ExitKind::CtrlC);
}

std::uint8_t Dos::con_read_char(DosCall& c, bool echo, bool check_break) {
    for (;;) {
        if (pending_scan_) {
            std::uint8_t s = *pending_scan_;
            pending_scan_.reset();
            return s;
        }
        std::uint16_t key = key_wait(c, true);
        std::uint8_t ch = std::uint8_t(key);
        if (key == 0x0000) {
            ch = kCtrlC;  // Ctrl-Break
        } else if (ch == 0x00) {
            // An extended key: 00h now, its scan code at the next call.
            pending_scan_ = std::uint8_t(key >> 8);
        }
        if (check_break && ch == kCtrlC) {
            control_c(c);
            continue;
        }
        if (echo && ch != 0x00) con_out(c, ch);
        return ch;
    }
}

// The line editor of function 0Ah: printable characters are taken and
// echoed, Backspace takes one back, Esc starts the line again, Enter ends it
// (echoed as a carriage return only), Ctrl-C breaks.
std::string Dos::con_edit_line(DosCall& c, std::size_t max) {
    std::string line;
    auto echo_char = [&](std::uint8_t ch) {
        if (ch < 0x20 && ch != kTab) {
            con_out(c, '^');
            con_out(c, std::uint8_t(ch + '@'));
        } else {
            con_out(c, ch);
        }
    };
    auto rub_out = [&](std::uint8_t ch) {
        int width = ch < 0x20 && ch != kTab ? 2 : 1;
        for (int i = 0; i < width; ++i) {
            con_out(c, kBackspace);
            con_out(c, ' ');
            con_out(c, kBackspace);
        }
    };
    for (;;) {
        std::uint16_t key = key_wait(c, true);
        std::uint8_t ch = std::uint8_t(key);
        if (key == 0x0000) ch = kCtrlC;
        if (ch == 0x00) continue;  // the editing keys (F1, F3, ...) are not offered
        switch (ch) {
        case kReturn:
            con_out(c, kReturn);
            return line;
        case kCtrlC:
            control_c(c);
            line.clear();
            continue;
        case kBackspace:
            if (!line.empty()) {
                rub_out(std::uint8_t(line.back()));
                line.pop_back();
            }
            continue;
        case kEscape:
            con_out(c, '\\');
            con_out(c, kReturn);
            con_out(c, kLineFeed);
            line.clear();
            continue;
        case kLineFeed:
            con_out(c, kReturn);
            con_out(c, kLineFeed);
            continue;
        default:
            break;
        }
        if (line.size() + 1 >= max) {
            con_out(c, 0x07);  // full: only Enter is taken
            continue;
        }
        line.push_back(char(ch));
        echo_char(ch);
    }
}

void Dos::con_read_line(DosCall& c, std::uint16_t seg, std::uint16_t off) {
    std::uint8_t max = m_.rd8(seg, off);
    if (max == 0) return;
    std::string line = con_edit_line(c, max);
    m_.wr8(seg, std::uint16_t(off + 1), std::uint8_t(line.size()));
    for (std::size_t i = 0; i < line.size(); ++i)
        m_.wr8(seg, std::uint16_t(off + 2 + i), std::uint8_t(line[i]));
    m_.wr8(seg, std::uint16_t(off + 2 + line.size()), kReturn);
}

// ---- the console functions, one handler each (the table is in dos_functions.cpp)

// 01h: a character from the keyboard, echoed; Ctrl-C breaks.
void Dos::fn_read_char_echo(DosCall& c) { c.regs().al = con_read_char(c, true, true); }

// 02h: a character to the screen.
void Dos::fn_write_char(DosCall& c) { con_out(c, c.regs().dl); }

// 03h: a character from AUX; no serial device is behind it.
void Dos::fn_aux_input(DosCall& c) { c.regs().al = 0x1A; }

// 04h and 05h: a character to AUX or PRN; nothing is attached to them.
void Dos::fn_aux_or_printer_output(DosCall&) {}

// 06h: direct console output, or (DL = FFh) input without waiting.
void Dos::fn_direct_console(DosCall& c) {
    Regs& r = c.regs();
    ServiceCall& sc = c.service();
    if (r.dl != 0xFF) {
        con_out(c, r.dl);
        return;
    }
    if (!pending_scan_ && !key_poll(c)) {
        r.al = 0;
        sc.set_zero(true);
        return;
    }
    sc.set_zero(false);
    r.al = con_read_char(c, false, false);
}

// 07h: a character from the keyboard, no echo, no Ctrl-C check.
void Dos::fn_read_char_raw(DosCall& c) { c.regs().al = con_read_char(c, false, false); }

// 08h: a character from the keyboard, no echo; Ctrl-C breaks.
void Dos::fn_read_char(DosCall& c) { c.regs().al = con_read_char(c, false, true); }

// 09h: the string at DS:DX, up to '$', to the screen.
void Dos::fn_write_string(DosCall& c) {
    Regs& r = c.regs();
    std::uint16_t off = r.dx;
    for (int n = 0; n < 0x10000; ++n) {
        std::uint8_t ch = m_.rd8(r.ds, off++);
        if (ch == '$') break;
        con_out(c, ch);
    }
}

// 0Ah: buffered input of a line into the buffer at DS:DX.
void Dos::fn_read_line(DosCall& c) { con_read_line(c, c.regs().ds, c.regs().dx); }

// 0Bh: is a key waiting? Ctrl-C breaks.
void Dos::fn_input_status(DosCall& c) {
    Regs& r = c.regs();
    if (pending_scan_) {
        r.al = 0xFF;
        return;
    }
    auto key = key_poll(c);
    if (key && (*key == 0x0000 || (*key & 0xFF) == kCtrlC)) {
        Regs k = c.regs();
        k.ah = 0x00;
        c.guest_int(0x16, k);
        control_c(c);
        key = key_poll(c);
    }
    r.al = key ? 0xFF : 0x00;
}

// 0Ch: empty the type-ahead, then the input function in AL.
void Dos::fn_flush_then_input(DosCall& c) {
    Regs& r = c.regs();
    pending_scan_.reset();
    while (key_poll(c)) {
        Regs k = c.regs();
        k.ah = 0x00;
        c.guest_int(0x16, k);
    }
    std::uint8_t fn = r.al;
    if (fn == 0x01 || fn == 0x06 || fn == 0x07 || fn == 0x08 || fn == 0x0A) {
        r.ah = fn;
        (this->*function(fn).serve)(c);
        r.ah = 0x0C;
    }
}

std::uint16_t Dos::device_read(DosCall& c, Device d, std::uint16_t seg, std::uint16_t off, std::uint16_t n) {
    if (d != Device::Con) return 0;  // NUL, and nothing behind AUX and PRN
    if (con_line_.empty()) {
        std::string line = con_edit_line(c, 128);
        con_out(c, kLineFeed);
        con_line_ = line + "\r\n";
    }
    std::uint16_t k = std::uint16_t(std::min<std::size_t>(n, con_line_.size()));
    for (std::uint16_t i = 0; i < k; ++i) m_.wr8(seg, std::uint16_t(off + i), std::uint8_t(con_line_[i]));
    con_line_.erase(0, k);
    return k;
}

std::uint16_t Dos::device_write(DosCall& c, Device d, std::uint16_t seg, std::uint16_t off, std::uint16_t n) {
    if (d == Device::Con)
        for (std::uint16_t i = 0; i < n; ++i) con_out(c, m_.rd8(seg, std::uint16_t(off + i)));
    return n;
}

}  // namespace emu::dos
