// The few video BIOS and equipment calls the pop-up makes around its
// direct drawing: mode, cursor and display type.
#pragma once
#include <stdint.h>

constexpr uint8_t MODE_COLOUR_TEXT = 3;
constexpr uint8_t MODE_MONO_TEXT = 7;

struct CursorState {  // as INT 10h AH=03h gives it for page 0
    uint8_t row, column;
    uint8_t start_line, end_line;
};

#ifdef TAM_DOS
uint8_t video_mode();
// Also clears the screen.
void set_video_mode(uint8_t mode);
CursorState read_cursor();
void place_cursor(uint8_t row, uint8_t column);
void set_cursor_shape(uint8_t start_line, uint8_t end_line);
// Start line 27h is below the cell: the blinking cursor disappears.
void hide_text_cursor();
// The BIOS equipment word reports a monochrome display.
bool monochrome_display();
#endif
