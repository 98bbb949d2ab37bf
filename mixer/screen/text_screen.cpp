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

// The four save and restore operations: row after row, the rectangle's
// bytes go to or come from the buffer without gaps.
void copy_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t* buffer, Copy direction) {
    int16_t rows = (int16_t)(bottom - top + 1);
    if (rows <= 0) return;
    int16_t row_bytes = (int16_t)((right - left + 1) * 2);
    uint16_t pos = 0;
    for (int16_t row = top; row <= bottom; ++row) {
        uint16_t screen = cell_offset(row, left);
        for (int16_t i = 0; i < row_bytes; ++i) {
            if (direction == Copy::to_buffer)
                buffer[pos] = video_read8((uint16_t)(screen + i));
            else
                video_write8((uint16_t)(screen + i), buffer[pos]);
            ++pos;
        }
    }
}

void put_cell(int16_t row, int16_t column, uint8_t ch, uint8_t attribute) {
    uint16_t at = cell_offset(row, column);
    video_write8(at, ch);
    video_write8((uint16_t)(at + 1), attribute);
}

// One edge of a frame: corner, line, corner.
void frame_edge(int16_t row, int16_t left, int16_t right, uint8_t first, uint8_t last, uint8_t attribute) {
    put_cell(row, left, first, attribute);
    int16_t column = (int16_t)(left + 1);
    for (int16_t n = (int16_t)(right - left - 1); n > 0; --n)
        put_cell(row, column++, CH_HORIZONTAL, attribute);
    put_cell(row, column, last, attribute);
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
    frame_edge(top, left, right, CH_UPPER_LEFT, CH_UPPER_RIGHT, a);
    // Written after the top edge, so a one-row frame shows the bottom edge.
    frame_edge(bottom, left, right, CH_LOWER_LEFT, CH_LOWER_RIGHT, a);
    for (int16_t row = (int16_t)(top + 1); row < bottom; ++row) {
        put_cell(row, left, CH_VERTICAL, a);
        for (int16_t column = (int16_t)(left + 1); column < right; ++column)
            put_cell(row, column, CH_BLANK, a);
        put_cell(row, right, CH_VERTICAL, a);
    }
}

void draw_text(int16_t row, int16_t column, const char* text, int16_t attribute) {
    uint16_t at = cell_offset(row, column);
    for (; *text; ++text, at = (uint16_t)(at + 2)) {
        video_write8(at, (uint8_t)*text);
        video_write8((uint16_t)(at + 1), (uint8_t)attribute);
    }
}
