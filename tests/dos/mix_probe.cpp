// MIXPROBE: the program a pop-up interrupts, for the resident core's tests.
//
//   MIXPROBE SPIN      own DTA, INT 23h/24h handlers and extended error;
//                      spins without calling DOS until the test sets
//                      probe_release, then reports what is still the same
//   MIXPROBE DISK      one disk BIOS call (made slow by the test), then
//                      spins like SPIN and reports the keyboard buffer
//   MIXPROBE DISKPARM dl   the disk BIOS's drive parameters for drive dl
//                      (hex); reports the carry flag, AH and whether
//                      interrupts are enabled after the call
//   MIXPROBE MUX ax bx cx dx   INT 2Fh with these (hex) registers, SI, DI,
//                      BP set to 5151h, D1D1h, B9B9h; reports all of them
#include "runtime/dos.h"
#include "runtime/intstub.h"
#include "runtime/io.h"
#include "runtime/regs.h"
#include "runtime/string.h"
#include "runtime/vectors.h"

volatile uint16_t probe_ready;      // the test waits for this before a key
volatile uint16_t probe_release;    // the test sets it to end the spin
volatile uint16_t probe_disk_done;  // the disk call has come back
volatile uint32_t probe_counter;    // advances while the probe runs
volatile uint16_t probe_int23_calls;
volatile uint16_t probe_int24_calls;
uint8_t probe_dta[128];
FarPtr probe_no_prev;

extern "C" int probe_int23_body(IntFrame*) {
    probe_int23_calls = (uint16_t)(probe_int23_calls + 1);
    return RT_IRET;
}
extern "C" int probe_int24_body(IntFrame* f) {
    probe_int24_calls = (uint16_t)(probe_int24_calls + 1);
    f->al = 3;
    return RT_IRET;
}
RT_INT_STUB(probe_int23, probe_int23_body, probe_no_prev)
RT_INT_STUB(probe_int24, probe_int24_body, probe_no_prev)

namespace {

struct Context {
    FarPtr dta;
    uint16_t psp;
    FarPtr int23, int24;
    uint16_t err_ax, err_bx, err_cx;
};

bool dos3() { return dos_version().major >= 3; }

Context read_context() {
    Context c{};
    Regs r = regs_init();
    r.ah = 0x2F;
    intcall(0x21, &r, &r);
    c.dta = FarPtr{r.bx, r.es};
    r = regs_init();
    r.ah = dos3() ? 0x62 : 0x51;
    intcall(0x21, &r, &r);
    c.psp = r.bx;
    c.int23 = dos_get_vector(0x23);
    c.int24 = dos_get_vector(0x24);
    if (dos3()) {
        r = regs_init();
        r.ah = 0x59;
        intcall(0x21, &r, &r);
        c.err_ax = r.ax;
        c.err_bx = r.bx;
        c.err_cx = r.cx;
    }
    return c;
}

void same(const char* what, bool is_same) { put_linef("%s %s", what, is_same ? "same" : "CHANGED"); }

void spin_until_released() {
    probe_ready = 1;
    while (probe_release == 0) probe_counter = probe_counter + 1;
}

void report_keyboard() {
    Regs r = regs_init();
    r.ah = 0x01;
    intcall(0x16, &r, &r);
    if (r.flags & FLAG_ZERO)
        put_line("keyboard buffer empty");
    else
        put_linef("key waiting %04X", r.ax);
}

int spin() {
    dos_set_vector(0x23, far_address_of(probe_int23));
    dos_set_vector(0x24, far_address_of(probe_int24));
    Regs r = regs_init();
    r.ah = 0x1A;
    r.dx = (uint16_t)(uintptr_t)probe_dta;
    intcall(0x21, &r, &r);
    // An error of our own for DOS to keep: open a file that is not there.
    r = regs_init();
    r.ax = 0x3D00;
    r.dx = (uint16_t)(uintptr_t) "NOSUCH.FIL";
    intcall(0x21, &r, &r);

    Context before = read_context();
    spin_until_released();
    Context after = read_context();

    same("DTA", before.dta == after.dta);
    same("PSP", before.psp == after.psp);
    same("INT 23h", before.int23 == after.int23);
    same("INT 24h", before.int24 == after.int24);
    same("extended error",
         before.err_ax == after.err_ax && before.err_bx == after.err_bx && before.err_cx == after.err_cx);
    put_linef("INT 23h calls %d, INT 24h calls %d", probe_int23_calls, probe_int24_calls);
    report_keyboard();
    return 0;
}

uint8_t sector[512];

int disk() {
    probe_ready = 1;
    Regs r = regs_init();
    r.ax = 0x0201;  // read one sector of drive 80h
    r.cx = 0x0001;
    r.dx = 0x0080;
    r.bx = (uint16_t)(uintptr_t)sector;
    intcall(0x13, &r, &r);
    probe_disk_done = 1;
    while (probe_release == 0) probe_counter = probe_counter + 1;
    report_keyboard();
    return 0;
}

uint16_t hex(const char* s);

int disk_parameters(int argc, char** argv) {
    if (argc < 2) return 1;
    Regs r = regs_init();
    r.ah = 0x08;
    r.dl = (uint8_t)hex(argv[1]);
    intcall(0x13, &r, &r);
    put_linef("carry %d status %02X IF %d", r.carry() ? 1 : 0, r.ah, (r.flags & FLAG_INTERRUPT) ? 1 : 0);
    return 0;
}

uint16_t hex(const char* s) {
    uint16_t v = 0;
    for (; *s; ++s) {
        char c = rt_toupper(*s);
        v = (uint16_t)(v * 16 + (c >= 'A' ? c - 'A' + 10 : c - '0'));
    }
    return v;
}

int mux(int argc, char** argv) {
    if (argc < 5) return 1;
    Regs r = regs_init();
    r.ax = hex(argv[1]);
    r.bx = hex(argv[2]);
    r.cx = hex(argv[3]);
    r.dx = hex(argv[4]);
    r.si = 0x5151;
    r.di = 0xD1D1;
    r.bp = 0xB9B9;
    intcall(0x2F, &r, &r);
    put_linef("AX=%04X BX=%04X CX=%04X DX=%04X SI=%04X DI=%04X BP=%04X DS=%s ES=%s", r.ax, r.bx, r.cx, r.dx,
              r.si, r.di, r.bp, r.ds == own_segment() ? "same" : "CHANGED",
              r.es == own_segment() ? "same" : "CHANGED");
    return 0;
}

}  // namespace

int dos_main(int argc, char** argv) {
    if (argc < 1) return 1;
    const char* mode = argv[0];
    if (rt_strncasecmp(mode, "SPIN", 5) == 0) return spin();
    if (rt_strncasecmp(mode, "DISKPARM", 9) == 0) return disk_parameters(argc, argv);
    if (rt_strncasecmp(mode, "DISK", 5) == 0) return disk();
    if (rt_strncasecmp(mode, "MUX", 4) == 0) return mux(argc, argv);
    put_line("MIXPROBE SPIN | DISK | DISKPARM dl | MUX ax bx cx dx");
    return 1;
}
