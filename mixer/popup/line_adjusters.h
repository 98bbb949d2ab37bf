// The function line's adjusters: one per menu entry, each showing the
// entry's setting on row 24 next to its label, changing it with the left and
// right cursor keys and writing every change to the mixer at once. An
// adjuster returns once a key that leaves the entry was read and no further
// key waits; that key is left in line_key for the function line.
//
// Everything is drawn through the video BIOS, which combines the text with
// a graphics picture by exclusive-or: drawing a value a second time in the
// same attribute takes it away again. Mode 13h has no exclusive-or; there
// the value field is blanked before and after instead.
#pragma once
#include <stdint.h>

#include "mixer/popup/menu.h"
#include "mixer/screen/keyboard.h"

constexpr uint8_t MODE_256_COLOURS = 0x13;
constexpr int16_t LINE_ROW = 24;

// Attributes handed to draw_text_bios (which sets bit 7 itself).
constexpr uint8_t ATTR_LINE_VALUE = 0x6E;
constexpr uint8_t ATTR_LINE_BLANK = 0x07;

// The keys that leave an entry, as line_key holds them: the character code
// of Enter and Esc, the scan code of cursor up and down. 0 while an
// adjuster runs.
constexpr uint16_t LINE_KEY_ENTER = 0x0D;
constexpr uint16_t LINE_KEY_ESC = 0x1B;
constexpr uint16_t LINE_KEY_UP = 0x48;
constexpr uint16_t LINE_KEY_DOWN = 0x50;

constexpr bool is_leaving_key(uint16_t code) {
    return code == LINE_KEY_ENTER || code == LINE_KEY_ESC || code == LINE_KEY_UP || code == LINE_KEY_DOWN;
}

// The line_key code of a keystroke, 0 for a key that does not leave.
constexpr uint16_t leaving_code(uint16_t key) {
    switch (key_char(key)) {
    case CHAR_ENTER:
        return LINE_KEY_ENTER;
    case CHAR_ESC:
        return LINE_KEY_ESC;
    case 0:
        return (key_scan(key) == SCAN_UP || key_scan(key) == SCAN_DOWN) ? key_scan(key) : 0;
    default:
        return 0;
    }
}

// The key that left the last adjuster.
extern uint16_t line_key;
// Indexed like menu_labels.
extern void (*const line_adjusters[MENU_ENTRIES])();

// How the left and right keys move a choice.
constexpr uint8_t level_step(uint8_t level, bool left, uint8_t top) {
    if (left) return level == 0 ? 0 : (uint8_t)(level - 1);
    return level >= top ? top : (uint8_t)(level + 1);
}
constexpr uint8_t fm_steering_step(uint8_t choice, bool left) {
    return (uint8_t)((left ? choice + 1 : choice + 3) & 3);
}
// Indices 2 and 6 are the microphone's second encoding: they are stepped
// over, so the six distinct settings come round in turn.
constexpr uint8_t adc_input_step(uint8_t index, bool left) {
    if (left) {
        index = (uint8_t)((index + 1) & 7);
        if (index == 2 || index == 6) ++index;
    } else {
        index = (uint8_t)((index + 7) & 7);
        if (index == 2 || index == 6) --index;
    }
    return index;
}

#ifdef TAM_DOS
void adjust_level(uint8_t mode, uint8_t reg, uint8_t level);
void adjust_reset();
void adjust_fm_channel();
void adjust_adc_channel();
void adjust_stereo();
void adjust_nothing();
#endif
