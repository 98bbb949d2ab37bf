// The bus's interrupt lines, the one way every device reaches the interrupt
// controllers. A line is raised while any device holds it, and only its
// first raise is an edge the controller sees. Bus line 2 arrives at the
// slave controller's line 9, as on an AT.
#pragma once
#include <array>

#include "emu/device.h"

namespace emu {

class Machine;
class Pic;

class IrqWires : public Component {
  public:
    IrqWires(Machine& m, Pic& pic) : m_(m), pic_(pic) {}

    static int controller_line(int bus_line) { return bus_line == 2 ? 9 : bus_line; }

    // A device that holds its line until it is served (the sound card's
    // DSP) calls these only when its own output changes. The raise ends the
    // current slice, so the CPU looks at the request at once; the last
    // lower withdraws a request the CPU has not taken yet.
    void raise(int bus_line);
    void lower(int bus_line);
    bool high(int bus_line) const { return valid(bus_line) && holders_[bus_line] > 0; }
    // An edge and at once low again (the timer's output, each byte the
    // keyboard controller receives): the controller keeps the request until
    // the CPU takes it, whatever the line does afterwards.
    void pulse(int bus_line);

    void reset() override { holders_.fill(0); }

  private:
    static bool valid(int l) { return l >= 0 && l < 16; }
    Machine& m_;
    Pic& pic_;
    std::array<int, 16> holders_{};
};

}  // namespace emu
