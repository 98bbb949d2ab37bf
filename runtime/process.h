// The DOS calls about the running program (INT 21h): the current PSP and
// DTA, the extended error information, memory blocks and staying resident.
// Each is the bare call; when a caller may make it (the DOS version, DOS's
// own state) is the caller's decision.
#pragma once
#include <stdint.h>

#include "runtime/far.h"
#include "runtime/transient.h"

// Function 62h (DOS 3 and later).
uint16_t dos_get_psp();
// Function 51h, the older form of the same question.
uint16_t dos_get_psp_v2();
// Function 50h.
void dos_set_psp(uint16_t psp);

// Functions 2Fh and 1Ah.
FarPtr dos_get_dta();
void dos_set_dta(FarPtr dta);

// DOS's extended error information, as function 59h returns it; also the
// first three words of the parameter list function 5D0Ah reads.
struct ExtErrorRecord {
    uint16_t ax;  // extended error code
    uint16_t bx;  // class (high byte), suggested action (low byte)
    uint16_t cx;  // locus (high byte)
};
// Functions 59h and 5D0Ah (DOS 3 and later).
ExtErrorRecord dos_get_ext_error();
void dos_set_ext_error(const ExtErrorRecord& record);

// Function 48h: a block of `paragraphs`; its segment, or 0 when DOS has
// no block that large free.
uint16_t dos_allocate_memory(uint16_t paragraphs);
// Function 49h: gives the block at `segment` back to DOS.
RT_TRANSIENT void dos_free_memory(uint16_t segment);
// Function 4Ah: the block at `segment` to `paragraphs`; true when DOS did.
RT_TRANSIENT bool dos_resize_memory(uint16_t segment, uint16_t paragraphs);
// Function 31h: ends the program, keeping `paragraphs` from its PSP on.
[[noreturn]] RT_TRANSIENT void dos_keep_resident(uint16_t paragraphs, uint8_t status);
