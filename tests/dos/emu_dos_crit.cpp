// EMUCRIT: creates CRIT.TXT with its own critical-error handler in place,
// once a key is pressed.
// The handler notes what DOS told it and what the InDOS and critical-error
// bytes held (found as a resident program finds them), then waits for a
// key through the BIOS: R retries, F fails the call, I ignores the error,
// A aborts the program.
#include "runtime/dos.h"
#include "runtime/intstub.h"
#include "runtime/regs.h"
#include "runtime/vectors.h"

FarPtr crit_no_prev;
FarPtr crit_indos;
FarPtr crit_flag;
volatile uint16_t crit_calls;
volatile uint16_t crit_ax;  // AH flags, AL drive
volatile uint16_t crit_di;  // error code
volatile uint16_t crit_flag_seen;
volatile uint16_t crit_indos_seen;
char crit_name[] = "CRIT.TXT";

extern "C" int crit_body(IntFrame* f) {
    crit_ax = f->ax;
    crit_di = f->di;
    crit_flag_seen = far_read8(crit_flag.seg, crit_flag.off);
    crit_indos_seen = far_read8(crit_indos.seg, crit_indos.off);
    crit_calls = (uint16_t)(crit_calls + 1);
    for (;;) {
        Regs k = regs_init();
        k.ah = 0x00;
        intcall(0x16, &k, &k);
        char ch = (char)(k.al | 0x20);
        uint8_t action = ch == 'i' ? 0 : ch == 'r' ? 1 : ch == 'a' ? 2 : ch == 'f' ? 3 : 0xFF;
        if (action != 0xFF) {
            f->al = action;
            return RT_IRET;
        }
    }
}
RT_INT_STUB(crit_int24, crit_body, crit_no_prev)

int dos_main(int, char**) {
    Regs r = regs_init();
    r.ah = 0x34;
    intcall(0x21, &r, &r);
    crit_indos = FarPtr{r.bx, r.es};
    DosVersion v = dos_version();
    if (v.major < 3) {
        crit_flag = FarPtr{(uint16_t)(crit_indos.off + 1), crit_indos.seg};
    } else if (v.major == 3 && v.minor == 0) {
        crit_flag = FarPtr{(uint16_t)(crit_indos.off - 1), crit_indos.seg};
    } else {
        r = regs_init();
        r.ax = 0x5D06;
        intcall(0x21, &r, &r);
        crit_flag = FarPtr{r.si, r.ds};
    }
    dos_set_vector(0x24, far_address_of(crit_int24));
    // The user (the test) gets the drive ready for trouble first.
    put_line("Press a key to create CRIT.TXT");
    r = regs_init();
    r.ah = 0x00;
    intcall(0x16, &r, &r);
    r = regs_init();
    r.ah = 0x3C;
    r.cx = 0;
    r.dx = (uint16_t)(uintptr_t)crit_name;
    intcall(0x21, &r, &r);
    if (r.carry()) {
        put_linef("create failed, error %04X, %d handler calls", (int)r.ax, (int)crit_calls);
        return 1;
    }
    uint16_t handle = r.ax;
    r = regs_init();
    r.ah = 0x3E;
    r.bx = handle;
    intcall(0x21, &r, &r);
    put_linef("created, %d handler calls", (int)crit_calls);
    return 0;
}
