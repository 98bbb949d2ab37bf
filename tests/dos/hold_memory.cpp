// HOLDMEM n: stays resident with all of its block but the last n
// paragraphs (decimal), which become the largest free block. Its own
// environment goes back first, so that the next program's copy of the
// environment fits into that hole and not into the n paragraphs. The n
// paragraphs are filled with CCh first, as memory a program gets from DOS
// is not cleared: whatever the next program uses without setting it, or
// runs into, shows.
#include "runtime/dos.h"
#include "runtime/far.h"
#include "runtime/regs.h"

extern "C" char _end[];

int dos_main(int argc, char** argv) {
    uint32_t wanted = 0;
    if (argc != 1) {
        put_line("usage: HOLDMEM paragraphs");
        return 2;
    }
    for (const char* s = argv[0]; *s; ++s) {
        if (*s < '0' || *s > '9' || wanted > 0xFFFF) {
            put_line("usage: HOLDMEM paragraphs");
            return 2;
        }
        wanted = wanted * 10 + (uint32_t)(*s - '0');
    }
    const uint16_t psp = own_psp_segment();
    const uint32_t block = (uint32_t)(uint16_t)(far_read16(psp, 0x02) - psp);
    const uint32_t own = ((uint32_t)(uintptr_t)_end + 15u) >> 4;
    // The free rest needs its own memory control block.
    if (wanted + 1 + own > block) {
        put_linef("HOLDMEM: only %d paragraphs can be left free", (int)(block - 1 - own));
        return 1;
    }
    const uint16_t keep = (uint16_t)(block - 1 - wanted);
    // Above our own segment, so that our stack stays as it is.
    uint16_t seg = (uint16_t)(psp + (keep + 1u > 0x1000u ? keep + 1u : 0x1000u));
    for (const uint16_t end = (uint16_t)(psp + block); seg < end; ++seg)
        for (uint16_t off = 0; off < 16; off = (uint16_t)(off + 4)) far_write32(seg, off, 0xCCCCCCCCu);
    Regs r = regs_init();
    r.ah = 0x49;
    r.es = far_read16(psp, 0x2C);
    intcall(0x21, &r, &r);
    r = regs_init();
    r.ax = 0x3100;
    r.dx = keep;
    intcall(0x21, &r, &r);
    return 1;
}
