// The full-screen pop-up window with its twelve-entry menu.
#pragma once
#include <stdint.h>

#include "mixer/popup/menu.h"

// Opens the window over the interrupted program, runs its menu until Exit
// is chosen and gives back the screen, the cursor and the mouse driver's
// state. On a colour screen not in mode 3 the function line runs instead.
void main_window();

// Handlers of the menu entries, indexed like menu_labels.
extern void (*const menu_handlers[MENU_ENTRIES])();

// The highlighted menu entry; the function line moves it too.
extern int16_t current_item;

// Replaces the credit line by the version line once two seconds have
// passed since the window opened.
void title_swap_step();
