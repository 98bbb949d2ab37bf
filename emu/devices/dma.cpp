/*
 * Keeps the state of four DMA channels and moves one byte per request through the memory callbacks
 * given at construction. Port writes program addresses, counts, modes and masks; to_memory and
 * from_memory then go through transfer, which checks that state, moves the byte and steps the
 * channel. The byte flip-flop is shared by all four channels and by reads and writes, so an odd
 * number of accesses swaps the halves of whichever register comes next.
 */
#include "emu/devices/dma.h"

namespace emu {

namespace {
constexpr int kWrite = 1, kRead = 2;  // mode bits 3-2 (00: verify)
constexpr std::uint8_t kAutoInit = 0x10;
constexpr std::uint8_t kDecrement = 0x20;

int page_index(int channel) { return DmaController::kPagePort[channel & 3] & 0x0F; }
}  // namespace

void DmaController::reset() {
    // Channel's defaults leave masked true, so nothing is served until a program unmasks a
    // channel.
    ch_ = {};
    pages_.fill(0);
    flip_flop_ = false;
    command_ = request_ = temp_ = 0;
}

std::uint32_t DmaController::linear_address(int c) const {
    // With page 02h and address 1234h the result is 21234h.
    return (std::uint32_t(pages_[page_index(c)]) << 16) | ch_[c & 3].address;
}

std::uint8_t DmaController::in8(std::uint16_t port) {
    port &= 0x0F;
    if (port < 8) {
        Channel& c = ch_[port >> 1];
        std::uint16_t v = (port & 1) ? c.count : c.address;
        std::uint8_t b = flip_flop_ ? std::uint8_t(v >> 8) : std::uint8_t(v);
        flip_flop_ = !flip_flop_;
        return b;
    }
    switch (port) {
    case 0x08: {
        std::uint8_t s = std::uint8_t(request_ << 4);
        for (int i = 0; i < 4; ++i) {
            if (ch_[i].terminal_count) s |= std::uint8_t(1 << i);
            ch_[i].terminal_count = false;
        }
        return s;
    }
    case 0x0D:
        return temp_;
    default:
        return 0xFF;
    }
}

void DmaController::out8(std::uint16_t port, std::uint8_t value) {
    port &= 0x0F;
    if (port < 8) {
        // Writing a register sets both its base and current value.
        Channel& c = ch_[port >> 1];
        std::uint16_t& base = (port & 1) ? c.base_count : c.base_address;
        std::uint16_t& cur = (port & 1) ? c.count : c.address;
        if (flip_flop_)
            base = std::uint16_t((base & 0x00FF) | (value << 8));
        else
            base = std::uint16_t((base & 0xFF00) | value);
        // Each half written copies the whole base, so even one byte written in mid-transfer
        // discards the current value's progress. From base 0000h, 34h gives 0034h and a following
        // 12h gives 1234h.
        cur = base;
        flip_flop_ = !flip_flop_;
        return;
    }
    switch (port) {
    case 0x08:
        command_ = value;
        break;
    case 0x09:
        if (value & 4)
            request_ |= std::uint8_t(1 << (value & 3));
        else
            request_ &= std::uint8_t(~(1 << (value & 3)));
        break;
    case 0x0A:
        ch_[value & 3].masked = (value & 4) != 0;
        break;
    case 0x0B:
        ch_[value & 3].mode = value;
        break;
    case 0x0C:
        flip_flop_ = false;
        break;
    case 0x0D: {
        // Master clear: as after power-on, all channels masked.
        auto pages = pages_;
        // reset() zeroes the page registers too, so they are carried across it.
        reset();
        pages_ = pages;
        break;
    }
    case 0x0E:
        for (Channel& c : ch_) c.masked = false;
        break;
    case 0x0F:
        for (int i = 0; i < 4; ++i) ch_[i].masked = (value >> i) & 1;
        break;
    default:
        break;
    }
}

DmaController::Result DmaController::transfer(int channel, int direction, std::uint8_t* byte) {
    if (channel < 0 || channel > 3) return Result::NotServed;
    Channel& c = ch_[channel];
    if (c.masked || (command_ & 0x04)) return Result::NotServed;  // channel masked, controller disabled
    // Mode 45h has 01 in bits 3-2 and so serves only to_memory; verify mode, 00, matches neither
    // direction.
    if (((c.mode >> 2) & 3) != direction) return Result::NotServed;
    std::uint32_t addr = linear_address(channel);
    if (direction == kWrite)
        write_(addr, *byte);
    else if (direction == kRead)
        *byte = read_(addr);
    // The address counts within its 64 KiB page; the page does not carry.
    c.address = std::uint16_t(c.address + ((c.mode & kDecrement) ? -1 : 1));
    // The count is tested before it drops, so a count of 3 moves four bytes: three return Done,
    // the fourth TerminalCount. The count then stands at FFFFh unless auto-init reloads it.
    if (c.count-- != 0) return Result::Done;
    c.terminal_count = true;
    request_ &= std::uint8_t(~(1 << channel));
    if (c.mode & kAutoInit) {
        c.address = c.base_address;
        c.count = c.base_count;
    } else {
        c.masked = true;
    }
    return Result::TerminalCount;
}

DmaController::Result DmaController::to_memory(int channel, std::uint8_t byte) {
    return transfer(channel, kWrite, &byte);
}

DmaController::Result DmaController::from_memory(int channel, std::uint8_t* byte) {
    return transfer(channel, kRead, byte);
}

}  // namespace emu
