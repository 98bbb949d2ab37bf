// EMUWATCH: a resident program that hooks INT 21h and passes every call
// on, noting what a program watching the disk sees: how many opens (3Dh),
// reads by handle (3Fh) and directory searches (4Eh) went by, and the name
// each last open and search was given.
#include "runtime/dos.h"
#include "runtime/intstub.h"
#include "runtime/regs.h"
#include "runtime/vectors.h"

extern "C" char _end[];

FarPtr watch_prev_int21;
volatile uint16_t watch_opens;
volatile uint16_t watch_reads;
volatile uint16_t watch_finds;
char watch_opened[80];
char watch_found[80];

namespace {
void copy_name(char* to, uint16_t seg, uint16_t off) {
    unsigned i = 0;
    for (; i + 1 < sizeof watch_opened; ++i) {
        to[i] = (char)far_read8(seg, (uint16_t)(off + i));
        if (to[i] == 0) return;
    }
    to[i] = 0;
}
}  // namespace

extern "C" int watch_body(IntFrame* f) {
    if (f->ah == 0x3D) {
        watch_opens = (uint16_t)(watch_opens + 1);
        copy_name(watch_opened, f->ds, f->dx);
    } else if (f->ah == 0x3F) {
        watch_reads = (uint16_t)(watch_reads + 1);
    } else if (f->ah == 0x4E) {
        watch_finds = (uint16_t)(watch_finds + 1);
        copy_name(watch_found, f->ds, f->dx);
    }
    return RT_CHAIN;
}
RT_INT_STUB(watch_int21, watch_body, watch_prev_int21)

int dos_main(int, char**) {
    watch_prev_int21 = dos_get_vector(0x21);
    dos_set_vector(0x21, far_address_of(watch_int21));
    put_line("EMUWATCH resident");
    Regs r = regs_init();
    r.ax = 0x3100;
    r.dx = (uint16_t)(((uintptr_t)_end + 15u) >> 4);
    intcall(0x21, &r, &r);
    return 1;
}
