// The main menu: twelve entries, each a label and a handler, shown one per
// row in the menu frame; and the window's fixed texts.
#pragma once
#include <stdint.h>

#include "mixer/popup/card.h"

constexpr int16_t MENU_ENTRIES = 12;
constexpr int16_t MENU_EXIT = 11;
constexpr int16_t MENU_ADC_TEST = 9;
constexpr int16_t MENU_COLUMN = 28;
constexpr int16_t MENU_FIRST_ROW = 7;
// The pointer is over a label in these columns.
constexpr int16_t MENU_POINTER_LEFT = 27;
constexpr int16_t MENU_POINTER_RIGHT = 50;

constexpr uint8_t ATTR_MENU_NORMAL = 0x17;
constexpr uint8_t ATTR_MENU_HIGHLIGHT = 0x6E;

// The mixer register of each volume entry (entries 1 to 6); 0 elsewhere.
constexpr uint8_t menu_volume_register[MENU_ENTRIES] = {
    0, REG_MASTER, REG_VOC, REG_LINE, REG_CD, REG_MIC, REG_FM, 0, 0, 0, 0, 0,
};

// The eighteen-character labels, indexed by entry.
extern const char* const menu_labels[MENU_ENTRIES];

extern const char TITLE_TEXT[];
extern const char CREDIT_TEXT[];
extern const char VERSION_TEXT[];
extern const char ADC_TEST_OFF_TEXT[];

constexpr int16_t menu_row(int16_t entry) { return (int16_t)(entry + MENU_FIRST_ROW); }
// Up from the first entry goes to Exit, down from Exit to the first entry.
constexpr int16_t menu_entry_above(int16_t entry) { return entry == 0 ? MENU_EXIT : (int16_t)(entry - 1); }
constexpr int16_t menu_entry_below(int16_t entry) { return entry == MENU_EXIT ? 0 : (int16_t)(entry + 1); }
// The entry whose label lies under the pointer's cell, or -1.
constexpr int16_t menu_entry_at(int16_t column, int16_t row) {
    if (column < MENU_POINTER_LEFT || column > MENU_POINTER_RIGHT) return -1;
    int16_t entry = (int16_t)(row - MENU_FIRST_ROW);
    return (entry >= 0 && entry < MENU_ENTRIES) ? entry : -1;
}
