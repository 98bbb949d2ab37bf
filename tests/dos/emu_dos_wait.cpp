// EMUWAIT: waits for a key in a DOS console read (function 01h) while
// watching the idle interrupt that DOS issues meanwhile: how often it came
// and what the InDOS byte said each time. With /B it has a Ctrl-C handler
// of its own that lets the read go on.
#include "runtime/dos.h"
#include "runtime/intstub.h"
#include "runtime/regs.h"
#include "runtime/vectors.h"

FarPtr wait_prev_int28;
FarPtr wait_indos;
volatile uint16_t wait_idle_calls;
volatile uint16_t wait_indos_min = 0xFFFF;
volatile uint16_t wait_indos_max;

FarPtr wait_no_prev;
volatile uint16_t wait_breaks;

extern "C" int wait_break_body(IntFrame*) {
    wait_breaks = (uint16_t)(wait_breaks + 1);
    return RT_IRET;
}
RT_INT_STUB(wait_int23, wait_break_body, wait_no_prev)

extern "C" int wait_idle_body(IntFrame*) {
    uint8_t v = far_read8(wait_indos.seg, wait_indos.off);
    wait_idle_calls = (uint16_t)(wait_idle_calls + 1);
    if (v < wait_indos_min) wait_indos_min = v;
    if (v > wait_indos_max) wait_indos_max = v;
    return RT_CHAIN;
}
RT_INT_STUB(wait_int28, wait_idle_body, wait_prev_int28)

int dos_main(int argc, char** argv) {
    if (argc > 0 && argv[0][0] == '/' && (argv[0][1] | 0x20) == 'b')
        dos_set_vector(0x23, far_address_of(wait_int23));
    Regs r = regs_init();
    r.ah = 0x34;
    intcall(0x21, &r, &r);
    wait_indos = FarPtr{r.bx, r.es};
    wait_prev_int28 = dos_get_vector(0x28);
    dos_set_vector(0x28, far_address_of(wait_int28));
    put_text("Press a key: ");
    r = regs_init();
    r.ah = 0x01;
    intcall(0x21, &r, &r);
    dos_set_vector(0x28, wait_prev_int28);
    put_line("");
    put_linef("key %c after %d idle calls, InDOS %d to %d", r.al, (int)wait_idle_calls, (int)wait_indos_min,
              (int)wait_indos_max);
    return wait_idle_calls > 0 ? 0 : 1;
}
