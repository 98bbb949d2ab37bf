// The 8237 DMA controller of channels 0-3 with its page registers.
//
// Ports 00h-07h: address and count of channels 0-3 (two byte accesses each,
// low byte first, through the byte flip-flop); 08h command (write) / status
// (read: terminal count bits 3-0, cleared by the read; requests bits 7-4);
// 09h request; 0Ah single mask; 0Bh mode; 0Ch clear flip-flop; 0Dh master
// clear; 0Eh clear all masks; 0Fh write all masks. Page registers 87h, 83h,
// 81h and 82h give bits 23-16 of channels 0, 1, 2 and 3.
//
// A device asks for one byte at a time (`to_memory`, `from_memory`); the
// controller answers only while the channel is unmasked and programmed for
// that direction, and masks a channel that reaches terminal count unless it
// re-initialises itself.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace emu {

class DmaController {
  public:
    // Memory the controller reads and writes: a linear address and a byte.
    using MemWrite = std::function<void(std::uint32_t addr, std::uint8_t v)>;
    using MemRead = std::function<std::uint8_t(std::uint32_t addr)>;
    DmaController(MemWrite write, MemRead read) : write_(std::move(write)), read_(std::move(read)) {}

    static constexpr std::array<std::uint16_t, 4> kPagePort{0x87, 0x83, 0x81, 0x82};

    void reset();
    // Ports 00h-0Fh.
    std::uint8_t in8(std::uint16_t port);
    void out8(std::uint16_t port, std::uint8_t value);
    // Page register of a channel, by its port; other ports of 80h-8Fh are
    // plain latches.
    std::uint8_t page_in(std::uint16_t port) const { return pages_[port & 0x0F]; }
    void page_out(std::uint16_t port, std::uint8_t v) { pages_[port & 0x0F] = v; }

    enum class Result {
        Done,           // the byte moved
        TerminalCount,  // the byte moved and it was the last one
        NotServed,      // masked, wrong direction, or not a DMA channel
    };
    // Device to memory (a "write" transfer of the 8237).
    Result to_memory(int channel, std::uint8_t byte);
    // Memory to device (a "read" transfer).
    Result from_memory(int channel, std::uint8_t* byte);

    // What tests and reports look at.
    struct Channel {
        std::uint16_t base_address = 0, address = 0;
        std::uint16_t base_count = 0, count = 0;
        std::uint8_t mode = 0;
        bool masked = true;
        bool terminal_count = false;
    };
    const Channel& channel(int c) const { return ch_[c & 3]; }
    std::uint32_t linear_address(int c) const;
    bool flip_flop() const { return flip_flop_; }

  private:
    Result transfer(int channel, int direction, std::uint8_t* byte);
    MemWrite write_;
    MemRead read_;
    std::array<Channel, 4> ch_{};
    std::array<std::uint8_t, 16> pages_{};
    bool flip_flop_ = false;  // false: the next byte is the low one
    std::uint8_t command_ = 0;
    std::uint8_t request_ = 0;
    std::uint8_t temp_ = 0;
};

}  // namespace emu
