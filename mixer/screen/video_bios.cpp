/*
 * Each function fills a fresh register block, issues INT 10h or INT 11h and reads results back
 * from that same block, so nothing is remembered between calls. The cursor calls always address
 * page 0.
 */
#include "mixer/screen/video_bios.h"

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

CursorState read_cursor() {
    Regs r = regs_init();
    r.ah = 0x03;
    r.bh = 0;
    intcall(0x10, &r, &r);
    return CursorState{r.dh, r.dl, r.ch, r.cl};
}

void place_cursor(uint8_t row, uint8_t column) {
    Regs r = regs_init();
    r.ah = 0x02;
    r.bh = 0;
    r.dh = row;
    r.dl = column;
    intcall(0x10, &r, &r);
}

void set_cursor_shape(uint8_t start_line, uint8_t end_line) {
    Regs r = regs_init();
    r.ah = 0x01;
    r.ch = start_line;
    r.cl = end_line;
    intcall(0x10, &r, &r);
}

void hide_text_cursor() { set_cursor_shape(0x27, 0x07); }

bool monochrome_display() {
    Regs r = regs_init();
    intcall(0x11, &r, &r);
    // Bits 4-5 give the initial video mode: AL = 30h yields 3, monochrome; 20h yields 2, 80-column
    // colour.
    return ((r.al >> 4) & 3) == 3;
}
