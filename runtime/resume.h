// A multiplex call whose answer may be that the answering program ended
// itself through DOS and DOS continued in us (runtime/resume.S).
#pragma once
#include <stdint.h>

extern "C" {
// INT 2Fh with AX = ax and BX:DX = a continuation point of ours. Returns the
// AL the interrupt came back with, sign-extended; or `resumed` when DOS
// continued at the continuation point instead (the answering program set its
// terminate address to BX:DX and ended). Every register the caller relies on
// is rebuilt in both cases.
__attribute__((regparm(0))) int rt_int2f_resumable(uint16_t ax, int resumed);
}
