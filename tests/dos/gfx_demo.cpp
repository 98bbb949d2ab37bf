// GFXDEMO: sets a graphics mode, draws a test picture through the video
// BIOS and waits for a key, so that a test (or a person) can call up a
// resident program over a graphics screen.
//
//   GFXDEMO 12        mode 12h; any key ends it in mode 3
//   GFXDEMO 4 K       mode 4, and stays in it at the end
//   GFXDEMO 12 X      after the first key, writes a text by exclusive-or
//                     (INT 10h 13h, attribute 8Fh) on row 24; after the
//                     second key writes it again; the third key ends it
//
// The picture: a frame round the screen, two diagonals, a row of colour
// bars, and thin stripes of every colour through the cells of row 24.
// Prints "mode=12 size=640x480" before it starts, or "mode 12 refused"
// (exit status 1) when the BIOS did not take the mode; status 2 for bad
// arguments.
#include "runtime/dos.h"
#include "runtime/regs.h"
#include "runtime/string.h"

namespace {

struct Mode {
    uint8_t number;
    uint16_t width, height, colours, char_height;
};
constexpr Mode kModes[] = {
    {0x04, 320, 200, 4, 8},  {0x05, 320, 200, 4, 8},   {0x06, 640, 200, 2, 8},   {0x0D, 320, 200, 16, 8},
    {0x0E, 640, 200, 16, 8}, {0x10, 640, 350, 16, 14}, {0x12, 640, 480, 16, 16}, {0x13, 320, 200, 256, 8},
    {0x0F, 640, 350, 2, 14}, {0x11, 640, 480, 2, 16},
};

void set_mode(uint8_t m) {
    Regs r = regs_init();
    r.ax = m;
    intcall(0x10, &r, &r);
}

uint8_t current_mode() {
    Regs r = regs_init();
    r.ah = 0x0F;
    intcall(0x10, &r, &r);
    return r.al;
}

void pixel(uint16_t x, uint16_t y, uint8_t colour) {
    Regs r = regs_init();
    r.ah = 0x0C;
    r.al = colour;
    r.bx = 0;
    r.cx = x;
    r.dx = y;
    intcall(0x10, &r, &r);
}

void wait_key() {
    Regs r = regs_init();
    r.ah = 0x00;
    intcall(0x16, &r, &r);
}

const char kText[] = "XOR over the picture";

void xor_text() {
    Regs r = regs_init();
    r.ax = 0x1301;  // string of characters, cursor moved
    r.bx = 0x008F;  // page 0, colour 0Fh by exclusive-or
    r.cx = sizeof kText - 1;
    r.dx = (uint16_t)(24 << 8 | 1);
    r.bp = (uint16_t)(uintptr_t)kText;
    intcall(0x10, &r, &r);
}

uint8_t colour_of(const Mode& m, uint16_t i) {
    if (m.colours == 256) return (uint8_t)(32 + (i * 13) % 216);
    return (uint8_t)(i % m.colours);
}

void draw(const Mode& m) {
    const uint16_t w = m.width, h = m.height;
    const uint8_t bright = (uint8_t)(m.colours == 2 ? 1 : m.colours == 4 ? 3 : 15);
    for (uint16_t x = 0; x < w; ++x) {
        pixel(x, 0, bright);
        pixel(x, (uint16_t)(h - 1), bright);
    }
    for (uint16_t y = 0; y < h; ++y) {
        pixel(0, y, bright);
        pixel((uint16_t)(w - 1), y, bright);
    }
    // Diagonals, corner to corner.
    for (uint16_t x = 0; x < w; ++x) {
        uint16_t y = (uint16_t)((uint32_t)x * (h - 1) / (w - 1));
        pixel(x, y, (uint8_t)(m.colours == 2 ? 1 : 2));
        pixel(x, (uint16_t)(h - 1 - y), (uint8_t)(m.colours == 2 ? 1 : m.colours == 4 ? 1 : 14));
    }
    // Colour bars in the middle.
    const uint16_t bars = m.colours < 16 ? m.colours : 16;
    for (uint16_t b = 0; b < bars; ++b)
        for (uint16_t y = (uint16_t)(h / 3); y < h / 3 + 24; ++y)
            for (uint16_t x = 0; x < 8; ++x) pixel((uint16_t)(16 + b * 12 + x), y, colour_of(m, b));
    // Stripes through row 24's cells, so text drawn there lies on a picture.
    const uint16_t y0 = (uint16_t)(24 * m.char_height);
    for (uint16_t y = (uint16_t)(y0 + 1); y < y0 + m.char_height - 1; y = (uint16_t)(y + 2))
        for (uint16_t x = 1; x + 1 < w; x = (uint16_t)(x + 3))
            pixel(x, y, colour_of(m, (uint16_t)(x / 3 + 1)));
}

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = rt_toupper(c);
    return (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
}

}  // namespace

int dos_main(int argc, char** argv) {
    if (argc < 1) {
        put_line("usage: GFXDEMO MODE [K] [X]");
        return 2;
    }
    int number = 0;
    for (const char* s = argv[0]; *s; ++s) {
        int d = hex(*s);
        if (d < 0) {
            put_line("usage: GFXDEMO MODE [K] [X]");
            return 2;
        }
        number = number * 16 + d;
    }
    bool keep = false, xored = false;
    for (int i = 1; i < argc; ++i) {
        char f = rt_toupper(argv[i][0]);
        if (f == 'K' && !argv[i][1])
            keep = true;
        else if (f == 'X' && !argv[i][1])
            xored = true;
        else {
            put_line("usage: GFXDEMO MODE [K] [X]");
            return 2;
        }
    }
    const Mode* mode = nullptr;
    for (const Mode& m : kModes)
        if (m.number == number) mode = &m;
    if (!mode) {
        put_linef("mode %X refused", number);
        return 1;
    }
    put_linef("mode=%X size=%dx%d", number, mode->width, mode->height);
    set_mode(mode->number);
    if (current_mode() != mode->number) {
        put_linef("mode %X refused", number);
        return 1;
    }
    draw(*mode);
    wait_key();
    if (xored) {
        xor_text();
        wait_key();
        xor_text();
        wait_key();
    }
    if (!keep) set_mode(3);
    return 0;
}
