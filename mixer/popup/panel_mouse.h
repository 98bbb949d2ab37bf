// What every panel does with the pointer when it closes: back into the
// menu frame, on its top left corner, and shown.
#pragma once
#include <stdint.h>

// The menu frame in the driver's units (8 a column, 8 a row): the pointer
// stays within columns 26 to 51 and rows 6 (7 after a panel) to 19.
constexpr int16_t MENU_POINTER_X_MIN = 208;
constexpr int16_t MENU_POINTER_X_MAX = 408;
constexpr int16_t MENU_POINTER_Y_MIN = 48;
constexpr int16_t MENU_POINTER_Y_MIN_AFTER_PANEL = 56;
constexpr int16_t MENU_POINTER_Y_MAX = 152;

#ifdef TAM_DOS
// Columns 26-51 and rows 7-19; the main window's own set-up starts at row
// 6, the panels give the menu one row less at the top.
void back_to_menu_pointer();
#endif
