#include "runtime/heap.h"

#ifdef TAM_DOS
extern "C" char _end[];
// Where a linker script bounds the heap (a resident program keeps only what
// it needs); without it the heap reaches up to the stack's reserve.
extern "C" char _heap_end[] __attribute__((weak));
extern "C" uint32_t rt_initial_sp;

// The one value of the stack reserve: the heap leaves it below the initial
// stack pointer, and the link (cmake/com.ld) checks that the segment has it.
asm(".globl rt_stack_reserve\n.set rt_stack_reserve, 4096\n");
extern "C" char rt_stack_reserve[];

namespace {
// Blocks are preceded by a header; free blocks form a list in address order.
struct Block {
    uint16_t size;  // bytes, header included
    Block* next;    // free list only
};
static_assert(sizeof(Block) <= 8);

static_assert(RT_HEAP_BLOCK_HEADER == 4, "size word + padding for alignment");
constexpr uint16_t kHeader = RT_HEAP_BLOCK_HEADER;

Block* free_list = nullptr;
uint16_t heap_top = 0;  // first byte not yet carved
uint16_t heap_limit = 0;
uint16_t high_water = 0;

void heap_setup() {
    heap_top = (uint16_t)(((uintptr_t)_end + 15u) & ~15u);
    uint16_t sp = (uint16_t)rt_initial_sp;
    uint16_t reserve = (uint16_t)(uintptr_t)rt_stack_reserve;
    heap_limit = sp > heap_top + reserve ? (uint16_t)(sp - reserve) : heap_top;
    uint16_t bound = (uint16_t)(uintptr_t)_heap_end;
    if (bound != 0 && bound < heap_limit) heap_limit = bound;
    high_water = heap_top;
}
}  // namespace

void* rt_alloc(uint16_t size) {
    if (heap_limit == 0) heap_setup();
    if (size > 0xF000) return nullptr;
    uint16_t need = (uint16_t)((size + kHeader + 3u) & ~3u);
    if (need < sizeof(Block)) need = sizeof(Block);
    Block** link = &free_list;
    for (Block* b = free_list; b; link = &b->next, b = b->next) {
        if (b->size >= need) {
            if (b->size - need >= 16) {
                Block* rest = (Block*)((char*)b + need);
                rest->size = (uint16_t)(b->size - need);
                rest->next = b->next;
                *link = rest;
                b->size = need;
            } else {
                *link = b->next;
            }
            return (char*)b + kHeader;
        }
    }
    if ((uint32_t)heap_top + need > heap_limit) return nullptr;
    Block* b = (Block*)(uintptr_t)heap_top;
    b->size = need;
    heap_top = (uint16_t)(heap_top + need);
    if (heap_top > high_water) high_water = heap_top;
    return (char*)b + kHeader;
}

void rt_free(void* p) {
    if (!p) return;
    Block* b = (Block*)((char*)p - kHeader);
    // Insert in address order and merge with the neighbours.
    Block* prev = nullptr;
    Block* next = free_list;
    while (next && next < b) {
        prev = next;
        next = next->next;
    }
    b->next = next;
    if (prev)
        prev->next = b;
    else
        free_list = b;
    if (next && (char*)b + b->size == (char*)next) {
        b->size = (uint16_t)(b->size + next->size);
        b->next = next->next;
    }
    if (prev && (char*)prev + prev->size == (char*)b) {
        prev->size = (uint16_t)(prev->size + b->size);
        prev->next = b->next;
    }
}

uint16_t rt_heap_high_water() {
    if (heap_limit == 0) heap_setup();
    return high_water;
}

#else
#include <cstdlib>

namespace {
int fail_after = -1;
}

bool rt_heap_may_allocate() {
    if (fail_after == 0) return false;
    if (fail_after > 0) --fail_after;
    return true;
}
void* rt_alloc(uint16_t size) {
    if (!rt_heap_may_allocate()) return nullptr;
    return std::malloc(size ? size : 1);
}
void rt_free(void* p) { std::free(p); }
uint16_t rt_heap_high_water() { return 0; }
void rt_heap_fail_after(int n) { fail_after = n; }
#endif
