// Guest memory as host code reads and writes it, and the vector table.
#include <algorithm>
#include <cstring>

#include "emu/machine_impl.h"

namespace emu {

// Turns segment:offset pairs into linear addresses and moves guest data there, low byte first.
// Words and doublewords go a byte at a time through read8 and write8, while the block routines
// work on mem_ directly in runs. The vector table is reached through the same word accessors, at
// segment 0.
std::uint16_t Machine::rd16(std::uint16_t seg, std::uint16_t off) const {
    std::uint32_t a = linear(seg, off);
    return std::uint16_t(read8(a) | (read8(a + 1) << 8));
}
std::uint32_t Machine::rd32(std::uint16_t seg, std::uint16_t off) const {
    std::uint32_t a = linear(seg, off);
    // The top byte is widened to unsigned before the shift, since 80h or more shifted by 24 would
    // reach an int's sign bit.
    return read8(a) | (read8(a + 1) << 8) | (read8(a + 2) << 16) | (std::uint32_t(read8(a + 3)) << 24);
}
void Machine::wr16(std::uint16_t seg, std::uint16_t off, std::uint16_t v) {
    std::uint32_t a = linear(seg, off);
    write8(a, std::uint8_t(v));
    write8(a + 1, std::uint8_t(v >> 8));
}
void Machine::wr32(std::uint16_t seg, std::uint16_t off, std::uint32_t v) {
    std::uint32_t a = linear(seg, off);
    for (int i = 0; i < 4; ++i) write8(a + std::uint32_t(i), std::uint8_t(v >> (8 * i)));
}
// The copies go in runs that end at 1 MiB or at the ROM, so a buffer that
// runs past the top of memory goes on at its bottom.
void Machine::write_linear(std::uint32_t addr, const void* src, std::size_t n) {
    const auto* from = static_cast<const std::uint8_t*>(src);
    while (n > 0) {
        std::uint32_t a = wrap(addr);
        std::size_t run = std::min<std::size_t>(n, a < 0xF0000u ? 0xF0000u - a : 0x100000u - a);
        // One test covers the run, as none crosses F0000h: 20h bytes at EFFF0h go as 10h below it
        // and 10h from it. A refused run is skipped, yet the source still advances.
        if (writable(a)) std::memcpy(mem_ + a, from, run);
        from += run;
        addr = a + std::uint32_t(run);
        n -= run;
    }
}
void Machine::read_linear(std::uint32_t addr, void* dst, std::size_t n) const {
    auto* to = static_cast<std::uint8_t*>(dst);
    while (n > 0) {
        std::uint32_t a = wrap(addr);
        // Reads need no split at the ROM, only at 1 MiB.
        std::size_t run = std::min<std::size_t>(n, 0x100000u - a);
        std::memcpy(to, mem_ + a, run);
        to += run;
        addr = a + std::uint32_t(run);
        n -= run;
    }
}
void Machine::fill_linear(std::uint32_t addr, std::uint8_t value, std::size_t n) {
    while (n > 0) {
        std::uint32_t a = wrap(addr);
        std::size_t run = std::min<std::size_t>(n, a < 0xF0000u ? 0xF0000u - a : 0x100000u - a);
        if (writable(a)) std::memset(mem_ + a, value, run);
        addr = a + std::uint32_t(run);
        n -= run;
    }
}
std::string Machine::read_string(std::uint16_t seg, std::uint16_t off, std::size_t max) const {
    std::string s;
    for (std::size_t i = 0; i < max; ++i) {
        // The offset wraps at 64 KiB, so a string stays within its segment.
        char c = char(rd8(seg, std::uint16_t(off + i)));
        if (!c) break;
        s += c;
    }
    return s;
}
void Machine::invalidate_code(std::uint32_t begin, std::uint32_t end) {
    // The end is exclusive; an empty range drops nothing.
    if (end > begin) uc_ctl_remove_cache(impl_->uc, begin, end);
}

FarPtr Machine::vector(std::uint8_t n) const {
    // Four bytes per vector, offset first: for INT 21h the offset is at 84h and the segment at
    // 86h.
    return FarPtr{rd16(0, std::uint16_t(n * 4)), rd16(0, std::uint16_t(n * 4 + 2))};
}
void Machine::set_vector(std::uint8_t n, FarPtr p) {
    wr16(0, std::uint16_t(n * 4), p.off);
    wr16(0, std::uint16_t(n * 4 + 2), p.seg);
}

}  // namespace emu
