// What rt_int_common (intstub.S) needs to tell our stack from another's and
// to move off another's.
#include <stdint.h>

#include "runtime/intstub.h"

extern "C" {
// Our own segment, set by crt0.S.
uint16_t rt_seg;

// The stack interrupt bodies use when they come in on someone else's.
alignas(4) static uint8_t rt_int_stack[1536];
uint32_t rt_int_stack_top = (uint32_t)(uintptr_t)(rt_int_stack + sizeof rt_int_stack);
}
