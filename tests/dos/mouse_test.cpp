// MOUSETST: calls the mouse driver as its arguments say and prints what it
// answered, one line per argument that has an answer:
//
//   D        is a driver there (INT 33h vector not 0000:0000 and not at an
//            IRET)? "driver=yes" or "driver=no"; without one, every later
//            call is skipped and prints "skipped"
//   R        reset: "reset=FFFF buttons=2"
//   S  H     show, hide the pointer
//   Q        "pos=320,100 buttons=0"
//   M8,16    move to (8, 16)
//   P0  P1   presses of the left (0) or right (1) button: "presses0=1 at=8,16"
//   U0  U1   releases: "releases0=1 at=8,16"
//   X0,100   horizontal limits; Y0,100 vertical limits
//   Z        "state=64" (bytes of the driver's state)
//   V  L     save the state into our buffer, restore it from there
//   K        wait for a key (the test moves the mouse meanwhile)
//
// Exit status 0, or 2 for an argument it does not understand.
#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/io.h"
#include "runtime/regs.h"
#include "runtime/string.h"
#include "runtime/vectors.h"

namespace {

uint8_t state[4096];
bool found = false;

Regs mouse(uint16_t fn, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r = regs_init();
    r.ax = fn;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    intcall(0x33, &r, &r);
    return r;
}

bool driver_found() {
    FarPtr v = dos_get_vector(0x33);
    if (v.seg == 0 && v.off == 0) return false;
    return far_read8(v.seg, v.off) != 0xCF;
}

bool number(const char*& s, uint16_t* out) {
    uint16_t v = 0;
    const char* start = s;
    for (; *s >= '0' && *s <= '9'; ++s) v = (uint16_t)(v * 10 + (*s - '0'));
    *out = v;
    return s != start;
}

bool pair(const char* s, uint16_t* a, uint16_t* b) {
    return number(s, a) && *s++ == ',' && number(s, b) && !*s;
}

void wait_key() {
    Regs r = regs_init();
    r.ah = 0x00;
    intcall(0x16, &r, &r);
}

}  // namespace

int dos_main(int argc, char** argv) {
    found = driver_found();
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        char kind = rt_toupper(*a++);
        uint16_t x = 0, y = 0;
        bool ok = true;
        if (kind == 'D') {
            put_linef("driver=%s", found ? "yes" : "no");
            continue;
        }
        if (kind == 'K') {
            wait_key();
            continue;
        }
        if (!rt_strchr("RSHQMPUXYZVL", kind)) {
            ok = false;
        } else if (!found) {
            put_line("skipped");
            continue;
        }
        switch (kind) {
        case 'R': {
            Regs r = mouse(0x00);
            put_linef("reset=%X buttons=%d", r.ax, r.bx);
            break;
        }
        case 'S':
            mouse(0x01);
            break;
        case 'H':
            mouse(0x02);
            break;
        case 'Q': {
            Regs r = mouse(0x03);
            put_linef("pos=%d,%d buttons=%d", r.cx, r.dx, r.bx);
            break;
        }
        case 'M':
            ok = pair(a, &x, &y);
            if (ok) mouse(0x04, 0, x, y);
            break;
        case 'P':
        case 'U': {
            ok = number(a, &x) && !*a && x < 2;
            if (!ok) break;
            Regs r = mouse(kind == 'P' ? 0x05 : 0x06, x);
            put_linef("%s%d=%d at=%d,%d", kind == 'P' ? "presses" : "releases", x, r.bx, r.cx, r.dx);
            break;
        }
        case 'X':
            ok = pair(a, &x, &y);
            if (ok) mouse(0x07, 0, x, y);
            break;
        case 'Y':
            ok = pair(a, &x, &y);
            if (ok) mouse(0x08, 0, x, y);
            break;
        case 'Z':
            put_linef("state=%d", mouse(0x15).bx);
            break;
        case 'V':
        case 'L': {
            Regs r = regs_init();
            r.ax = kind == 'V' ? 0x16 : 0x17;
            r.dx = (uint16_t)(uintptr_t)state;
            intcall(0x33, &r, &r);
            break;
        }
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
