/*
 * Counts the holders of each bus line, so a shared line drops only when the last lets go.
 */
#include "emu/devices/irq_wires.h"

#include "emu/devices/pic.h"
#include "emu/machine.h"

namespace emu {

void IrqWires::raise(int bus_line) {
    if (!valid(bus_line)) return;
    if (holders_[bus_line]++ == 0) {
        pic_.raise(controller_line(bus_line));
        m_.request_stop();
    }
}

void IrqWires::lower(int bus_line) {
    // An unmatched lower is ignored, keeping the count from going below zero.
    if (!valid(bus_line) || holders_[bus_line] == 0) return;
    if (--holders_[bus_line] == 0) pic_.withdraw(controller_line(bus_line));
}

void IrqWires::pulse(int bus_line) {
    // The holder count stays untouched, so no lower() is owed.
    if (valid(bus_line)) pic_.pulse(controller_line(bus_line));
}

}  // namespace emu
