// What the CPU asks of the interrupt controllers, and all the machine's run
// loop knows of them: whether a request would be taken now, and taking it.
// The controllers themselves (emu/devices/pic.h) and the bus lines that feed
// them (emu/devices/irq_wires.h) are devices like any other.
#pragma once

namespace emu {

class InterruptController {
  public:
    // The vector the CPU would take now, or -1. Does not acknowledge.
    virtual int pending_vector() const = 0;
    // The CPU takes the highest-priority request: the vector, or -1 when
    // nothing is pending.
    virtual int acknowledge() = 0;

  protected:
    ~InterruptController() = default;
};

}  // namespace emu
