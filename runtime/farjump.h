// Leaving our code for good through a far jump (the processor's reset entry,
// for instance). Nothing comes back, so the stack is left as it is.
#pragma once
#include <stdint.h>

[[noreturn]] inline void far_jump(uint16_t segment, uint16_t offset) {
    asm volatile("pushw %0\n\tpushw %1\n\tlretw" : : "r"(segment), "r"(offset) : "memory");
    __builtin_unreachable();
}
