/*
 * Wraps single INT 21h calls: each function fills a fresh register block, makes the call and picks
 * its result out of the same block. Only allocating and resizing look at the carry flag; the
 * others report no failure to the caller.
 */
#include "runtime/process.h"

#include "runtime/regs.h"

uint16_t dos_get_psp() {
    Regs r = regs_init();
    r.ah = 0x62;
    intcall(0x21, &r, &r);
    return r.bx;
}

uint16_t dos_get_psp_v2() {
    Regs r = regs_init();
    r.ah = 0x51;
    intcall(0x21, &r, &r);
    return r.bx;
}

void dos_set_psp(uint16_t psp) {
    Regs r = regs_init();
    r.ah = 0x50;
    r.bx = psp;
    intcall(0x21, &r, &r);
}

FarPtr dos_get_dta() {
    Regs r = regs_init();
    r.ah = 0x2F;
    intcall(0x21, &r, &r);
    return FarPtr{r.bx, r.es};
}

void dos_set_dta(FarPtr dta) {
    Regs r = regs_init();
    r.ah = 0x1A;
    // Replaces our own segment from regs_init, since the DTA may belong to another program.
    r.ds = dta.seg;
    r.dx = dta.off;
    intcall(0x21, &r, &r);
}

ExtErrorRecord dos_get_ext_error() {
    Regs r = regs_init();
    r.ah = 0x59;
    r.bx = 0x0000;
    intcall(0x21, &r, &r);
    return ExtErrorRecord{r.ax, r.bx, r.cx};
}

void dos_set_ext_error(const ExtErrorRecord& record) {
    // Function 5D0Ah reads eleven words; after the three saved ones come
    // DX, SI, DI, DS, ES, a reserved word, the computer and the process,
    // none of which the record has: zero (this computer).
    struct {
        ExtErrorRecord error;
        uint16_t rest[8];
    } list = {record, {}};
    Regs r = regs_init();
    r.ax = 0x5D0A;
    // The offset is enough: DS is already our segment, and the stack lies in it too.
    r.dx = (uint16_t)(uintptr_t)&list;
    intcall(0x21, &r, &r);
}

uint16_t dos_allocate_memory(uint16_t paragraphs) {
    Regs r = regs_init();
    r.ah = 0x48;
    r.bx = paragraphs;
    intcall(0x21, &r, &r);
    // On failure AX holds an error code, which must not be taken for a segment.
    return r.carry() ? 0 : r.ax;
}

void dos_free_memory(uint16_t segment) {
    Regs r = regs_init();
    r.ah = 0x49;
    r.es = segment;
    intcall(0x21, &r, &r);
}

bool dos_resize_memory(uint16_t segment, uint16_t paragraphs) {
    Regs r = regs_init();
    r.ah = 0x4A;
    r.es = segment;
    r.bx = paragraphs;
    intcall(0x21, &r, &r);
    // On failure DOS also leaves the largest possible size in BX; it is not passed on.
    return !r.carry();
}

void dos_keep_resident(uint16_t paragraphs, uint8_t status) {
    Regs r = regs_init();
    r.ah = 0x31;
    r.al = status;
    r.dx = paragraphs;
    intcall(0x21, &r, &r);
    // The function is declared noreturn, so if DOS did come back, execution must stay here.
    for (;;) asm volatile("hlt");
}
