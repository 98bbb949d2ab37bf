// The memory control block chain: one paragraph of header before every
// block of conventional memory ('M' for a block with a successor, 'Z' for the
// last), the owner's PSP segment (0 = free, 8 = DOS itself) and the size in
// paragraphs. The chain lives in guest memory, so programs that walk it (a
// resident program looking at its environment, MEM) see exactly what the
// allocator works on.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace emu::dos {

constexpr uint16_t kOwnerFree = 0x0000;
constexpr uint16_t kOwnerDos = 0x0008;

struct McbInfo {
    uint16_t mcb;      // segment of the header
    char kind;         // 'M' or 'Z'
    uint16_t owner;    // PSP segment, 0 free, 8 DOS
    uint16_t size;     // paragraphs after the header
    std::string name;  // bytes 8-15 of the header, up to the first zero
};

class McbChain {
  public:
    // The linear range [begin, end) of memory a block no longer holds.
    using Released = std::function<void(uint32_t begin, uint32_t end)>;

    // `mem` is the 1 MiB of guest memory; `released`, when set, hears of
    // every range a free, a shrink or a program's end gives back.
    explicit McbChain(uint8_t* mem, Released released = {}) : mem_(mem), released_(std::move(released)) {}

    // One free block from `first` (the header) up to `end` (exclusive).
    void init(uint16_t first, uint16_t end);
    uint16_t first() const { return first_; }
    uint16_t end() const { return end_; }

    // DOS 48h: the first block that fits, split; returns the block's
    // segment (header + 1), or 0 with the error code and the largest
    // block available.
    uint16_t allocate(uint16_t paras, uint16_t owner, uint16_t* error, uint16_t* largest);
    // DOS 49h: returns 0 or an error code.
    uint16_t release(uint16_t seg);
    // DOS 4Ah: returns 0 or an error code; on kInsufficientMemory
    // `largest` is the most this block can grow to.
    uint16_t resize(uint16_t seg, uint16_t paras, uint16_t* largest);
    // Frees every block this PSP owns (program end).
    void release_owned_by(uint16_t psp);
    // Changes the owner of a block (DOS hands a new program its blocks).
    void set_owner(uint16_t seg, uint16_t owner);
    // The program name DOS 4 and later keep in the header.
    void set_name(uint16_t seg, const std::string& name);

    uint16_t largest_free();
    std::vector<McbInfo> walk() const;  // stops at a broken header
    bool intact() const;                // every header sound, ending in 'Z' at the top

  private:
    uint8_t kind_at(uint16_t mcb) const { return mem_[uint32_t(mcb) << 4]; }
    uint16_t owner_at(uint16_t mcb) const { return rd16(mcb, 1); }
    uint16_t size_at(uint16_t mcb) const { return rd16(mcb, 3); }
    uint16_t rd16(uint16_t seg, uint16_t off) const {
        uint32_t a = (uint32_t(seg) << 4) + off;
        return uint16_t(mem_[a] | (mem_[a + 1] << 8));
    }
    void wr16(uint16_t seg, uint16_t off, uint16_t v) {
        uint32_t a = (uint32_t(seg) << 4) + off;
        mem_[a] = uint8_t(v);
        mem_[a + 1] = uint8_t(v >> 8);
    }
    void write_header(uint16_t mcb, char kind, uint16_t owner, uint16_t size);
    bool is_header(uint16_t mcb) const;
    // Joins the free blocks that follow a free (or, for resize, any) block.
    void join_following_free(uint16_t mcb);

    void tell_released(uint16_t mcb);  // the block after this header
    uint8_t* mem_;
    Released released_;
    uint16_t first_ = 0;
    uint16_t end_ = 0;
};

}  // namespace emu::dos
