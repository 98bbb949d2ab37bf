#include "mixer/screen/mouse.h"

#include "runtime/far.h"
#include "runtime/regs.h"
#include "runtime/transient.h"
#include "runtime/vectors.h"

RT_NOINIT uint8_t mou_state[MOUSE_STATE_BYTES];  // saved into before it is restored
uint16_t mou_state_bytes;

namespace {

constexpr uint8_t IRET_OPCODE = 0xCF;

// What the last mou_driver_found saw; the vector does not change while a
// pop-up runs, so the calls need not ask DOS for it each time.
bool driver_present;

// The registers a driver call answers in. Eight bytes come back in
// registers, where a whole Regs would be copied through the caller's stack.
struct MouseAnswer {
    uint16_t ax, bx, cx, dx;
};

// One driver call. Without a driver nothing is called and every output is 0.
MouseAnswer mouse_call(uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r = regs_init();  // all outputs 0 when no driver answers
    if (driver_present) {
        r.ax = function;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        intcall(0x33, &r, &r);
    }
    return MouseAnswer{r.ax, r.bx, r.cx, r.dx};
}

}  // namespace

bool mou_driver_found() {
    FarPtr v = dos_get_vector(0x33);
    driver_present = !(v.seg == 0 && v.off == 0) && far_read8(v.seg, v.off) != IRET_OPCODE;
    return driver_present;
}

uint16_t mou_reset() { return mouse_call(0x00).ax; }
void mou_show() { mouse_call(0x01); }
void mou_hide() { mouse_call(0x02); }

MouseReading mou_read() {
    MouseAnswer r = mouse_call(0x03);
    return MouseReading{r.bx, (int16_t)r.cx, (int16_t)r.dx};
}

void mou_move(int16_t x, int16_t y) { mouse_call(0x04, 0, (uint16_t)x, (uint16_t)y); }

MouseCount mou_presses(uint16_t button) {
    MouseAnswer r = mouse_call(0x05, button);
    return MouseCount{r.bx, (int16_t)r.cx, (int16_t)r.dx};
}

MouseCount mou_releases(uint16_t button) {
    MouseAnswer r = mouse_call(0x06, button);
    return MouseCount{r.bx, (int16_t)r.cx, (int16_t)r.dx};
}

void mou_limit_x(int16_t smallest, int16_t largest) {
    mouse_call(0x07, 0, (uint16_t)smallest, (uint16_t)largest);
}
void mou_limit_y(int16_t smallest, int16_t largest) {
    mouse_call(0x08, 0, (uint16_t)smallest, (uint16_t)largest);
}

uint16_t mou_state_size() { return mouse_call(0x15).bx; }

// ES is our own segment (regs_init), so ES:DX is mou_state.
void mou_save_state() { mouse_call(0x16, 0, 0, (uint16_t)(uintptr_t)mou_state); }
void mou_restore_state() { mouse_call(0x17, 0, 0, (uint16_t)(uintptr_t)mou_state); }

void mou_keep_driver_state() {
    if (!driver_present) return;
    mou_state_bytes = mou_state_size();
    if (mou_state_bytes < MOUSE_STATE_BYTES) mou_save_state();
}

void mou_give_back_driver_state(bool had_mouse) {
    if (mou_state_bytes < MOUSE_STATE_BYTES && had_mouse) mou_restore_state();
}
