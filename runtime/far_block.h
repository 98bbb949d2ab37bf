// A block of memory that DOS hands out beyond the program's own segment, for
// data that does not fit beside the program (TAM-SET's start-up text). Its
// bytes are addressed from 0 to size - 1, past 64 KiB if need be: each
// access goes through a segment:offset pair normalised from the position.
//
// On the host a block is plain memory, so that code written over these
// helpers is tested natively.
#pragma once
#include <stdint.h>

#ifdef TAM_DOS
#include "runtime/far.h"
#endif

struct FarBlock {
#ifdef TAM_DOS
    uint16_t seg;      // 0: no block
    void* near_block;  // the heap block holding it, when it is in our own segment
#else
    char* bytes;  // nullptr: no block
#endif
    uint32_t size;  // bytes
};

constexpr FarBlock NO_FAR_BLOCK{};

inline bool far_block_held(const FarBlock& block) {
#ifdef TAM_DOS
    return block.seg != 0;
#else
    return block.bytes != nullptr;
#endif
}

// A block of at least `size` bytes (DOS function 48h; the first call first
// gives back what the program's own block holds beyond its 64 KiB, 4Ah).
// When DOS has no such block free (the program was given less than 64 KiB,
// and nothing is left), the program's own heap holds it if it has room.
// False when neither has; `block` is then empty.
bool far_block_alloc(FarBlock& block, uint32_t size);
// Gives the block back (49h) and empties the reference.
void far_block_free(FarBlock& block);

#ifdef TAM_DOS
// The address of byte `at`, with the offset below 16, so that the next
// 65520 bytes are reachable from it (for DOS calls that read into it).
inline FarPtr far_block_address(const FarBlock& block, uint32_t at) {
    return FarPtr{(uint16_t)(at & 15u), (uint16_t)(block.seg + (uint16_t)(at >> 4))};
}
inline char far_block_get(const FarBlock& block, uint32_t at) {
    const FarPtr p = far_block_address(block, at);
    return (char)far_read8(p.seg, p.off);
}
inline void far_block_put(const FarBlock& block, uint32_t at, char c) {
    const FarPtr p = far_block_address(block, at);
    far_write8(p.seg, p.off, (uint8_t)c);
}
#else
inline char far_block_get(const FarBlock& block, uint32_t at) { return block.bytes[at]; }
inline void far_block_put(const FarBlock& block, uint32_t at, char c) { block.bytes[at] = c; }
#endif

// Copies `n` bytes inside the block from `from` to `to`; the two ranges
// may overlap.
void far_block_move(const FarBlock& block, uint32_t to, uint32_t from, uint32_t n);
// Copies `n` bytes from one block to another.
void far_block_copy(const FarBlock& dst, uint32_t to, const FarBlock& src, uint32_t from, uint32_t n);
// Copies `n` bytes of the program's own memory into the block.
void far_block_store(const FarBlock& block, uint32_t at, const char* src, uint32_t n);

// The chars of a block from a position on, as the routines that read a
// zero-terminated string take them (text[i], text + n).
struct FarChars {
    const FarBlock* block;
    uint32_t at;
    char operator[](uint32_t i) const { return far_block_get(*block, at + i); }
    FarChars operator+(uint32_t n) const { return FarChars{block, at + n}; }
};
