// The keyboard BIOS (INT 16h). A keystroke is one word: the character code
// in the low byte, the scan code in the high byte.
#pragma once
#include <stdint.h>

// True when a keystroke waits in the BIOS buffer; it stays there.
bool key_waiting();
// Takes the next keystroke out of the buffer; waits when there is none.
uint16_t read_key();
// Takes out every keystroke that waits, and returns at once.
void empty_key_buffer();
// The BIOS shift state (AL: 1 right Shift, 2 left Shift, 4 Ctrl, 8 Alt...).
uint16_t shift_state();
