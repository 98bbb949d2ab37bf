// The full-screen pop-up window with its twelve-entry menu.
#pragma once
#include <stdint.h>

#include "mixer/popup/menu.h"
#include "runtime/video.h"

// Opens the window over the interrupted program, runs its menu until Exit
// is chosen and gives back the screen, the cursor and the mouse driver's
// state. On a colour screen not in mode 3 the function line runs instead.
void main_window();

// Handlers of the menu entries, indexed like menu_labels.
extern void (*const menu_handlers[MENU_ENTRIES])();

// The window's state; the volume panel runs the title swap too.
extern int16_t current_item;
extern uint16_t exit_requested;
extern uint16_t pass_count;
extern uint16_t credit_pending;
extern int32_t title_swap_deadline;
extern uint16_t title_swap_done;
extern uint16_t mono_adapter;
extern uint16_t menu_has_mouse;
extern CursorState saved_cursor;

// Replaces the credit line by the version line once two seconds have
// passed since the window opened.
void title_swap_step();
