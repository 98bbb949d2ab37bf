// EMUTSR: a resident program. Started without arguments it hooks INT 08h
// (counting ticks) and INT 2Fh (multiplex id D0h), gives back its
// environment and stays resident. "EMUTSR /U" asks the resident copy to
// leave: the copy puts the vectors back, makes the requester its parent and
// the requester's continuation point its terminate address, and ends itself
// with function 4Ch, so that DOS frees it and goes on in the requester.
// "EMUTSR /H" is another resident program that only hooks INT 08h after it.
// Multiplex AL=02h makes the resident copy run a directory search of its own
// (with its own DTA), as a pop-up might in the middle of someone else's.
#include "runtime/dos.h"
#include "runtime/intstub.h"
#include "runtime/regs.h"
#include "runtime/resume.h"
#include "runtime/vectors.h"

extern "C" char _end[];

constexpr uint8_t kMuxId = 0xD0;

FarPtr tsr_prev_int08;
FarPtr tsr_prev_int2f;
volatile uint16_t tsr_ticks;
volatile uint16_t tsr_found;  // entries its own search found
uint16_t tsr_psp;
uint8_t tsr_dta[128];
char tsr_pattern[] = "*.*";

extern "C" int tsr_tick_body(IntFrame*) {
    tsr_ticks = (uint16_t)(tsr_ticks + 1);
    return RT_CHAIN;
}
RT_INT_STUB(tsr_int08, tsr_tick_body, tsr_prev_int08)

extern "C" int tsr_mux_body(IntFrame* f);
RT_INT_STUB(tsr_int2f, tsr_mux_body, tsr_prev_int2f)

namespace {

void dos(Regs& r) { intcall(0x21, &r, &r); }

uint16_t current_psp() {
    Regs r = regs_init();
    r.ah = 0x51;
    dos(r);
    return r.bx;
}

void set_psp(uint16_t seg) {
    Regs r = regs_init();
    r.ah = 0x50;
    r.bx = seg;
    dos(r);
}

void own_search() {
    Regs r = regs_init();
    r.ah = 0x2F;
    dos(r);
    FarPtr theirs{r.bx, r.es};
    r = regs_init();
    r.ah = 0x1A;
    r.dx = (uint16_t)(uintptr_t)tsr_dta;
    dos(r);
    uint16_t n = 0;
    r = regs_init();
    r.ah = 0x4E;
    r.cx = 0x10;
    r.dx = (uint16_t)(uintptr_t)tsr_pattern;
    dos(r);
    while (!r.carry()) {
        ++n;
        r = regs_init();
        r.ah = 0x4F;
        dos(r);
    }
    tsr_found = n;
    r = regs_init();
    r.ah = 0x1A;
    r.ds = theirs.seg;
    r.dx = theirs.off;
    dos(r);
}

}  // namespace

extern "C" int tsr_mux_body(IntFrame* f) {
    if (f->ah != kMuxId) return RT_CHAIN;
    if (f->al == 0x00) {
        f->al = 0xFF;
    } else if (f->al == 0x02) {
        own_search();
    } else if (f->al == 0x01) {
        if (!(dos_get_vector(0x08) == far_address_of(tsr_int08)) ||
            !(dos_get_vector(0x2F) == far_address_of(tsr_int2f))) {
            f->ax = 0xFFFF;  // someone hooked after us: stay
            return RT_IRET;
        }
        dos_set_vector(0x08, tsr_prev_int08);
        dos_set_vector(0x2F, tsr_prev_int2f);
        far_write16(tsr_psp, 0x16, current_psp());
        far_write16(tsr_psp, 0x0A, f->dx);
        far_write16(tsr_psp, 0x0C, f->bx);
        set_psp(tsr_psp);
        Regs r = regs_init();
        r.ax = 0x4C00;
        dos(r);  // does not come back
    }
    return RT_IRET;
}

namespace {
bool option(int argc, char** argv, char letter) {
    return argc > 0 && (argv[0][0] == '/' || argv[0][0] == '-') && (argv[0][1] | 0x20) == (letter | 0x20);
}

[[noreturn]] void stay_resident() {
    Regs r = regs_init();
    r.ah = 0x49;
    r.es = far_read16(own_psp_segment(), 0x2C);
    dos(r);
    r = regs_init();
    r.ax = 0x3100;
    r.dx = (uint16_t)(((uintptr_t)_end + 15u) >> 4);
    dos(r);
    for (;;) {
    }
}
}  // namespace

int dos_main(int argc, char** argv) {
    if (option(argc, argv, 'H')) {
        // Another resident program that takes INT 08h after the first copy.
        tsr_prev_int08 = dos_get_vector(0x08);
        dos_set_vector(0x08, far_address_of(tsr_int08));
        put_line("EMUTSR hooked INT 08h");
        stay_resident();
    }
    if (option(argc, argv, 'U')) {
        int result = rt_int2f_resumable((uint16_t)((kMuxId << 8) | 0x01), 2);
        if (result == 2) {
            put_line("EMUTSR removed");
            return 0;
        }
        put_line(result == 1 ? "EMUTSR was not resident" : "EMUTSR cannot be removed");
        return 1;
    }
    Regs r = regs_init();
    r.ax = (uint16_t)(kMuxId << 8);
    intcall(0x2F, &r, &r);
    if (r.al == 0xFF) {
        put_line("EMUTSR already resident");
        return 1;
    }
    tsr_psp = own_psp_segment();
    tsr_prev_int08 = dos_get_vector(0x08);
    tsr_prev_int2f = dos_get_vector(0x2F);
    dos_set_vector(0x08, far_address_of(tsr_int08));
    dos_set_vector(0x2F, far_address_of(tsr_int2f));
    put_line("EMUTSR resident");
    stay_resident();
}
