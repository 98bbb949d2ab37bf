/*
 * Prepares a register block for intcall.
 */
#include "runtime/regs.h"

#include "runtime/io.h"
#include "runtime/string.h"

Regs regs_init() {
    Regs r;
    memset(&r, 0, sizeof r);
    uint16_t s = own_segment();
    // Left zero, these would address the vector table.
    r.ds = s;
    r.es = s;
    r.fs = s;
    r.gs = s;
    return r;
}
