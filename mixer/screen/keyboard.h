// The pop-up's keys, as the keyboard BIOS (runtime/keyboard.h) gives them:
// the character code in the low byte and the scan code in the high byte;
// the scan code matters only when the character code is 0.
#pragma once
#include <stdint.h>

#ifdef TAM_DOS
#include "runtime/keyboard.h"
#endif

// Character codes.
constexpr uint8_t CHAR_ENTER = 0x0D;
constexpr uint8_t CHAR_ESC = 0x1B;
// Scan codes of keys without a character.
constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_DOWN = 0x50;
constexpr uint8_t SCAN_LEFT = 0x4B;
constexpr uint8_t SCAN_RIGHT = 0x4D;

constexpr uint8_t key_char(uint16_t key) { return (uint8_t)key; }
constexpr uint8_t key_scan(uint16_t key) { return (uint8_t)(key >> 8); }
