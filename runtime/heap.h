// A heap inside the program's own segment, between the end of its data and
// the stack. Allocation fails (returns nullptr) rather than reaching into the
// stack. The same interface is provided on the host for native tests, with a
// way to make allocations fail.
#pragma once
#include <stdint.h>

void* rt_alloc(uint16_t size);
void rt_free(void* block);
// Offset of the first byte past the highest block ever handed out.
uint16_t rt_heap_high_water();

#ifndef TAM_DOS
// Host only: the next `n` allocations succeed, the ones after fail;
// negative restores normal behaviour.
void rt_heap_fail_after(int n);
#endif
