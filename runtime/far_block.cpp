#include "runtime/far_block.h"

#ifdef TAM_DOS
#include "runtime/dos.h"
#include "runtime/heap.h"
#include "runtime/process.h"
#include "runtime/psp.h"

namespace {

// The tiny model needs its one segment, stack at the top included.
constexpr uint16_t OWN_PARAGRAPHS = 0x1000;

// DOS gives a .COM program all the memory there is; what lies beyond its
// 64 KiB goes back once, so that other blocks can be handed out.
void give_back_the_rest() {
    static bool done = false;
    if (done) return;
    done = true;
    const uint16_t psp = own_psp_segment();
    const uint16_t held = (uint16_t)(psp_memory_top(psp) - psp);
    if (held > OWN_PARAGRAPHS) dos_resize_memory(psp, OWN_PARAGRAPHS);
}

}  // namespace

bool far_block_alloc(FarBlock& block, uint32_t size) {
    block = NO_FAR_BLOCK;
    const uint32_t paragraphs = (size + 15u) >> 4;
    if (size == 0 || paragraphs > 0xFFFFu) return false;
    give_back_the_rest();
    block.seg = dos_allocate_memory((uint16_t)paragraphs);
    if (!block.seg && size <= 0xFFFFu - 15u) {
        // Bytes from a paragraph boundary of our own segment on are a
        // block of their own segment too.
        block.near_block = rt_alloc((uint16_t)(size + 15u));
        if (block.near_block) {
            const uint16_t start = (uint16_t)(((uintptr_t)block.near_block + 15u) & ~15u);
            block.seg = (uint16_t)(own_psp_segment() + (start >> 4));
        }
    }
    if (!block.seg) return false;
    block.size = size;
    return true;
}

void far_block_free(FarBlock& block) {
    if (block.near_block)
        rt_free(block.near_block);
    else if (far_block_held(block))
        dos_free_memory(block.seg);
    block = NO_FAR_BLOCK;
}

#else
#include <cstdlib>
#include <cstring>

#include "runtime/heap.h"

bool far_block_alloc(FarBlock& block, uint32_t size) {
    block = NO_FAR_BLOCK;
    if (size == 0 || !rt_heap_may_allocate()) return false;
    block.bytes = static_cast<char*>(std::malloc(size));
    if (!block.bytes) return false;
    block.size = size;
    return true;
}

void far_block_free(FarBlock& block) {
    std::free(block.bytes);
    block = NO_FAR_BLOCK;
}
#endif

#ifdef TAM_DOS
namespace {

// Bytes one string move takes: both addresses have offsets below 16, so
// neither range crosses the end of its segment.
constexpr uint32_t MOVE_CHUNK = 0xFFF0;

// Copies `n` bytes from src_seg:src onwards (linear positions from the two
// segments) in chunks, from the last chunk down when `backward`.
void move_chunks(uint16_t dst_seg, uint32_t to, uint16_t src_seg, uint32_t from, uint32_t n, bool backward) {
    while (n > 0) {
        const uint32_t chunk = n < MOVE_CHUNK ? n : MOVE_CHUNK;
        const uint32_t skip = backward ? n - chunk : 0;
        const uint32_t a = to + skip, b = from + skip;
        const uint16_t last = backward ? (uint16_t)(chunk - 1) : 0;
        far_move_bytes((uint16_t)(dst_seg + (a >> 4)), (uint16_t)((a & 15u) + last),
                       (uint16_t)(src_seg + (b >> 4)), (uint16_t)((b & 15u) + last), (uint16_t)chunk,
                       backward);
        if (!backward) {
            to += chunk;
            from += chunk;
        }
        n -= chunk;
    }
}

}  // namespace

void far_block_move(const FarBlock& block, uint32_t to, uint32_t from, uint32_t n) {
    if (to != from) move_chunks(block.seg, to, block.seg, from, n, to > from);
}

void far_block_copy(const FarBlock& dst, uint32_t to, const FarBlock& src, uint32_t from, uint32_t n) {
    move_chunks(dst.seg, to, src.seg, from, n, false);
}

void far_block_store(const FarBlock& block, uint32_t at, const char* src, uint32_t n) {
    move_chunks(block.seg, at, own_psp_segment(), (uint32_t)(uintptr_t)src, n, false);
}

#else
void far_block_move(const FarBlock& block, uint32_t to, uint32_t from, uint32_t n) {
    std::memmove(block.bytes + to, block.bytes + from, n);
}

void far_block_copy(const FarBlock& dst, uint32_t to, const FarBlock& src, uint32_t from, uint32_t n) {
    std::memcpy(dst.bytes + to, src.bytes + from, n);
}

void far_block_store(const FarBlock& block, uint32_t at, const char* src, uint32_t n) {
    std::memcpy(block.bytes + at, src, n);
}
#endif
