// Direct-write text screen operations. They only draw: which page, which
// mode and whether frames are wanted is decided by the main window.
#include "mixer/screen/text_screen.h"

#include "runtime/transient.h"
#include "runtime/video.h"

FarPtr text_page;
uint8_t screen_mode;
// Each is written before it is read, at every pop-up.
RT_NOINIT uint8_t screen_save[SAVE_BUFFER_BYTES];
RT_NOINIT uint8_t panel_save[PANEL_SAVE_BYTES];

#ifndef TAM_DOS
uint8_t host_video_memory[0x10000];
#endif

namespace {

enum class Copy { to_buffer, to_screen };

// The four save and restore operations: row after row, the rectangle's
// bytes go to or come from the buffer without gaps.
void copy_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t* buffer, Copy direction) {
    top = clamp_to_screen(top, SCREEN_ROWS - 1);
    bottom = clamp_to_screen(bottom, SCREEN_ROWS - 1);
    left = clamp_to_screen(left, SCREEN_COLUMNS - 1);
    right = clamp_to_screen(right, SCREEN_COLUMNS - 1);
    if (bottom < top || right < left) return;
    uint16_t row_bytes = (uint16_t)((right - left + 1) * 2);
    uint16_t at = cell_offset(top, left);
    for (uint16_t rows = (uint16_t)(bottom - top + 1); rows != 0; --rows) {
        if (direction == Copy::to_buffer)
            video_copy_in(buffer, at, row_bytes);
        else
            video_copy_out(at, buffer, row_bytes);
        buffer += row_bytes;
        at = (uint16_t)(at + SCREEN_ROW_BYTES);
    }
}

uint16_t cell(uint8_t ch, uint8_t attribute) { return (uint16_t)(ch | attribute << 8); }

// The characters of a frame's rows: first cell, the cells between, last.
constexpr uint8_t TOP_EDGE[] = {CH_UPPER_LEFT, CH_HORIZONTAL, CH_UPPER_RIGHT};
constexpr uint8_t BOTTOM_EDGE[] = {CH_LOWER_LEFT, CH_HORIZONTAL, CH_LOWER_RIGHT};
constexpr uint8_t SIDES[] = {CH_VERTICAL, CH_BLANK, CH_VERTICAL};

// One row of a frame from the cell at `at`: the first character, `inner`
// cells of the second, the third, all in the attribute.
void frame_row(uint16_t at, uint16_t inner, uint8_t attribute, const uint8_t* chars) {
    video_write16(at, cell(chars[0], attribute));
    video_fill_cells((uint16_t)(at + 2), cell(chars[1], attribute), inner);
    video_write16((uint16_t)(at + 2 + 2 * inner), cell(chars[2], attribute));
}

}  // namespace

void save_screen(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    copy_rect(top, left, bottom, right, screen_save, Copy::to_buffer);
}
void restore_screen(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    copy_rect(top, left, bottom, right, screen_save, Copy::to_screen);
}
void save_rect(const PanelArea& area) {
    copy_rect(area.top, area.left, area.bottom, area.right, panel_save, Copy::to_buffer);
}
void restore_rect(const PanelArea& area) {
    copy_rect(area.top, area.left, area.bottom, area.right, panel_save, Copy::to_screen);
}

void draw_box(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t attribute) {
    if (screen_mode != MODE_COLOUR_TEXT) return;  // no frames on the monochrome adapter
    uint8_t a = (uint8_t)attribute;
    // Without cells between, the last one still lands right after the
    // first, as a frame two columns wide needs.
    uint16_t inner = right - left > 1 ? (uint16_t)(right - left - 1) : 0;
    uint16_t at = cell_offset(top, left);
    frame_row(at, inner, a, TOP_EDGE);
    // Written after the top edge, so a one-row frame shows the bottom edge.
    frame_row(cell_offset(bottom, left), inner, a, BOTTOM_EDGE);
    for (int16_t row = (int16_t)(top + 1); row < bottom; ++row) {
        at = (uint16_t)(at + SCREEN_ROW_BYTES);
        frame_row(at, inner, a, SIDES);
    }
}

void draw_text(int16_t row, int16_t column, const char* text, int16_t attribute) {
    uint16_t at = cell_offset(row, column);
    for (; *text; ++text, at = (uint16_t)(at + 2))
        video_write16(at, cell((uint8_t)*text, (uint8_t)attribute));
}
