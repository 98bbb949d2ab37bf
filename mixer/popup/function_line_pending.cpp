// The function line is not built yet: on a screen the window cannot use,
// the pop-up returns without drawing.
#include "mixer/popup/function_line.h"

void function_line(uint8_t) {}
