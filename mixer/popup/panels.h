// The panels the main menu starts. Each runs its own loop on top of the
// window, puts back the screen area it covered and returns when closed.
#pragma once
#include <stdint.h>

void card_reset_dialog();
void volume_panel(uint8_t reg);
void fm_steering_panel();
void adc_input_panel();
void adc_test_panel();
void stereo_mono_panel();
