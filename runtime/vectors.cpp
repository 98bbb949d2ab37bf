/*
 * Reads and replaces interrupt vectors by two routes: a DOS call through a register block, or the
 * table in low memory with interrupts held off.
 */
#include "runtime/vectors.h"

#include "runtime/io.h"
#include "runtime/regs.h"

FarPtr dos_get_vector(uint8_t n) {
    Regs r = regs_init();
    r.ah = 0x35;
    r.al = n;
    intcall(0x21, &r, &r);
    return FarPtr{r.bx, r.es};
}

void dos_set_vector(uint8_t n, FarPtr handler) {
    Regs r = regs_init();
    r.ah = 0x25;
    r.al = n;
    r.ds = handler.seg;
    r.dx = handler.off;
    intcall(0x21, &r, &r);
}

FarPtr table_get_vector(uint8_t n) {
    uint16_t f = irq_save();
    FarPtr p = far_read_ptr(0, (uint16_t)(n * 4));
    irq_restore(f);
    return p;
}

void table_set_vector(uint8_t n, FarPtr handler) {
    uint16_t f = irq_save();
    // An interrupt must not find the entry half written; vector 21h lies at offset 84h.
    far_write_ptr(0, (uint16_t)(n * 4), handler);
    irq_restore(f);
}

FarPtr far_address_of(void (*fn)()) { return FarPtr{(uint16_t)(uintptr_t)fn, own_segment()}; }
