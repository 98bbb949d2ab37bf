// The CRT controller's status ports 3DAh (colour) and 3BAh (monochrome), and
// its index/data pairs (3D4h/3D5h, 3B4h/3B5h). Status bit 0 is set during
// horizontal retrace (display disabled), bit 3 during vertical retrace; both
// move with virtual time: 70 frames a second, 449 lines a frame.
#pragma once
#include <cstdint>

#include "emu/device.h"

namespace emu {

class Machine;

class Crt : public Device {
  public:
    explicit Crt(Machine& m) : machine_(m) {}

    std::uint8_t status() const;
    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;
    void reset() override;
    std::string name() const override { return "CRT controller"; }

    std::uint8_t reg(int i) const { return regs_[i & 0x1F]; }

    static constexpr Time kLine = 31778;  // ns, 31.47 kHz
    static constexpr Time kLineRetrace = 3813;
    static constexpr int kLinesPerFrame = 449;
    static constexpr int kRetraceLines = 2;

  private:
    Machine& machine_;
    std::uint8_t index_ = 0;
    std::uint8_t regs_[32] = {};
};

}  // namespace emu
