/*
 * Sets the menu's limits before the move, so 0,0 lands on column 26, row 7.
 */
#include "mixer/popup/panel_mouse.h"

#include "mixer/screen/mouse.h"

void back_to_menu_pointer() {
    mou_limit_x(MENU_POINTER_X_MIN, MENU_POINTER_X_MAX);
    mou_limit_y(MENU_POINTER_Y_MIN_AFTER_PANEL, MENU_POINTER_Y_MAX);
    mou_move(0, 0);  // clamped to the corner
    mou_show();
}
