// Panels not built yet: choosing their entries returns to the menu at once.
#include "mixer/popup/panels.h"

void card_reset_dialog() {}
void volume_panel(uint8_t) {}
void fm_steering_panel() {}
void adc_input_panel() {}
void adc_test_panel() {}
void stereo_mono_panel() {}
