// EMUDISK: writes a file through DOS while watching the disk BIOS: a hook
// on INT 13h counts the calls in progress, and a timer hook counts the ticks
// that come while one is.
#include "runtime/dos.h"
#include "runtime/intstub.h"
#include "runtime/regs.h"
#include "runtime/vectors.h"

FarPtr disk_prev_int13;
FarPtr disk_prev_int08;
// A count rather than a flag, so that an INT 13h issued inside another leaves it nonzero until the
// outer one returns.
volatile uint16_t disk_busy;
volatile uint16_t disk_calls;
volatile uint16_t disk_ticks_while_busy;
char disk_name[] = "DISK.TXT";
char disk_text[] = "written through a slow disk\r\n";

extern "C" int disk_body(IntFrame* f) {
    disk_busy = (uint16_t)(disk_busy + 1);
    disk_calls = (uint16_t)(disk_calls + 1);
    // Called rather than chained to, because control must come back here to lower disk_busy.
    rt_call_far_int(&disk_prev_int13, f);
    disk_busy = (uint16_t)(disk_busy - 1);
    // The previous handler has already run; chaining now would carry out the disk request twice.
    return RT_IRET;
}
RT_INT_STUB(disk_int13, disk_body, disk_prev_int13)

extern "C" int disk_tick_body(IntFrame*) {
    if (disk_busy) disk_ticks_while_busy = (uint16_t)(disk_ticks_while_busy + 1);
    // The BIOS tick handler still has to advance the clock and acknowledge the interrupt.
    return RT_CHAIN;
}
RT_INT_STUB(disk_int08, disk_tick_body, disk_prev_int08)

int dos_main(int, char**) {
    // Both old vectors are stored before either hook goes in, since the hooks use them from their
    // first interrupt on.
    disk_prev_int13 = dos_get_vector(0x13);
    disk_prev_int08 = dos_get_vector(0x08);
    dos_set_vector(0x13, far_address_of(disk_int13));
    dos_set_vector(0x08, far_address_of(disk_int08));
    Regs r = regs_init();
    r.ah = 0x3C;
    r.cx = 0;
    r.dx = (uint16_t)(uintptr_t)disk_name;
    intcall(0x21, &r, &r);
    bool ok = !r.carry();
    uint16_t handle = r.ax;
    if (ok) {
        r = regs_init();
        r.ah = 0x40;
        r.bx = handle;
        r.cx = (uint16_t)(sizeof disk_text - 1);
        r.dx = (uint16_t)(uintptr_t)disk_text;
        intcall(0x21, &r, &r);
        // On a full disk DOS clears carry but reports fewer bytes, so AX must also equal the 29
        // requested.
        ok = !r.carry() && r.ax == sizeof disk_text - 1;
        r = regs_init();
        r.ah = 0x3E;
        r.bx = handle;
        intcall(0x21, &r, &r);
    }
    // DOS frees this program's memory at exit, so neither vector may still point into it.
    dos_set_vector(0x08, disk_prev_int08);
    dos_set_vector(0x13, disk_prev_int13);
    put_linef("%s, %d disk calls, %d ticks while the disk was busy", ok ? "written" : "not written",
              (int)disk_calls, (int)disk_ticks_while_busy);
    return ok ? 0 : 1;
}
