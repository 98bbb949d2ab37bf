// STRESMIX: a program for the hot key to interrupt, doing by turns what
// programs do, in an order drawn from the seed:
//
//   STRESMIX seed
//
//   DOS calls    time, date, version, PSP, DTA, drive; a record written to
//                STRESS.DAT, read back and compared; a failed open whose
//                extended error must still be there a moment later
//   disk         one sector read through the disk BIOS (the test makes it slow)
//   console      INT 21h function 08h: waits for a key, DOS idling meanwhile
//   soak         the register soak for a few hundred to a few thousand rounds
//
// After every phase it checks that its own state is as it left it: the
// current PSP, its DTA, its INT 23h and INT 24h handlers (never called), a
// block of data against its checksum. It runs until the test sets mix_stop,
// then prints what it did and the first difference it met, if any; exit
// status 0 when everything was kept.
#include "runtime/dos.h"
#include "runtime/format.h"
#include "runtime/intstub.h"
#include "runtime/io.h"
#include "runtime/regs.h"
#include "runtime/string.h"
#include "runtime/vectors.h"
#include "tests/dos/stress_regs.h"

enum Phase { PHASE_DOS, PHASE_DISK, PHASE_CONSOLE, PHASE_SOAK, PHASES };

volatile uint16_t mix_ready;  // the test waits for this
volatile uint16_t mix_stop;   // the test sets it to end the run
volatile uint16_t mix_phase;  // the phase under way
volatile uint32_t mix_done[PHASES];
volatile uint16_t mix_failed;  // a difference was met
volatile uint16_t mix_int23_calls, mix_int24_calls;
char mix_failure[80];
FarPtr mix_no_prev;

extern "C" int mix_int23_body(IntFrame*) {
    mix_int23_calls = (uint16_t)(mix_int23_calls + 1);
    return RT_IRET;
}
extern "C" int mix_int24_body(IntFrame* f) {
    mix_int24_calls = (uint16_t)(mix_int24_calls + 1);
    f->al = 3;
    return RT_IRET;
}
RT_INT_STUB(mix_int23, mix_int23_body, mix_no_prev)
RT_INT_STUB(mix_int24, mix_int24_body, mix_no_prev)

namespace {

uint32_t rng;
uint32_t next_random() {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return rng;
}

uint8_t dta[128];
uint8_t block[1024];
uint16_t block_sum;
uint8_t record[32], readback[32];
uint8_t sector[512];
uint16_t own_psp, data_file;
FarPtr own_int23, own_int24;

bool dos3() { return dos_version().major >= 3; }

uint16_t checksum() {
    uint16_t s = 0;
    for (uint16_t i = 0; i < sizeof block; ++i) s = (uint16_t)((s << 1 | s >> 15) ^ block[i]);
    return s;
}

void fail(const char* what, unsigned seen, unsigned expected) {
    if (mix_failed) return;
    mix_failed = 1;
    rt_format(mix_failure, sizeof mix_failure, "%s %X, expected %X", what, seen, expected);
}

Regs dos(uint16_t ax) {
    Regs r = regs_init();
    r.ax = ax;
    intcall(0x21, &r, &r);
    return r;
}

uint16_t current_psp() {
    // Function 51h on DOS 2 is the one to use outside DOS; 62h from 3 on.
    return dos(dos3() ? 0x6200 : 0x5100).bx;
}

void check_state() {
    if (uint16_t psp = current_psp(); psp != own_psp) fail("PSP", psp, own_psp);
    Regs r = dos(0x2F00);
    if (r.bx != (uint16_t)(uintptr_t)dta || r.es != own_segment())
        fail("DTA", r.bx, (unsigned)(uintptr_t)dta);
    if (FarPtr v = dos_get_vector(0x23); !(v == own_int23)) fail("INT 23h", v.off, own_int23.off);
    if (FarPtr v = dos_get_vector(0x24); !(v == own_int24)) fail("INT 24h", v.off, own_int24.off);
    if (mix_int23_calls || mix_int24_calls) fail("handler calls", mix_int23_calls, mix_int24_calls);
    if (uint16_t s = checksum(); s != block_sum) fail("data block", s, block_sum);
}

void short_soak(uint32_t rounds, uint16_t flags) {
    SoakPlan plan = soak_plan(next_random(), flags);
    plan.limit = rounds;
    stress_soak(&plan);
    if (soak_failure != SOAK_KEPT) fail("soak register", soak_failure, (unsigned)soak_seen);
}

void dos_calls() {
    dos(0x2C00);  // time
    dos(0x2A00);  // date
    dos(0x3000);  // version
    dos(0x1900);  // current drive
    // A record out and back in.
    for (uint16_t i = 0; i < sizeof record; ++i) record[i] = (uint8_t)next_random();
    Regs r = regs_init();
    r.ax = 0x4200;  // to the start
    r.bx = data_file;
    intcall(0x21, &r, &r);
    r = regs_init();
    r.ah = 0x40;
    r.bx = data_file;
    r.cx = sizeof record;
    r.dx = (uint16_t)(uintptr_t)record;
    intcall(0x21, &r, &r);
    if (r.carry() || r.ax != sizeof record) fail("write", r.ax, sizeof record);
    r = regs_init();
    r.ax = 0x4200;
    r.bx = data_file;
    intcall(0x21, &r, &r);
    r = regs_init();
    r.ah = 0x3F;
    r.bx = data_file;
    r.cx = sizeof readback;
    r.dx = (uint16_t)(uintptr_t)readback;
    intcall(0x21, &r, &r);
    if (r.carry() || r.ax != sizeof readback || memcmp(record, readback, sizeof record) != 0)
        fail("read back", r.ax, sizeof readback);
    if (dos3()) {
        // An error of our own, which a pop-up in between must leave as it was.
        r = regs_init();
        r.ax = 0x3D00;
        r.dx = (uint16_t)(uintptr_t) "NOSUCH.FIL";
        intcall(0x21, &r, &r);
        short_soak(50 + next_random() % 200, SOAK_FLAGS_CLEAR);
        r = regs_init();
        r.ah = 0x59;
        intcall(0x21, &r, &r);
        if (r.ax != 2) fail("extended error", r.ax, 2);
    }
}

void disk_call() {
    Regs r = regs_init();
    r.ax = 0x0201;  // one sector of drive 80h
    r.cx = 0x0001;
    r.dx = 0x0080;
    r.bx = (uint16_t)(uintptr_t)sector;
    intcall(0x13, &r, &r);
}

void console_wait() {
    // An extended key comes as 0 and then its scan code.
    if ((dos(0x0800).al) == 0) dos(0x0800);
}

bool start() {
    own_psp = current_psp();
    Regs r = regs_init();
    r.ah = 0x1A;
    r.dx = (uint16_t)(uintptr_t)dta;
    intcall(0x21, &r, &r);
    dos_set_vector(0x23, far_address_of(mix_int23));
    dos_set_vector(0x24, far_address_of(mix_int24));
    own_int23 = dos_get_vector(0x23);
    own_int24 = dos_get_vector(0x24);
    for (uint16_t i = 0; i < sizeof block; ++i) block[i] = (uint8_t)next_random();
    block_sum = checksum();
    r = regs_init();
    r.ah = 0x3C;
    r.dx = (uint16_t)(uintptr_t) "STRESS.DAT";
    intcall(0x21, &r, &r);
    if (r.carry()) return false;
    data_file = r.ax;
    return true;
}

uint32_t parse_seed(const char* s) {
    uint32_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) v = v * 10 + (uint32_t)(*s - '0');
    return v;
}

}  // namespace

int dos_main(int argc, char** argv) {
    rng = (argc > 0 ? parse_seed(argv[0]) : 1) | 1;
    if (!start()) {
        put_line("cannot create STRESS.DAT");
        return 2;
    }
    mix_ready = 1;
    while (!mix_stop) {
        const uint32_t pick = next_random() % 16;
        const Phase phase = pick < 5    ? PHASE_DOS
                            : pick < 8  ? PHASE_DISK
                            : pick < 10 ? PHASE_CONSOLE
                                        : PHASE_SOAK;
        mix_phase = (uint16_t)phase;
        switch (phase) {
        case PHASE_DOS:
            dos_calls();
            break;
        case PHASE_DISK:
            disk_call();
            break;
        case PHASE_CONSOLE:
            console_wait();
            break;
        case PHASE_SOAK:
            short_soak(100 + next_random() % 3000, (next_random() & 1) ? SOAK_FLAGS_SET : SOAK_FLAGS_CLEAR);
            break;
        case PHASES:
            break;
        }
        mix_done[phase] = mix_done[phase] + 1;
        check_state();
    }
    Regs r = regs_init();
    r.ah = 0x3E;
    r.bx = data_file;
    intcall(0x21, &r, &r);
    put_linef("phases: DOS %d, disk %d, console %d, soak %d", (int)mix_done[PHASE_DOS],
              (int)mix_done[PHASE_DISK], (int)mix_done[PHASE_CONSOLE], (int)mix_done[PHASE_SOAK]);
    put_line(mix_failed ? mix_failure : "state kept");
    return mix_failed ? 1 : 0;
}
