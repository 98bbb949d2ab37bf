// Direct-write text screen operations. They only draw: which page, which
// mode and whether frames are wanted is decided by the main window.
#include "mixer/screen/text_screen.h"

#include "runtime/video.h"

FarPtr text_page;
uint8_t screen_mode;
uint8_t screen_save[SAVE_BUFFER_BYTES];
uint8_t panel_save[SAVE_BUFFER_BYTES];

#ifndef TAM_DOS
uint8_t host_video_memory[0x10000];
#endif

namespace {

enum class Copy { to_buffer, to_screen };

int16_t clamp(int16_t value, int16_t highest) {
    if (value < 0) return 0;
    return value > highest ? highest : value;
}

// The four save and restore operations: row after row, the rectangle's
// bytes go to or come from the buffer without gaps.
void copy_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t* buffer, Copy direction) {
    top = clamp(top, SCREEN_ROWS - 1);
    bottom = clamp(bottom, SCREEN_ROWS - 1);
    left = clamp(left, SCREEN_COLUMNS - 1);
    right = clamp(right, SCREEN_COLUMNS - 1);
    if (bottom < top || right < left) return;
    uint16_t row_bytes = (uint16_t)((right - left + 1) * 2);
    for (int16_t row = top; row <= bottom; ++row, buffer += row_bytes) {
        if (direction == Copy::to_buffer)
            video_copy_in(buffer, cell_offset(row, left), row_bytes);
        else
            video_copy_out(cell_offset(row, left), buffer, row_bytes);
    }
}

uint16_t cell(uint8_t ch, uint8_t attribute) { return (uint16_t)(ch | attribute << 8); }

// One row of a frame: the first cell, `inner` cells of the fill, the last.
// Without inner cells the last one still lands right after the first, as a
// frame two columns wide needs.
void frame_row(int16_t row, int16_t left, int16_t inner, uint16_t first, uint16_t fill, uint16_t last) {
    uint16_t at = cell_offset(row, left);
    video_fill_cells(at, first, 1);
    if (inner < 0) inner = 0;
    video_fill_cells((uint16_t)(at + 2), fill, (uint16_t)inner);
    video_fill_cells((uint16_t)(at + 2 + 2 * inner), last, 1);
}

}  // namespace

void save_screen(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    copy_rect(top, left, bottom, right, screen_save, Copy::to_buffer);
}
void restore_screen(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    copy_rect(top, left, bottom, right, screen_save, Copy::to_screen);
}
void save_rect(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    copy_rect(top, left, bottom, right, panel_save, Copy::to_buffer);
}
void restore_rect(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    copy_rect(top, left, bottom, right, panel_save, Copy::to_screen);
}

void draw_box(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attribute) {
    if (screen_mode != MODE_COLOUR_TEXT) return;  // no frames on the monochrome adapter
    uint8_t a = (uint8_t)attribute;
    int16_t inner = (int16_t)(right - left - 1);
    frame_row(top, left, inner, cell(CH_UPPER_LEFT, a), cell(CH_HORIZONTAL, a), cell(CH_UPPER_RIGHT, a));
    // Written after the top edge, so a one-row frame shows the bottom edge.
    frame_row(bottom, left, inner, cell(CH_LOWER_LEFT, a), cell(CH_HORIZONTAL, a), cell(CH_LOWER_RIGHT, a));
    for (int16_t row = (int16_t)(top + 1); row < bottom; ++row)
        frame_row(row, left, inner, cell(CH_VERTICAL, a), cell(CH_BLANK, a), cell(CH_VERTICAL, a));
}

void draw_text(int16_t row, int16_t column, const char* text, int16_t attribute) {
    uint16_t at = cell_offset(row, column);
    for (; *text; ++text, at = (uint16_t)(at + 2))
        video_write16(at, cell((uint8_t)*text, (uint8_t)attribute));
}
