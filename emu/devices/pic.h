// The pair of 8259 interrupt controllers of an AT: master at 20h/21h
// (vectors 08h-0Fh), slave at A0h/A1h (vectors 70h-77h) cascaded on the
// master's line 2.
#pragma once
#include <cstdint>

#include "emu/device.h"
#include "emu/interrupt_controller.h"

namespace emu {

class Machine;

// Lines 0-15: 0-7 on the master, 8-15 on the slave (line 2 of the master is
// the cascade; a device on "IRQ 2" of the bus raises line 9, as on an AT).
//
// Lines are edge-triggered: `raise(line)` on a line that is low latches a
// request; the request stays until the CPU takes it (the interrupt
// acknowledge), whatever the line does afterwards. `lower(line)` only lets
// the line go low so that the next `raise` is a new edge. `pulse(line)` is
// raise followed by lower. Raising a line that is already high does nothing.
class Pic final : public Device, public InterruptController {
  public:
    explicit Pic(Machine& m) : machine_(m) {}

    void raise(int line);
    void lower(int line);
    void pulse(int line) {
        raise(line);
        lower(line);
    }
    // A device that holds its line until it is serviced (the sound card's
    // DSP) drops it: a request the CPU has not taken yet goes with it, as
    // on the 8259, so an interrupt raised while the line was masked and
    // acknowledged at the device since does not come later.
    void withdraw(int line);

    // The vector the CPU would take now, or -1. Does not acknowledge.
    int pending_vector() const override;
    // The CPU takes the highest-priority request: in-service set, request
    // cleared. Returns the vector, or -1 when nothing is pending.
    int acknowledge() override;

    // Host-side end of interrupt, as the guest's OUT 20h,20h would do.
    void eoi_master() { chip_[0].nonspecific_eoi(); }
    void eoi_slave() { chip_[1].nonspecific_eoi(); }

    std::uint8_t mask(int chip) const { return chip_[chip].imr; }
    std::uint8_t in_service(int chip) const { return chip_[chip].isr; }
    std::uint8_t requests(int chip) const { return chip_[chip].irr; }

    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;
    void reset() override;
    std::string name() const override { return "interrupt controllers"; }

  private:
    struct Chip {
        std::uint8_t irr = 0, isr = 0, imr = 0xFF, level = 0;
        std::uint8_t base = 0;
        std::uint8_t init_step = 0;  // 0: ready; 2..4: expecting ICW2..ICW4
        bool need_icw4 = false, single = false;
        bool read_isr = false;
        bool auto_eoi = false;
        // Highest-priority request that is not masked and not blocked by a
        // request in service of equal or higher priority, or -1.
        int best(std::uint8_t extra_irr = 0) const;
        void nonspecific_eoi();
    };
    void changed();
    Machine& machine_;
    Chip chip_[2];
};

}  // namespace emu
