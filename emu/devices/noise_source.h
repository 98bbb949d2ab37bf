// Another device on the card's interrupt line, for tests of what happens
// when a line is taken: it holds the line raised from power-on (nobody ever
// services it), or raises it again and again at a fixed period.
#pragma once
#include <cstdint>

#include "emu/device.h"
#include "emu/types.h"

namespace emu {

class Machine;
class IrqWires;

class NoiseSource : public Device {
  public:
    NoiseSource(Machine& m, IrqWires& wires, int bus_line, Time period)
        : m_(m), wires_(wires), line_(bus_line), period_(period) {}

    static constexpr Time kPulse = 20 * kMicrosecond;

    void reset() override;
    std::string name() const override { return "interrupting device"; }

  private:
    void pulse(unsigned generation);
    Machine& m_;
    IrqWires& wires_;
    int line_;
    Time period_;
    bool holding_ = false;
    unsigned generation_ = 0;  // pulses scheduled before a reset are dropped
};

}  // namespace emu
