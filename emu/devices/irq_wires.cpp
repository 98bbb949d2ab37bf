#include "emu/devices/irq_wires.h"

#include "emu/machine.h"

namespace emu {

void IrqWires::raise(int bus_line) {
    if (!valid(bus_line)) return;
    if (holders_[bus_line]++ == 0) {
        m_.pic().raise(controller_line(bus_line));
        m_.request_stop();
    }
}

void IrqWires::lower(int bus_line) {
    if (!valid(bus_line) || holders_[bus_line] == 0) return;
    if (--holders_[bus_line] == 0) m_.pic().withdraw(controller_line(bus_line));
}

void IrqWires::pulse(int bus_line) {
    if (valid(bus_line)) m_.pic().pulse(controller_line(bus_line));
}

}  // namespace emu
