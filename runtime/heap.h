// A heap inside the program's own segment, between the end of its data and
// the stack. Allocation fails (returns nullptr) rather than reaching into the
// stack. The same interface is provided on the host for native tests, with a
// way to make allocations fail.
#pragma once
#include <stdint.h>

// Every block takes this many bytes more than asked for.
#define RT_HEAP_BLOCK_HEADER 4

// RT_HEAP_NEED(name, bytes) makes `name` a constant of `bytes` and tells the
// link that the program cannot start without one block of that size: the
// link fails (cmake/com.ld) when the image, its BSS, that block and the
// stack reserve do not fit in the one 64 KiB segment. At most one a program.
#define RT_HEAP_NEED(name, bytes)    \
    constexpr uint16_t name = bytes; \
    asm(".globl rt_heap_need\n.set rt_heap_need, " #bytes " + 4\n");
static_assert(RT_HEAP_BLOCK_HEADER == 4, "RT_HEAP_NEED adds the block header as 4");

void* rt_alloc(uint16_t size);
void rt_free(void* block);
// Offset of the first byte past the highest block ever handed out.
uint16_t rt_heap_high_water();

#ifndef TAM_DOS
// Host only: the next `n` allocations succeed, the ones after fail;
// negative restores normal behaviour.
void rt_heap_fail_after(int n);
// Host only: counts one allocation against that limit; false when it is to
// fail (far blocks share the limit with the heap).
bool rt_heap_may_allocate();
#endif
