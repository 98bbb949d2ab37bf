// Keyboard polling through the keyboard BIOS. A keystroke is the character
// code in the low byte and the scan code in the high byte; the scan code
// matters only when the character code is 0.
#pragma once
#include <stdint.h>

constexpr uint8_t KEY_ENTER = 0x0D;
constexpr uint8_t KEY_ESC = 0x1B;
constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_DOWN = 0x50;
constexpr uint8_t SCAN_LEFT = 0x4B;
constexpr uint8_t SCAN_RIGHT = 0x4D;

constexpr uint8_t key_char(uint16_t key) { return (uint8_t)key; }
constexpr uint8_t key_scan(uint16_t key) { return (uint8_t)(key >> 8); }

#ifdef TAM_DOS
// True when a keystroke waits in the BIOS buffer; it stays there.
bool key_waiting();
// Takes the next keystroke out of the buffer (waits when there is none, so
// the screens ask key_waiting first).
uint16_t read_key();
#endif
