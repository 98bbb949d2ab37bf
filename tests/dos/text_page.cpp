// TEXTPAGE mode page: sets the text mode (hex), writes "page N" on row N of
// each of its pages 0 to 7, puts each page's cursor at row 10 + N, column
// 20 + N, shows the page asked for and waits for a key; then sets mode 3
// again and prints "page N, cursor R,C" as the BIOS reported them just
// before the key (status 2 for bad arguments).
#include "runtime/dos.h"
#include "runtime/regs.h"
#include "runtime/string.h"

namespace {

void video(Regs& r) { intcall(0x10, &r, &r); }

int hex(const char* s) {
    int v = 0;
    if (!*s) return -1;
    for (; *s; ++s) {
        char c = rt_toupper(*s);
        if (c >= '0' && c <= '9')
            v = v * 16 + (c - '0');
        else if (c >= 'A' && c <= 'F')
            v = v * 16 + (c - 'A' + 10);
        else
            return -1;
        if (v > 0xFF) return -1;
    }
    return v;
}

char label[] = "page 0";

}  // namespace

int dos_main(int argc, char** argv) {
    const int mode = argc == 2 ? hex(argv[0]) : -1;
    const int page = argc == 2 ? hex(argv[1]) : -1;
    if (mode < 0 || page < 0 || page > 7) {
        put_line("usage: TEXTPAGE MODE PAGE");
        return 2;
    }
    Regs r = regs_init();
    r.ax = (uint16_t)mode;
    video(r);
    for (uint8_t p = 0; p < 8; ++p) {
        label[5] = (char)('0' + p);
        r = regs_init();
        r.ax = 0x1300;  // characters only, one attribute, cursor stays
        r.bh = p;
        r.bl = 0x1F;
        r.cx = sizeof label - 1;
        r.dh = p;
        r.dl = 0;
        r.bp = (uint16_t)(uintptr_t)label;
        video(r);
        r = regs_init();
        r.ah = 0x02;
        r.bh = p;
        r.dh = (uint8_t)(10 + p);
        r.dl = (uint8_t)(20 + p);
        video(r);
    }
    r = regs_init();
    r.ah = 0x05;
    r.al = (uint8_t)page;
    video(r);

    r = regs_init();
    r.ah = 0x00;
    intcall(0x16, &r, &r);

    r = regs_init();
    r.ah = 0x0F;
    video(r);
    const uint8_t shown = r.bh;
    r.ah = 0x03;
    video(r);
    const uint8_t row = r.dh, column = r.dl;
    r = regs_init();
    r.ax = 0x0003;
    video(r);
    put_linef("page %d, cursor %d,%d", shown, row, column);
    return 0;
}
