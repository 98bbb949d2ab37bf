/*
 * Asks the keyboard BIOS through INT 16h. Emptying the buffer tests before each read, because a
 * read with no key would wait.
 */
#include "runtime/keyboard.h"

#include "runtime/regs.h"

bool key_waiting() {
    Regs r = regs_init();
    r.ah = 0x01;
    intcall(0x16, &r, &r);
    // The BIOS sets the zero flag when no key waits.
    return (r.flags & FLAG_ZERO) == 0;
}

uint16_t read_key() {
    Regs r = regs_init();
    r.ah = 0x00;
    intcall(0x16, &r, &r);
    return r.ax;
}

void empty_key_buffer() {
    while (key_waiting()) read_key();
}

uint16_t shift_state() {
    Regs r = regs_init();
    r.ah = 0x02;
    intcall(0x16, &r, &r);
    return r.ax;
}
