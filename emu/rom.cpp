// The ROM segment: space for stubs, the far-jump slot, host callbacks at
// chosen addresses, and the fault for a jump into unused ROM.
#include "emu/rom.h"

#include <cstring>

#include "emu/hex.h"
#include "emu/machine.h"

namespace emu {

std::uint16_t Rom::alloc(std::uint16_t size) {
    std::uint16_t off = next_;
    if (std::uint32_t(off) + size > kRomCodeBase) {
        machine_.raise_fault(Fault::Kind::Service, "ROM space used up");
        return kRomCodeBase - 0x100;
    }
    next_ = std::uint16_t(next_ + size);
    std::memset(data(off), 0xF4, size);
    std::memset(image_.data() + off, 0xF4, size);
    return off;
}

std::uint16_t Rom::alloc_code(std::uint16_t size) {
    std::uint16_t off = code_next_;
    if (std::uint32_t(off) + size > 0xFFF0u) {
        machine_.raise_fault(Fault::Kind::Service, "ROM code space used up");
        return kRomCodeBase;
    }
    code_next_ = std::uint16_t(code_next_ + size);
    std::memset(data(off), 0xF4, size);
    std::memset(image_.data() + off, 0xF4, size);
    return off;
}

void Rom::write(std::uint16_t off, std::initializer_list<std::uint8_t> bytes) {
    write(off, bytes.begin(), bytes.size());
}

void Rom::write(std::uint16_t off, const std::uint8_t* bytes, std::size_t n) {
    std::memcpy(data(off), bytes, n);
    std::memcpy(image_.data() + off, bytes, n);
    std::uint32_t b = linear(kRomSegment, off);
    machine_.invalidate_code(b, b + std::uint32_t(n));
}

// Only what differs is copied and forgotten by the CPU: the reset entry
// that calls this runs in the ROM itself.
void Rom::reload() {
    const std::uint8_t* live = data(0);
    std::size_t first = 0, end = image_.size();
    while (first < end && live[first] == image_[first]) ++first;
    while (end > first && live[end - 1] == image_[end - 1]) --end;
    if (first == end) return;
    std::memcpy(data(std::uint16_t(first)), image_.data() + first, end - first);
    std::uint32_t b = linear(kRomSegment, 0);
    machine_.invalidate_code(b + std::uint32_t(first), b + std::uint32_t(end));
}

std::uint8_t* Rom::data(std::uint16_t off) { return machine_.mem_ + linear(kRomSegment, off); }

void Rom::on_execute(std::uint16_t off, std::function<void()> callback) {
    if (callback_at_[off]) {
        callbacks_[callback_at_[off] - 1] = std::move(callback);
        return;
    }
    callbacks_.push_back(std::move(callback));
    callback_at_[off] = std::uint16_t(callbacks_.size());
}

void Rom::jump_through_slot(std::uint16_t off) {
    write(off, {0x2E, 0xFF, 0x2E, std::uint8_t(slot_), std::uint8_t(slot_ >> 8)});
}

void Rom::set_slot(FarPtr target) {
    std::uint8_t* p = data(slot_);
    p[0] = std::uint8_t(target.off);
    p[1] = std::uint8_t(target.off >> 8);
    p[2] = std::uint8_t(target.seg);
    p[3] = std::uint8_t(target.seg >> 8);
}

void Rom::executed(std::uint32_t addr) {
    std::uint16_t off = std::uint16_t(addr - linear(kRomSegment, 0));
    if (std::uint16_t i = callback_at_[off]) {
        callbacks_[i - 1]();
        return;
    }
    if ((off >= next_ && off < kRomCodeBase) || (off >= code_next_ && off < 0xFFF0)) {
        Regs r = machine_.regs();
        machine_.raise_fault(Fault::Kind::BadJump, "execution reached unused ROM at " + farstr({r.ip, r.cs}));
        machine_.stop_cpu();
    }
}

}  // namespace emu
