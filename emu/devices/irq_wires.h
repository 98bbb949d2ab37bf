// The bus's interrupt lines as several devices drive them: a line is raised
// while any device holds it, and only its first raise is an edge the
// interrupt controller sees. Bus line 2 arrives at the slave controller's
// line 9, as on an AT.
#pragma once
#include <array>

namespace emu {

class Machine;

class IrqWires {
  public:
    explicit IrqWires(Machine& m) : m_(m) {}

    static int controller_line(int bus_line) { return bus_line == 2 ? 9 : bus_line; }

    // Each device calls these only when its own output changes.
    void raise(int bus_line);
    void lower(int bus_line);
    bool high(int bus_line) const { return valid(bus_line) && holders_[bus_line] > 0; }
    void reset() { holders_.fill(0); }

  private:
    static bool valid(int l) { return l >= 0 && l < 16; }
    Machine& m_;
    std::array<int, 16> holders_{};
};

}  // namespace emu
