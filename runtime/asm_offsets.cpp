// The numbers the assembly needs from the C++ structures: offsets and sizes
// as the compiler lays them out. The build compiles this file to assembly
// text and turns each "->NAME value" line into ".set NAME, value" in
// runtime/asm_offsets.inc (cmake/asm_offsets.cmake), which the .S files
// include. A changed structure so changes the assembly with it; what the
// assembly cannot follow (an order PUSHAD fixes, a width an instruction
// fixes) it checks with .if and stops the build.
#include <stddef.h>

#include "runtime/intstub.h"
#include "runtime/psp.h"
#include "runtime/regs.h"

#define ASM_VALUE(name, value) asm volatile("\n.ascii \"->" #name " %c0\"" : : "i"(value))
#define ASM_MEMBER(prefix, type, member)                  \
    ASM_VALUE(prefix##_##member, offsetof(type, member)); \
    ASM_VALUE(prefix##_##member##_SIZE, sizeof(static_cast<type*>(nullptr)->member))
#define ASM_REGISTERS(prefix, type)       \
    ASM_MEMBER(prefix, type, edi);        \
    ASM_MEMBER(prefix, type, esi);        \
    ASM_MEMBER(prefix, type, ebp);        \
    ASM_MEMBER(prefix, type, unused_esp); \
    ASM_MEMBER(prefix, type, ebx);        \
    ASM_MEMBER(prefix, type, edx);        \
    ASM_MEMBER(prefix, type, ecx);        \
    ASM_MEMBER(prefix, type, eax);        \
    ASM_MEMBER(prefix, type, ds);         \
    ASM_MEMBER(prefix, type, es);         \
    ASM_MEMBER(prefix, type, fs);         \
    ASM_MEMBER(prefix, type, gs)

// Regs and IntFrame derive from RegisterBlock and so are not standard-layout;
// GCC lays them out as written, which is what offsetof is asked here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void asm_offsets() {
    ASM_REGISTERS(REGS, Regs);
    ASM_MEMBER(REGS, Regs, eflags);
    ASM_VALUE(REGS_SIZE, sizeof(Regs));

    ASM_REGISTERS(FRAME, IntFrame);
    ASM_MEMBER(FRAME, IntFrame, ip);
    ASM_MEMBER(FRAME, IntFrame, cs);
    ASM_MEMBER(FRAME, IntFrame, flags);
    ASM_MEMBER(FRAME, IntFrame, caller_esp);
    ASM_MEMBER(FRAME, IntFrame, caller_ss);
    ASM_VALUE(FRAME_SIZE, sizeof(IntFrame));

    ASM_MEMBER(PSP, Psp, memory_top);
}
#pragma GCC diagnostic pop
