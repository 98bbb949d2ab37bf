// CARDTEST: talks to the sound card's chips and to the DMA controller
// directly and prints what they answered, one line per argument:
//
//   B240     base port for what follows (220h at the start)
//   R        DSP reset: "reset=AA" (or "reset=none")
//   V        DSP version: "version=3.02"
//   E        DSP identification with C6h: "ident=39"
//   S        one sample from the converter: "sample=80"
//   F        FM timer 1 (start value FFh): "fm1=00,C0" status before and after
//   G        FM timer 2 (start value FFh): "fm2=00,A0"
//   I7       the DSP's interrupt (F2h) on line 7: "irq=7 count=1 late=0
//            masks=B8,FF->B8,FF vector=kept"
//   N7       line 7 opened without asking the DSP: "quiet=7 count=0"
//   D1,7     one byte recorded by DMA on channel 1, interrupt on line 7:
//            "dma=1 count=1 byte=80 tc=1 masked=1"
//   M22=9C   mixer register 22h set to 9Ch and read back: "mixer22=9C"
//   M22      mixer register 22h read: "mixer22=9C"
//
// Exit status 0, or 2 for an argument it does not understand.
#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/intstub.h"
#include "runtime/io.h"
#include "runtime/string.h"
#include "runtime/vectors.h"

namespace {

uint16_t base = 0x220;
constexpr uint16_t kReset = 0x06, kFmIndex = 0x08, kFmData = 0x09, kRead = 0x0A, kWrite = 0x0C,
                   kStatus = 0x0E;
constexpr uint16_t kMixerIndex = 0x04, kMixerData = 0x05;

void pause(uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) asm volatile("" ::: "memory");
}

bool dsp_write(uint8_t v) {
    for (uint16_t i = 0; i < 1000; ++i)
        if (!(inb((uint16_t)(base + kWrite)) & 0x80)) {
            outb((uint16_t)(base + kWrite), v);
            return true;
        }
    return false;
}

int dsp_read() {
    for (uint16_t i = 0; i < 1000; ++i)
        if (inb((uint16_t)(base + kStatus)) & 0x80) return inb((uint16_t)(base + kRead));
    return -1;
}

void dsp_reset() {
    outb((uint16_t)(base + kReset), 1);
    pause(100);
    outb((uint16_t)(base + kReset), 0);
    int b = dsp_read();
    if (b == 0xAA)
        put_line("reset=AA");
    else
        put_line("reset=none");
}

void fm_write(uint8_t reg, uint8_t v) {
    outb((uint16_t)(base + kFmIndex), reg);
    pause(10);
    outb((uint16_t)(base + kFmData), v);
    pause(50);
}

uint8_t fm_status() { return (uint8_t)(inb((uint16_t)(base + kFmIndex)) & 0xE0); }

// Clear and mask both timers, then run one from FFh (one step) and wait
// well past its step.
void fm_timer(const char* name, uint8_t preset_reg, uint8_t start, uint16_t wait) {
    fm_write(0x04, 0x60);
    fm_write(0x04, 0x80);
    uint8_t before = fm_status();
    fm_write(preset_reg, 0xFF);
    fm_write(0x04, start);
    pause(wait);
    uint8_t after = fm_status();
    fm_write(0x04, 0x60);
    fm_write(0x04, 0x80);
    put_linef("%s=%02X,%02X", name, before, after);
}

}  // namespace

// ---- interrupts ----------------------------------------------------------

volatile uint16_t isr_count;
uint8_t isr_line;
FarPtr isr_prev;

extern "C" int card_isr_body(IntFrame*) {
    (void)inb((uint16_t)(base + kStatus));
    isr_count = (uint16_t)(isr_count + 1);
    if (isr_line >= 8) outb(0xA0, 0x20);
    outb(0x20, 0x20);
    return RT_IRET;
}
RT_INT_STUB(card_isr, card_isr_body, isr_prev)

namespace {

uint8_t vector_of(uint8_t line) { return line < 8 ? (uint8_t)(line + 8) : (uint8_t)(line - 8 + 0x70); }

void wait_ticks(uint16_t n) {
    uint16_t start = far_read16(0x40, 0x6C);
    while ((uint16_t)(far_read16(0x40, 0x6C) - start) < n) {
    }
}

struct Hook {
    uint8_t vector;
    FarPtr old;
    uint8_t master, slave;
};

// Hooks the line's vector and opens the line; `unhook` puts both back.
Hook hook(uint8_t line) {
    Hook h;
    h.vector = vector_of(line);
    h.master = inb(0x21);
    h.slave = inb(0xA1);
    isr_line = line;
    isr_count = 0;
    h.old = table_get_vector(h.vector);
    isr_prev = h.old;
    cli();
    // An interrupt the DSP raised before (on a line nobody listened to)
    // is acknowledged before the line opens.
    (void)inb((uint16_t)(base + kStatus));
    table_set_vector(h.vector, far_address_of(card_isr));
    if (line < 8)
        outb(0x21, (uint8_t)(h.master & ~(1u << line)));
    else
        outb(0xA1, (uint8_t)(h.slave & ~(1u << (line - 8))));
    sti();
    return h;
}

void unhook(const Hook& h) {
    cli();
    outb(0x21, h.master);
    outb(0xA1, h.slave);
    table_set_vector(h.vector, h.old);
    sti();
}

bool vector_kept(const Hook& h) { return table_get_vector(h.vector) == h.old; }

void irq_test(uint8_t line) {
    // The card's line 2 is the slave's line 9, which the BIOS passes on as
    // INT 0Ah after acknowledging the slave.
    Hook h = hook(line);
    dsp_write(0xF2);
    wait_ticks(2);
    uint16_t seen = isr_count;
    // A second wait: nothing further may come once acknowledged.
    wait_ticks(2);
    uint16_t late = (uint16_t)(isr_count - seen);
    uint8_t m = inb(0x21), s = inb(0xA1);
    unhook(h);
    put_linef("irq=%d count=%d late=%d masks=%02X,%02X->%02X,%02X open=%02X,%02X vector=%s", line, seen, late,
              h.master, h.slave, inb(0x21), inb(0xA1), m, s, vector_kept(h) ? "kept" : "changed");
}

void quiet_test(uint8_t line) {
    Hook h = hook(line);
    wait_ticks(2);
    uint16_t seen = isr_count;
    unhook(h);
    put_linef("quiet=%d count=%d", line, seen);
}

// ---- DMA -----------------------------------------------------------------

volatile uint8_t dma_byte;
constexpr uint8_t kPagePort[4] = {0x87, 0x83, 0x81, 0x82};

void dma_test(uint8_t channel, uint8_t line) {
    Hook h = hook(line);
    uint32_t linear = ((uint32_t)own_segment() << 4) + (uint16_t)(uintptr_t)&dma_byte;
    dma_byte = 0x01;
    outb(0x0A, (uint8_t)(4 | channel));
    outb(0x0C, 0);
    outb(0x0B, (uint8_t)(0x44 | channel));
    outb(kPagePort[channel], (uint8_t)(linear >> 16));
    outb((uint8_t)(channel * 2), (uint8_t)linear);
    outb((uint8_t)(channel * 2), (uint8_t)(linear >> 8));
    outb((uint8_t)(channel * 2 + 1), 0);
    outb((uint8_t)(channel * 2 + 1), 0);
    outb(0x0A, channel);
    dsp_write(0x40);
    dsp_write(0xA6);
    dsp_write(0x24);
    dsp_write(0x00);
    dsp_write(0x00);
    wait_ticks(3);
    uint8_t status = inb(0x08);  // terminal count bits, cleared by the read
    // The mask register cannot be read on this controller; a second request
    // would move the address. Read the address back instead: one byte on.
    outb(0x0C, 0);
    uint16_t addr = inb((uint8_t)(channel * 2));
    addr = (uint16_t)(addr | (inb((uint8_t)(channel * 2)) << 8));
    outb(0x0A, (uint8_t)(4 | channel));
    unhook(h);
    // A transfer that did not happen would wait in the DSP for good.
    if (isr_count == 0) {
        outb((uint16_t)(base + kReset), 1);
        pause(100);
        outb((uint16_t)(base + kReset), 0);
        (void)dsp_read();
    }
    put_linef("dma=%d count=%d byte=%02X tc=%d moved=%d", channel, isr_count, dma_byte,
              (status >> channel) & 1, (uint16_t)(addr - (uint16_t)linear));
}

// ---- arguments -------------------------------------------------------------

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = rt_toupper(c);
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a number in `radix` from *s; false when there is no digit.
bool number(const char*& s, uint16_t radix, uint16_t* out) {
    uint16_t v = 0;
    const char* start = s;
    for (int d; (d = hex_digit(*s)) >= 0 && d < (int)radix; ++s) v = (uint16_t)(v * radix + d);
    *out = v;
    return s != start;
}

}  // namespace

int dos_main(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        char kind = rt_toupper(*a++);
        uint16_t x = 0, y = 0;
        bool ok = true;
        switch (kind) {
        case 'B':
            ok = number(a, 16, &x) && !*a;
            if (ok) base = x;
            break;
        case 'R':
            dsp_reset();
            break;
        case 'V': {
            dsp_write(0xE1);
            int hi = dsp_read(), lo = dsp_read();
            put_linef("version=%d.%02d", hi, lo);
            break;
        }
        case 'E':
            dsp_write(0xE0);
            dsp_write(0xC6);
            put_linef("ident=%02X", dsp_read() & 0xFF);
            break;
        case 'S':
            dsp_write(0x20);
            put_linef("sample=%02X", dsp_read() & 0xFF);
            break;
        case 'F':
            fm_timer("fm1", 0x02, 0x21, 200);
            break;
        case 'G':
            fm_timer("fm2", 0x03, 0x42, 800);
            break;
        case 'I':
            ok = number(a, 10, &x) && !*a && x < 16;
            if (ok) irq_test((uint8_t)x);
            break;
        case 'N':
            ok = number(a, 10, &x) && !*a && x < 16;
            if (ok) quiet_test((uint8_t)x);
            break;
        case 'D':
            ok = number(a, 10, &x) && *a++ == ',' && number(a, 10, &y) && !*a && x < 4 && y < 16;
            if (ok) dma_test((uint8_t)x, (uint8_t)y);
            break;
        case 'M':
            ok = number(a, 16, &x) && x < 256;
            if (ok && *a == '=') {
                ++a;
                ok = number(a, 16, &y) && !*a;
                if (ok) {
                    outb((uint16_t)(base + kMixerIndex), (uint8_t)x);
                    outb((uint16_t)(base + kMixerData), (uint8_t)y);
                }
            } else if (*a) {
                ok = false;
            }
            if (ok) {
                outb((uint16_t)(base + kMixerIndex), (uint8_t)x);
                put_linef("mixer%02X=%02X", x, inb((uint16_t)(base + kMixerData)));
            }
            break;
        default:
            ok = false;
            break;
        }
        if (!ok) {
            put_linef("unknown argument %s", argv[i]);
            return 2;
        }
    }
    return 0;
}
