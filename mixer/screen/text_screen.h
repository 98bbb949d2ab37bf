// The 80 x 25 text screen of the pop-up: direct writes into video memory,
// the two rectangle save buffers, frames, strings, and a string write through
// the video BIOS for screens that are not in a text mode.
//
// Coordinates are rows 0-24 and columns 0-79, inclusive. The drawing calls
// do not check their arguments: every caller draws at fixed places inside
// the screen. The saves keep to the screen; a panel's rectangle is checked
// against its buffer when the program is compiled (PanelArea).
#pragma once
#include <stdint.h>

#include "mixer/screen/video_memory.h"

constexpr int16_t SCREEN_ROWS = 25;
constexpr int16_t SCREEN_COLUMNS = 80;
constexpr uint16_t SCREEN_ROW_BYTES = 160;
// The main window saves the whole screen.
constexpr uint16_t SAVE_BUFFER_BYTES = SCREEN_ROWS * SCREEN_ROW_BYTES;
// A panel saves at most the option panels' rectangle, rows 10-23 and
// columns 40-78.
constexpr uint16_t PANEL_SAVE_BYTES = 14 * 39 * 2;

// Cell characters of code page 437.
constexpr uint8_t CH_UPPER_LEFT = 0xDA;
constexpr uint8_t CH_UPPER_RIGHT = 0xBF;
constexpr uint8_t CH_LOWER_LEFT = 0xC0;
constexpr uint8_t CH_LOWER_RIGHT = 0xD9;
constexpr uint8_t CH_HORIZONTAL = 0xC4;
constexpr uint8_t CH_VERTICAL = 0xB3;
constexpr uint8_t CH_BLANK = 0x20;

// Set by the main window at every activation before anything is drawn.
// (text_page is declared in video_memory.h.)
extern uint8_t screen_mode;
// The main window's whole-screen save and the panels' save.
extern uint8_t screen_save[SAVE_BUFFER_BYTES];
extern uint8_t panel_save[PANEL_SAVE_BYTES];

// Byte offset of a cell from the start of the text page.
constexpr uint16_t cell_offset(int16_t row, int16_t column) {
    return (uint16_t)((row * SCREEN_COLUMNS + column) * 2);
}

// A row or column cut at the screen's edge, as the saves cut a rectangle.
constexpr int16_t clamp_to_screen(int16_t value, int16_t highest) {
    if (value < 0) return 0;
    return value > highest ? highest : value;
}

// The bytes a save of the rectangle takes.
constexpr uint16_t rect_save_bytes(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    top = clamp_to_screen(top, SCREEN_ROWS - 1);
    bottom = clamp_to_screen(bottom, SCREEN_ROWS - 1);
    left = clamp_to_screen(left, SCREEN_COLUMNS - 1);
    right = clamp_to_screen(right, SCREEN_COLUMNS - 1);
    if (bottom < top || right < left) return 0;
    return (uint16_t)((bottom - top + 1) * (right - left + 1) * 2);
}

// Reached only when a panel's rectangle does not fit in panel_save; being no
// constant expression, it stops the compilation there.
void panel_area_larger_than_panel_save();

// The rectangle a panel covers and puts back, rows and columns inclusive.
// One can be made only while compiling, and only when panel_save holds it:
// a panel that grew past the buffer does not build.
struct PanelArea {
    int16_t top, left, bottom, right;
    consteval PanelArea(int16_t t, int16_t l, int16_t b, int16_t r) : top(t), left(l), bottom(b), right(r) {
        if (rect_save_bytes(t, l, b, r) > PANEL_SAVE_BYTES) panel_area_larger_than_panel_save();
    }
};

// A rectangle reaching past an edge of the screen is saved and restored
// only as far as the screen goes.
void save_screen(int16_t top, int16_t left, int16_t bottom, int16_t right);
void restore_screen(int16_t top, int16_t left, int16_t bottom, int16_t right);
void save_rect(const PanelArea& area);
void restore_rect(const PanelArea& area);

// Single-line frame with a blank interior, every cell in the attribute; only
// in the 80-column colour text mode 3.
void draw_box(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attribute);

// Writes the text into consecutive cells from (row, column) in one
// attribute. A text passing column 79 goes on in the next row.
void draw_text(int16_t row, int16_t column, const char* text, int16_t attribute);

#ifdef TAM_DOS
// The display page draw_text_bios writes on: the one on the screen when the
// function line opened, so that the line stands over the picture shown.
extern uint8_t bios_text_page;

// Writes the text through the video BIOS at (row, column) of bios_text_page with
// bit 7 of the attribute set: in the colour graphics modes the BIOS then
// combines it with the picture by exclusive-or, so a second identical write
// takes it away again.
void draw_text_bios(int16_t row, int16_t column, const char* text, int16_t attribute);
// Start line 27h is below the cell: the blinking cursor disappears.
void hide_text_cursor();
#endif
