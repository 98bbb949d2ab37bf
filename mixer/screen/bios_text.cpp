// The drawing that goes through the video BIOS: the function line's string
// over graphics screens, and the cursor hidden under the window.
#include "mixer/screen/text_screen.h"
#include "runtime/regs.h"
#include "runtime/string.h"
#include "runtime/video.h"

uint8_t bios_text_page;

void draw_text_bios(int16_t row, int16_t column, const char* text, int16_t attribute) {
    Regs r = regs_init();
    r.ax = 0x1301;  // write string: characters only, one attribute, cursor moved
    r.bh = bios_text_page;
    r.bl = (uint8_t)(attribute | 0x80);  // exclusive-or in the graphics modes
    r.cx = (uint8_t)rt_strlen(text);
    r.dh = (uint8_t)row;
    r.dl = (uint8_t)column;
    r.bp = (uint16_t)(uintptr_t)text;  // ES is our segment
    intcall(0x10, &r, &r);
}

void hide_text_cursor() { set_cursor_shape(0x2707); }
