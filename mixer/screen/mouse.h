// The mouse driver, through INT 33h. mou_driver_found looks for a driver at
// the start of every pop-up; without one every other operation does nothing
// and reports zeros, so the pop-up works with the keyboard alone.
//
// Positions are the driver's units for the 80 x 25 text screen: 8 per
// column and 8 per row.
#pragma once
#include <stdint.h>

constexpr uint16_t MOUSE_LEFT = 0;
constexpr uint16_t MOUSE_RIGHT = 1;
constexpr uint16_t MOUSE_STATE_BYTES = 1000;

// The screen column or row that a driver position lies in.
constexpr int16_t pointer_cell(int16_t units) { return (int16_t)(units / 8); }

struct MouseReading {  // function 03h
    uint16_t buttons;  // bit 0 left, bit 1 right
    int16_t x, y;
};

struct MouseCount {  // functions 05h and 06h
    uint16_t count;  // since the last call for that button
    int16_t x, y;    // where the last press or release was
};

// The driver's whole state while a pop-up is open, and its size as the
// driver last reported it; saved and restored only when below 1000 bytes.
extern uint8_t mou_state[MOUSE_STATE_BYTES];
extern uint16_t mou_state_bytes;

#ifdef TAM_DOS
// A driver is there: the INT 33h vector is set and does not point at IRET.
// The answer holds for every call after it, until it is asked again.
bool mou_driver_found();

uint16_t mou_reset();  // FFFFh when a mouse answered
void mou_show();
void mou_hide();
MouseReading mou_read();
void mou_move(int16_t x, int16_t y);
MouseCount mou_presses(uint16_t button);
MouseCount mou_releases(uint16_t button);
void mou_limit_x(int16_t smallest, int16_t largest);
void mou_limit_y(int16_t smallest, int16_t largest);
uint16_t mou_state_size();
void mou_save_state();
void mou_restore_state();

// Around a pop-up: remember the driver's state (when a driver is there and
// the state fits), and give it back when the pop-up had a mouse.
void mou_keep_driver_state();
void mou_give_back_driver_state(bool had_mouse);
#endif
