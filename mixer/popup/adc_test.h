// The input test: while it is on, the pop-up's idle loops take one sample
// at a time from the DSP and mark it as a note on row 22, so a louder input
// spreads the marks further.
#pragma once
#include <stdint.h>

constexpr int16_t ADC_TEST_ROW = 22;
constexpr uint8_t ADC_MARK_CHAR = 0x0E;  // the music note of the PC character set
constexpr uint8_t DSP_DIRECT_ADC = 0x20;
constexpr uint16_t DSP_WAIT_READS = 200;

// Samples 0-255 spread over columns 6-69.
constexpr int16_t adc_mark_column(uint8_t sample) { return (int16_t)(6 + (sample >> 2)); }
// The colour of new marks follows the caller's counter, changing every 256
// turns; while its high byte is 0 the marks are invisible.
constexpr uint8_t adc_mark_attribute(uint16_t counter) { return (uint8_t)((counter >> 8) & 0x7F); }

// 1 while the test is on. The ADC test panel switches it; the main window
// switches it off whenever it closes.
extern uint8_t adc_test_on;

#ifdef TAM_DOS
// One sample and its mark; the caller counts its turns in `counter`.
void adc_test_tick(uint16_t counter);
#endif
