// The video BIOS (INT 10h) and the display type in the equipment word
// (INT 11h), for the calls around direct drawing: mode, cursor, clearing.
#pragma once
#include <stdint.h>

constexpr uint8_t MODE_COLOUR_TEXT = 3;  // 80 x 25 colour text
constexpr uint8_t MODE_MONO_TEXT = 7;

// A screen position in one word: row in the high byte, column in the low,
// as the BIOS takes it in DX.
constexpr uint16_t screen_pos(uint8_t row, uint8_t column) { return (uint16_t)((row << 8) | column); }

struct CursorState {    // one page's, as function 03h gives it
    uint16_t position;  // a screen_pos word (DX)
    uint16_t shape;     // start line in the high byte, end line in the low (CX)
};

uint8_t video_mode();
// Also clears the screen.
void set_video_mode(uint8_t mode);
CursorState read_cursor(uint8_t page = 0);
// At a screen_pos word.
void place_cursor(uint16_t position, uint8_t page = 0);
void set_cursor_shape(uint16_t shape);
// The display page on the screen, and showing another one (the BIOS keeps
// each page's cursor).
uint8_t active_page();
void show_page(uint8_t page);
// The BIOS equipment word reports a monochrome display.
bool monochrome_display();
