/*
 * Wrappers over BIOS interrupts: a fresh register block goes in, and the answer, if there is one,
 * is read from the same block. No state is kept here between calls.
 */
#include "runtime/video.h"

#include "runtime/regs.h"

uint8_t video_mode() {
    Regs r = regs_init();
    r.ah = 0x0F;
    intcall(0x10, &r, &r);
    return r.al;
}

void set_video_mode(uint8_t mode) {
    Regs r = regs_init();
    r.ah = 0x00;
    r.al = mode;
    intcall(0x10, &r, &r);
}

CursorState read_cursor(uint8_t page) {
    Regs r = regs_init();
    r.ah = 0x03;
    r.bh = page;
    intcall(0x10, &r, &r);
    return CursorState{r.dx, r.cx};
}

void place_cursor(uint16_t position, uint8_t page) {
    Regs r = regs_init();
    r.ah = 0x02;
    r.bh = page;
    r.dx = position;
    intcall(0x10, &r, &r);
}

void set_cursor_shape(uint16_t shape) {
    Regs r = regs_init();
    r.ah = 0x01;
    r.cx = shape;
    intcall(0x10, &r, &r);
}

uint8_t active_page() {
    Regs r = regs_init();
    r.ah = 0x0F;
    intcall(0x10, &r, &r);
    // The call that reports the mode in AL gives the page in BH.
    return r.bh;
}

void show_page(uint8_t page) {
    Regs r = regs_init();
    r.ah = 0x05;
    r.al = page;
    intcall(0x10, &r, &r);
}

bool monochrome_display() {
    Regs r = regs_init();
    intcall(0x11, &r, &r);
    // Bits 4 and 5 hold the initial display type, and both set mean monochrome: AL = 30h gives 3,
    // 20h gives 2.
    return ((r.al >> 4) & 3) == 3;
}
