// The 8253/8254 timer. Channel 0 drives IRQ 0 (18.2 times a second with the
// BIOS's count of 65536); channel 2's gate and output are at port 61h.
#pragma once
#include <cstdint>

#include "emu/device.h"

namespace emu {

class Machine;
class IrqWires;

constexpr std::uint32_t kPitHz = 1193182;

class Pit : public Device {
  public:
    Pit(Machine& m, IrqWires& wires) : machine_(m), wires_(wires) {}

    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;
    void reset() override;
    std::string name() const override { return "timer"; }

    // Channel 0's period in virtual nanoseconds.
    Time period() const;
    // Channel 2's output (port 61h bit 5) and gate (61h bit 0).
    bool channel2_output() const;
    void set_channel2_gate(bool on);

  private:
    struct Channel {
        std::uint16_t reload = 0;  // 0 means 65536
        std::uint8_t mode = 3;
        std::uint8_t access = 3;  // 1 lsb, 2 msb, 3 lsb then msb
        bool write_hi = false, read_hi = false;
        bool latched = false;
        std::uint16_t latch = 0;
        std::uint8_t pending_lo = 0;
        Time start = 0;  // when counting began with `reload`
        bool gate = true;
    };
    std::uint32_t count_now(const Channel& c) const;
    void program(int ch);
    void tick();  // channel 0 reached zero
    Machine& machine_;
    IrqWires& wires_;
    Channel ch_[3];
    Time next_tick_ = 0;
    std::uint64_t periods_ = 0;  // channel 0 periods since it was programmed
    std::uint64_t event_ = 0;
};

}  // namespace emu
