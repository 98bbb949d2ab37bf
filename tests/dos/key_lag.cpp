// KEYLAG code: a resident program that hooks INT 09h after TAM-MIX, the way
// a keyboard utility would. It reads port 60h first and, when the byte is
// `code` (hex), works for lag_turns turns (a test sets it, 0 at the start)
// before it passes the interrupt on; every other byte goes on at once.
#include "runtime/dos.h"
#include "runtime/intstub.h"
#include "runtime/io.h"
#include "runtime/regs.h"
#include "runtime/string.h"
#include "runtime/vectors.h"

extern "C" char _end[];

FarPtr lag_prev;
uint8_t lag_code;
volatile uint16_t lag_turns;

extern "C" int lag_body(IntFrame*) {
    if (inb(0x60) == lag_code) {
        for (uint16_t i = lag_turns; i != 0; --i) asm volatile("");
    }
    return RT_CHAIN;
}
RT_INT_STUB(lag_entry, lag_body, lag_prev)

int dos_main(int argc, char** argv) {
    if (argc < 1) {
        put_line("usage: KEYLAG code");
        return 1;
    }
    for (const char* s = argv[0]; *s; ++s) {
        char c = rt_toupper(*s);
        lag_code = (uint8_t)(lag_code * 16 + (c >= 'A' ? c - 'A' + 10 : c - '0'));
    }
    lag_prev = dos_get_vector(0x09);
    dos_set_vector(0x09, far_address_of(lag_entry));
    put_linef("KEYLAG resident, lagging after %02X", lag_code);
    Regs r = regs_init();
    r.ax = 0x3100;
    r.dx = (uint16_t)(((uintptr_t)_end + 15u) >> 4);
    intcall(0x21, &r, &r);
    return 1;
}
