// FONTROWS F: loads a text font through the video BIOS as a program that
// wants more rows on the screen does, and ends with it in force:
//   FONTROWS 12   AX=1112h, the 8x8 font (50 rows on a VGA)
//   FONTROWS 11   AX=1111h, the 8x14 font; FONTROWS 14 AX=1114h, 8x16
//   FONTROWS 3    AX=0003h, a mode set back to 80 x 25
// Then it writes "last row" on the screen's last row through the BIOS (the
// cursor set there, AH=09h), puts the cursor back and prints "rows R
// height H" as AX=1130h reports them (status 2 for bad arguments).
#include "runtime/dos.h"
#include "runtime/regs.h"

namespace {

void video(Regs& r) { intcall(0x10, &r, &r); }

constexpr char kLastRow[] = "last row";

}  // namespace

int dos_main(int argc, char** argv) {
    const char* a = argc == 1 ? argv[0] : "";
    Regs r = regs_init();
    if (a[0] == '1' && (a[1] == '1' || a[1] == '2' || a[1] == '4') && !a[2]) {
        r.ax = (uint16_t)(0x1100 | (0x10 + (a[1] - '0')));
        r.bl = 0;
    } else if (a[0] == '3' && !a[1]) {
        r.ax = 0x0003;
    } else {
        put_line("usage: FONTROWS 11|12|14|3");
        return 2;
    }
    video(r);

    r = regs_init();
    r.ax = 0x1130;
    r.bh = 0;
    video(r);
    const uint8_t last = r.dl;
    const uint16_t height = r.cx;
    r = regs_init();
    r.ah = 0x03;
    r.bh = 0;
    video(r);
    const uint8_t row = r.dh, column = r.dl;

    for (uint8_t i = 0; i < sizeof kLastRow - 1; ++i) {
        r = regs_init();
        r.ah = 0x02;
        r.bh = 0;
        r.dh = last;
        r.dl = (uint8_t)(10 + i);
        video(r);
        r = regs_init();
        r.ah = 0x09;
        r.al = (uint8_t)kLastRow[i];
        r.bh = 0;
        r.bl = 0x1E;
        r.cx = 1;
        video(r);
    }
    r = regs_init();
    r.ah = 0x02;
    r.bh = 0;
    r.dh = row;
    r.dl = column;
    video(r);
    put_linef("rows %d height %d", last + 1, height);
    return 0;
}
