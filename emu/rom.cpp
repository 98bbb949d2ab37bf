// The ROM segment: the image emu/rom.S assembles to, its labels, host
// callbacks at them, and the fault for a jump into unused ROM.
#include "emu/rom.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emu/hex.h"
#include "emu/machine.h"

namespace emu {

// Made at build time from the linked ROM (emu/CMakeLists.txt): the 64 KiB
// image and an ELF file holding only its symbols.
extern const std::uint8_t kRomImage[];
extern const std::size_t kRomImage_size;
extern const std::uint8_t kRomSymbols[];
extern const std::size_t kRomSymbols_size;

namespace {

// For a ROM that does not match this code, a build mistake the guest cannot cause; what can happen
// while the guest runs goes through raise_fault instead.
[[noreturn]] void broken_rom(const std::string& what) {
    std::fprintf(stderr, "tam-emu: the built-in ROM %s\n", what.c_str());
    std::abort();
}

ElfSymbols rom_labels() {
    // With exactly 64 KiB, each 16-bit offset is a valid index into the image.
    if (kRomImage_size != 0x10000) broken_rom("is not 64 KiB long");
    std::optional<ElfSymbols> s = ElfSymbols::parse(kRomSymbols, kRomSymbols_size);
    if (!s) broken_rom("has no readable symbols");
    return std::move(*s);
}

}  // namespace

Rom::Rom(Machine& m) : machine_(m), labels_(rom_labels()) {
    slot_ = label("rom_slot");
    host_entry_ = label("rom_resume");
    spare_next_ = label("rom_spare_entries");
    spare_end_ = label("rom_spare_entries_end");
    // This symbol's value is a size in bytes, not an offset, though it is looked up the same way.
    spare_size_ = label("rom_spare_entry_size");
    code_end_ = label("rom_code_end");
}

std::optional<std::uint16_t> Rom::find_label(const std::string& name) const {
    std::optional<std::uint32_t> v = labels_.value(name);
    // A value above FFFFh counts as absent; the cast below would otherwise turn 10000h into offset
    // 0.
    if (!v || *v > 0xFFFF) return std::nullopt;
    return std::uint16_t(*v);
}

std::uint16_t Rom::label(const std::string& name) const {
    std::optional<std::uint16_t> off = find_label(name);
    if (!off) broken_rom("has no label " + name + " (emu/rom.S)");
    return *off;
}

std::span<const std::uint8_t> Rom::piece(const std::string& name) const {
    std::uint16_t from = label(name), end = label(name + "_end");
    // A negative difference would become a huge length in the span. Equal labels give an empty
    // one.
    if (end < from) broken_rom("has " + name + "_end before " + name);
    return {kRomImage + from, std::size_t(end - from)};
}

std::optional<std::uint16_t> Rom::take_spare_entry() {
    // The sum is computed as int, so it cannot wrap at 16 bits. An entry ending exactly at
    // spare_end_ still fits: with next 100h, size 8 and end 108h it is taken, and the following
    // call fails.
    if (spare_next_ + spare_size_ > spare_end_) {
        machine_.raise_fault(Fault::Kind::Service, "no spare ROM entry left for another service");
        return std::nullopt;
    }
    std::uint16_t off = spare_next_;
    spare_next_ = std::uint16_t(spare_next_ + spare_size_);
    return off;
}

void Rom::load() {
    std::memcpy(data(0), kRomImage, kRomImage_size);
    std::uint32_t b = linear(kRomSegment, 0);
    machine_.invalidate_code(b, b + std::uint32_t(kRomImage_size));
}

// Only what differs is copied and forgotten by the CPU: the reset entry
// that calls this runs in the ROM itself.
void Rom::reload() {
    const std::uint8_t* live = data(0);
    // Narrows [first, end) from both sides to one range. If only bytes 10h and 20h differ, first
    // is 10h and end 21h, so 17 bytes are copied, the equal ones between included.
    std::size_t first = 0, end = kRomImage_size;
    while (first < end && live[first] == kRomImage[first]) ++first;
    while (end > first && live[end - 1] == kRomImage[end - 1]) --end;
    if (first == end) return;
    std::memcpy(data(std::uint16_t(first)), kRomImage + first, end - first);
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
    // Stored after the push, so the first callback gets 1 and 0 keeps meaning none.
    callback_at_[off] = std::uint16_t(callbacks_.size());
}

void Rom::set_slot(FarPtr target) {
    // The layout JMP FAR reads: offset before segment, low byte first. 1234:5678 is stored as 78
    // 56 34 12.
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
    // No callback here. Spare entries not yet taken count as unused, since spare_next_ moves up
    // with each one taken; plain code from kRomCodeBase to code_end_ passes. An unbound host entry
    // is recognised by its bytes and would jump through whatever target the slot last held.
    const char* what = nullptr;
    if ((off >= spare_next_ && off < kRomCodeBase) || (off >= code_end_ && off < 0xFFF0))
        what = "unused ROM";
    else if (std::memcmp(data(off), data(host_entry_), spare_size_) == 0)
        what = "a ROM entry no service is bound to";  // nothing would choose where it goes on
    if (what) {
        Regs r = machine_.regs();
        machine_.raise_fault(Fault::Kind::BadJump,
                             std::string("execution reached ") + what + " at " + farstr({r.ip, r.cs}));
        machine_.stop_cpu();
    }
}

}  // namespace emu
