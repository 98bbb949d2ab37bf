// MIXHOOK [n [f]]: a resident program that hooks interrupt n (hex, 08h when
// not given) and passes every call on, the way any TSR loaded after TAM-MIX
// would. With f (hex), a call with AH = f is held, interrupts enabled, until
// a test sets hook_release: hook_held says it is being held.
#include "runtime/dos.h"
#include "runtime/hookstub.h"
#include "runtime/io.h"
#include "runtime/regs.h"
#include "runtime/string.h"
#include "runtime/vectors.h"

extern "C" char _end[];

FarPtr hook_prev;
uint16_t hook_wanted;  // 0: every call goes straight on
uint8_t hold_ah;
volatile uint16_t hook_held;
volatile uint16_t hook_release;

extern "C" int hook_body(IntFrame* f) {
    if (f->ah == hold_ah && hook_release == 0) {
        hook_held = 1;
        sti();
        while (hook_release == 0) {
        }
        cli();
    }
    return RT_CHAIN;
}

namespace {
uint8_t hex_value(const char* s) {
    uint8_t v = 0;
    for (; *s; ++s) {
        char c = rt_toupper(*s);
        v = (uint8_t)(v * 16 + (c >= 'A' ? c - 'A' + 10 : c - '0'));
    }
    return v;
}
}  // namespace
RT_INT_STUB_IF_SET(hook_entry, hook_body, hook_prev, hook_wanted)

int dos_main(int argc, char** argv) {
    uint8_t vector = argc > 0 ? hex_value(argv[0]) : 0x08;
    if (argc > 1) {
        hold_ah = hex_value(argv[1]);
        hook_wanted = 1;
    }
    hook_prev = dos_get_vector(vector);
    dos_set_vector(vector, far_address_of(hook_entry));
    put_linef("MIXHOOK resident on %02X", vector);
    uint16_t paragraphs = (uint16_t)(((uintptr_t)_end + 15u) >> 4);
    Regs r = regs_init();
    r.ax = 0x3100;
    r.dx = paragraphs;
    intcall(0x21, &r, &r);
    return 1;
}
