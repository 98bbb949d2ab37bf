// The program segment prefix DOS puts before every program: the 256 bytes
// at offset 0 of a program's segment (ours, and through their segments
// other programs'). Only the fields the programs use have names.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "runtime/far.h"

struct Psp {
    uint8_t int20[2];               // 00h: INT 20h, by which a PSP is recognised
    uint16_t memory_top;            // 02h: the first segment past the program's block
    uint8_t reserved_04[6];         // 04h
    FarPtr terminate_address;       // 0Ah: where DOS continues when the program ends
    FarPtr ctrl_break_address;      // 0Eh
    FarPtr critical_error_address;  // 12h
    uint16_t parent;                // 16h: the PSP DOS goes back to when the program ends
    uint8_t handles[20];            // 18h
    uint16_t environment;           // 2Ch: the segment of the program's environment
    uint8_t reserved_2e[0x52];      // 2Eh
    uint8_t tail_length;            // 80h: the command tail's length, CR not counted
    char tail[127];                 // 81h: the command tail, ended by CR
};
static_assert(offsetof(Psp, memory_top) == 0x02 && offsetof(Psp, terminate_address) == 0x0A &&
                  offsetof(Psp, parent) == 0x16 && offsetof(Psp, environment) == 0x2C &&
                  offsetof(Psp, tail_length) == 0x80 && offsetof(Psp, tail) == 0x81 && sizeof(Psp) == 0x100,
              "the PSP is laid out as DOS lays it out");

// The PSP's opening INT 20h instruction.
constexpr uint8_t PSP_SIGNATURE[2] = {0xCD, 0x20};

#ifdef TAM_DOS
inline uint16_t psp_memory_top(uint16_t psp) { return far_read16(psp, offsetof(Psp, memory_top)); }
inline uint16_t psp_environment(uint16_t psp) { return far_read16(psp, offsetof(Psp, environment)); }
inline void psp_set_parent(uint16_t psp, uint16_t parent) { far_write16(psp, offsetof(Psp, parent), parent); }
inline void psp_set_terminate_address(uint16_t psp, FarPtr to) {
    far_write_ptr(psp, offsetof(Psp, terminate_address), to);
}
inline uint8_t psp_tail_length(uint16_t psp) { return far_read8(psp, offsetof(Psp, tail_length)); }
// Copies n bytes of the command tail (at most sizeof Psp::tail) to dst.
inline void psp_copy_tail(uint16_t psp, char* dst, uint16_t n) {
    far_copy_in(dst, psp, offsetof(Psp, tail), n);
}
#endif
