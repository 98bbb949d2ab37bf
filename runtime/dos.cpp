/*
 * Issues INT 21h calls for output, exit and version; the text functions all end in
 * dos_write_stdout, which returns without reporting when output is cut short.
 */
#include "runtime/dos.h"

#include <stdarg.h>

#include "runtime/far.h"
#include "runtime/format.h"
#include "runtime/io.h"
#include "runtime/regs.h"
#include "runtime/string.h"

void dos_write_stdout(const char* text, uint16_t n) {
    while (n) {
        Regs r = regs_init();
        r.ah = 0x40;
        r.bx = 1;
        r.cx = n;
        r.dx = (uint16_t)(uintptr_t)text;
        intcall(0x21, &r, &r);
        // A zero count could repeat the call forever, and one above n would wrap the 16-bit
        // remainder; 4 of 10 bytes taken leaves 6 for the next pass.
        if (r.carry() || r.ax == 0 || r.ax > n) return;  // nothing more can be written
        text += r.ax;
        n = (uint16_t)(n - r.ax);
    }
}

void put_text(const char* text) { dos_write_stdout(text, rt_strlen(text)); }

void put_line(const char* text) {
    put_text(text);
    dos_write_stdout("\r\n", 2);
}

void put_linef(const char* fmt, ...) {
    char line[160];
    va_list ap;
    va_start(ap, fmt);
    // Text beyond 159 characters is cut, but put_line still adds the line break.
    rt_vformat(line, sizeof line, fmt, ap);
    va_end(ap);
    put_line(line);
}

void dos_exit(uint8_t status) {
    Regs r = regs_init();
    r.ax = (uint16_t)(0x4C00 | status);
    intcall(0x21, &r, &r);
    for (;;) asm volatile("hlt");
}

DosVersion dos_version() {
    Regs r = regs_init();
    r.ax = 0x3000;
    intcall(0x21, &r, &r);
    return DosVersion{r.al, r.ah};
}

uint16_t own_psp_segment() { return own_segment(); }
