// The top of the program's memory: the stack grows down from it, the heap
// stops rt_stack_reserve bytes (runtime/heap.cpp) below it, and the
// start-up (runtime/crt0.S) refuses to run in a block too short for the
// image, the BSS and that stack (rt_min_top, cmake/com.ld).
#pragma once
#include <stdint.h>

// First byte past the memory of our segment that the program may use, and
// where its stack starts: DOS's stack pointer, or the end of our block when
// that is lower.
extern "C" uint32_t rt_memory_top;
