/*
 * Hands out, resizes and frees paragraph blocks by editing headers held directly in guest memory,
 * so the chain itself records what is free. A block's segment is its header plus one, and the next
 * header sits at header + 1 + size. Guest code can overwrite headers, so is_header checks one
 * before it is acted on. Freeing only clears the owner; neighbouring free blocks are merged later,
 * when allocate or resize meets them. init has to run first.
 */
#include "emu/dos/mcb.h"

#include <cstring>

#include "emu/dos/dos_fs.h"

namespace emu::dos {

// Bytes 5 to 15 are left alone, so a block keeps its name through a merge or resize.
void McbChain::write_header(uint16_t mcb, char kind, uint16_t owner, uint16_t size) {
    uint8_t* h = mem_ + (uint32_t(mcb) << 4);
    h[0] = uint8_t(kind);
    wr16(mcb, 1, owner);
    wr16(mcb, 3, size);
}

void McbChain::init(uint16_t first, uint16_t end) {
    first_ = first;
    end_ = end;
    std::memset(mem_ + (uint32_t(first) << 4), 0, 16);
    write_header(first, 'Z', kOwnerFree, uint16_t(end - first - 1));
}

bool McbChain::is_header(uint16_t mcb) const {
    if (mcb < first_ || mcb >= end_) return false;
    uint8_t k = kind_at(mcb);
    if (k != 'M' && k != 'Z') return false;
    // The sum is 32 bits wide so that a corrupt size such as 0xFFFF lands past end_ instead of
    // wrapping to a lower segment.
    uint32_t next = uint32_t(mcb) + 1 + size_at(mcb);
    if (k == 'Z') return next == end_;
    return next < end_;
}

void McbChain::join_following_free(uint16_t mcb) {
    while (kind_at(mcb) == 'M') {
        uint16_t next = uint16_t(mcb + 1 + size_at(mcb));
        if (!is_header(next) || owner_at(next) != kOwnerFree) break;
        // Taking over the swallowed block's kind keeps the chain ending in 'Z' when the last block
        // is absorbed. Its header paragraph is gained too: sizes 4 and 10 give 15.
        char k = char(kind_at(next));
        write_header(mcb, k, owner_at(mcb), uint16_t(size_at(mcb) + 1 + size_at(next)));
        std::memset(mem_ + (uint32_t(next) << 4), 0, 16);
    }
}

uint16_t McbChain::allocate(uint16_t paras, uint16_t owner, uint16_t* error, uint16_t* largest) {
    uint16_t best = 0;
    uint16_t mcb = first_;
    for (;;) {
        if (!is_header(mcb)) {
            *error = err::kMcbDestroyed;
            *largest = 0;
            return 0;
        }
        if (owner_at(mcb) == kOwnerFree) {
            join_following_free(mcb);
            uint16_t size = size_at(mcb);
            if (size >= paras) {
                char kind = char(kind_at(mcb));
                if (size > paras) {
                    // Splitting 0x20 paragraphs at header 0x1000 for a request of 8 puts the free
                    // rest at 0x1009 with size 0x17. One spare paragraph becomes a free block of
                    // size 0.
                    uint16_t rest = uint16_t(mcb + 1 + paras);
                    std::memset(mem_ + (uint32_t(rest) << 4), 0, 16);
                    write_header(rest, kind, kOwnerFree, uint16_t(size - paras - 1));
                    kind = 'M';
                }
                std::memset(mem_ + (uint32_t(mcb) << 4) + 5, 0, 11);
                write_header(mcb, kind, owner, paras);
                *error = 0;
                return uint16_t(mcb + 1);
            }
            if (size > best) best = size;
        }
        if (kind_at(mcb) == 'Z') break;
        mcb = uint16_t(mcb + 1 + size_at(mcb));
    }
    *error = err::kInsufficientMemory;
    *largest = best;
    return 0;
}

uint16_t McbChain::release(uint16_t seg) {
    uint16_t mcb = uint16_t(seg - 1);
    if (!is_header(mcb)) return err::kInvalidBlock;
    wr16(mcb, 1, kOwnerFree);
    tell_released(mcb);
    return 0;
}

void McbChain::tell_released(uint16_t mcb) {
    if (released_) released_((uint32_t(mcb) + 1) << 4, (uint32_t(mcb) + 1 + size_at(mcb)) << 4);
}

uint16_t McbChain::resize(uint16_t seg, uint16_t paras, uint16_t* largest) {
    uint16_t mcb = uint16_t(seg - 1);
    if (!is_header(mcb)) return err::kInvalidBlock;
    uint16_t size = size_at(mcb);
    if (paras > size) {
        // Growing takes the free blocks right behind; they stay joined into
        // one free block when that is not enough.
        uint16_t next = uint16_t(mcb + 1 + size);
        if (kind_at(mcb) == 'M' && is_header(next) && owner_at(next) == kOwnerFree) join_following_free(next);
        uint32_t avail = size;
        if (kind_at(mcb) == 'M' && is_header(next) && owner_at(next) == kOwnerFree)
            avail += 1u + size_at(next);
        if (avail < paras) {
            *largest = uint16_t(avail);
            return err::kInsufficientMemory;
        }
        // Reaching this point means avail exceeded size, so next is a sound free header. Any
        // surplus is cut off again below.
        char k = char(kind_at(next));
        std::memset(mem_ + (uint32_t(next) << 4), 0, 16);
        write_header(mcb, k, owner_at(mcb), uint16_t(avail));
        size = uint16_t(avail);
    }
    if (paras < size) {
        char kind = char(kind_at(mcb));
        uint16_t rest = uint16_t(mcb + 1 + paras);
        std::memset(mem_ + (uint32_t(rest) << 4), 0, 16);
        write_header(rest, kind, kOwnerFree, uint16_t(size - paras - 1));
        write_header(mcb, 'M', owner_at(mcb), paras);
        // Told before the join, while the header still covers only the tail cut here and not the
        // free blocks behind it.
        tell_released(rest);
        join_following_free(rest);
    }
    return 0;
}

void McbChain::release_owned_by(uint16_t psp) {
    for (const auto& b : walk())
        if (b.owner == psp) {
            wr16(b.mcb, 1, kOwnerFree);
            tell_released(b.mcb);
        }
}

void McbChain::set_owner(uint16_t seg, uint16_t owner) {
    if (is_header(uint16_t(seg - 1))) wr16(uint16_t(seg - 1), 1, owner);
}

void McbChain::set_name(uint16_t seg, const std::string& name) {
    uint16_t mcb = uint16_t(seg - 1);
    if (!is_header(mcb)) return;
    uint8_t* n = mem_ + (uint32_t(mcb) << 4) + 8;
    std::memset(n, 0, 8);
    std::memcpy(n, name.data(), name.size() < 8 ? name.size() : 8);
}

// No block can hold 0xFFFF paragraphs, so allocate fails after visiting the whole chain, merging
// free blocks on the way. A broken chain gives 0.
uint16_t McbChain::largest_free() {
    uint16_t err = 0, largest = 0;
    allocate(0xFFFF, kOwnerFree, &err, &largest);
    return largest;
}

std::vector<McbInfo> McbChain::walk() const {
    std::vector<McbInfo> out;
    uint16_t mcb = first_;
    while (is_header(mcb)) {
        McbInfo b;
        b.mcb = mcb;
        b.kind = char(kind_at(mcb));
        b.owner = owner_at(mcb);
        b.size = size_at(mcb);
        const char* n = reinterpret_cast<const char*>(mem_ + (uint32_t(mcb) << 4) + 8);
        b.name.assign(n, strnlen(n, 8));
        out.push_back(b);
        if (b.kind == 'Z') break;
        mcb = uint16_t(mcb + 1 + b.size);
    }
    return out;
}

// A 'Z' passes is_header only when it ends exactly at end_, so finding one last proves the chain
// spans the whole range.
bool McbChain::intact() const {
    auto chain = walk();
    return !chain.empty() && chain.back().kind == 'Z';
}

}  // namespace emu::dos
