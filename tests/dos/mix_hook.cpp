// MIXHOOK [n]: a resident program that hooks interrupt n (hex, 08h when not
// given) and passes every call on, the way any TSR loaded after TAM-MIX
// would.
#include "runtime/dos.h"
#include "runtime/hookstub.h"
#include "runtime/regs.h"
#include "runtime/string.h"
#include "runtime/vectors.h"

extern "C" char _end[];

FarPtr hook_prev;
uint16_t hook_wanted;  // stays 0: every call goes straight on

extern "C" int hook_body(IntFrame*) { return RT_CHAIN; }
RT_INT_STUB_IF_SET(hook_entry, hook_body, hook_prev, hook_wanted)

int dos_main(int argc, char** argv) {
    uint8_t vector = 0x08;
    if (argc > 0) {
        vector = 0;
        for (const char* s = argv[0]; *s; ++s) {
            char c = rt_toupper(*s);
            vector = (uint8_t)(vector * 16 + (c >= 'A' ? c - 'A' + 10 : c - '0'));
        }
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
