// Memory outside our segment (video memory, BIOS data area, other programs'
// PSPs and environments). The single reads and writes load FS for each
// access; the copies, the fill and the move borrow DS or ES for the far side
// of their string instruction (both for a move between two far places) and
// put it back at once. No other code in the programs writes segment
// registers.
#pragma once
#include <stdint.h>

struct FarPtr {  // laid out as DOS stores vectors: offset, then segment
    uint16_t off;
    uint16_t seg;
};
static_assert(sizeof(FarPtr) == 4);

inline bool operator==(FarPtr a, FarPtr b) { return a.off == b.off && a.seg == b.seg; }

inline uint8_t far_read8(uint16_t seg, uint16_t off) {
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(v) : "r"(seg), "r"((uint32_t)off) : "memory");
    return v;
}
inline uint16_t far_read16(uint16_t seg, uint16_t off) {
    uint16_t v;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(v) : "r"(seg), "r"((uint32_t)off) : "memory");
    return v;
}
inline uint32_t far_read32(uint16_t seg, uint16_t off) {
    uint32_t v;
    asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%2), %0" : "=r"(v) : "r"(seg), "r"((uint32_t)off) : "memory");
    return v;
}
inline void far_write8(uint16_t seg, uint16_t off, uint8_t v) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)" : : "r"(seg), "r"((uint32_t)off), "q"(v) : "memory");
}
inline void far_write16(uint16_t seg, uint16_t off, uint16_t v) {
    asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)" : : "r"(seg), "r"((uint32_t)off), "r"(v) : "memory");
}
inline void far_write32(uint16_t seg, uint16_t off, uint32_t v) {
    asm volatile("movw %w0, %%fs\n\tmovl %2, %%fs:(%1)" : : "r"(seg), "r"((uint32_t)off), "r"(v) : "memory");
}
inline FarPtr far_read_ptr(uint16_t seg, uint16_t off) {
    uint32_t v = far_read32(seg, off);
    return FarPtr{(uint16_t)v, (uint16_t)(v >> 16)};
}
inline void far_write_ptr(uint16_t seg, uint16_t off, FarPtr p) {
    far_write32(seg, off, (uint32_t)p.off | ((uint32_t)p.seg << 16));
}

// Copies between far memory and our own segment, and a word fill of far
// memory (screen cells): one string instruction each, so a screen row costs
// a handful of instructions rather than a loop per byte. The segment
// register borrowed for the far side is put back at once; interrupt entries
// load their own.
inline void far_copy_in(void* dst, uint16_t seg, uint16_t off, uint16_t n) {
    uint32_t d = (uint32_t)(uintptr_t)dst, s = off, c = n;
    asm volatile(
        "pushw %%ds\n\tmovw %w3, %%ds\n\tshrl $1, %%ecx\n\trep movsw\n\tadcl %%ecx, %%ecx\n\trep movsb\n\t"
        "popw %%ds"
        : "+D"(d), "+S"(s), "+c"(c)
        : "r"(seg)
        : "cc", "memory");
}
inline void far_copy_out(uint16_t seg, uint16_t off, const void* src, uint16_t n) {
    uint32_t d = off, s = (uint32_t)(uintptr_t)src, c = n;
    asm volatile(
        "pushw %%es\n\tmovw %w3, %%es\n\tshrl $1, %%ecx\n\trep movsw\n\tadcl %%ecx, %%ecx\n\trep movsb\n\t"
        "popw %%es"
        : "+D"(d), "+S"(s), "+c"(c)
        : "r"(seg)
        : "cc", "memory");
}
inline void far_fill16(uint16_t seg, uint16_t off, uint16_t value, uint16_t count) {
    uint32_t d = off, c = count;
    asm volatile("pushw %%es\n\tmovw %w2, %%es\n\trep stosw\n\tpopw %%es"
                 : "+D"(d), "+c"(c)
                 : "r"(seg), "a"(value)
                 : "memory");
}

// Copies `n` bytes from src_seg:src_off to dst_seg:dst_off with one string
// move; neither range may cross the end of its segment. `backward` starts at
// the last byte (the offsets given are those of the last bytes), for ranges
// that overlap with the destination after the source.
inline void far_move_bytes(uint16_t dst_seg, uint16_t dst_off, uint16_t src_seg, uint16_t src_off, uint16_t n,
                           bool backward) {
    uint32_t di = dst_off, si = src_off, cx = n;
    if (backward) {
        asm volatile(
            "pushw %%ds\n\tpushw %%es\n\tmovw %w3, %%es\n\tmovw %w4, %%ds\n\t"
            "std\n\trep movsb\n\tcld\n\tpopw %%es\n\tpopw %%ds"
            : "+D"(di), "+S"(si), "+c"(cx)
            : "r"(dst_seg), "r"(src_seg)
            : "memory");
    } else {
        asm volatile(
            "pushw %%ds\n\tpushw %%es\n\tmovw %w3, %%es\n\tmovw %w4, %%ds\n\t"
            "rep movsb\n\tpopw %%es\n\tpopw %%ds"
            : "+D"(di), "+S"(si), "+c"(cx)
            : "r"(dst_seg), "r"(src_seg)
            : "memory");
    }
}
