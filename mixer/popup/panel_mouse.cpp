#include "mixer/popup/panel_mouse.h"

#include "mixer/screen/mouse.h"

void back_to_menu_pointer() {
    mou_limit_x(208, 408);
    mou_limit_y(56, 152);
    mou_move(0, 0);  // clamped to the corner
    mou_show();
}
