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
    if (!valid(bus_line) || holders_[bus_line] == 0) return;
    if (--holders_[bus_line] == 0) pic_.withdraw(controller_line(bus_line));
}

void IrqWires::pulse(int bus_line) {
    if (valid(bus_line)) pic_.pulse(controller_line(bus_line));
}

namespace {
int chip_of(int line) { return line >> 3; }
unsigned bit_of(int line) { return 1u << (line & 7); }
}  // namespace

bool IrqWires::in_service(int bus_line) const {
    if (!valid(bus_line)) return false;
    int l = controller_line(bus_line);
    return (pic_.in_service(chip_of(l)) & bit_of(l)) != 0;
}

bool IrqWires::waiting(int bus_line) const {
    if (!valid(bus_line)) return false;
    int l = controller_line(bus_line);
    const Pic& pic = pic_;
    return (pic.requests(chip_of(l)) & bit_of(l)) && !(pic.mask(chip_of(l)) & bit_of(l));
}

}  // namespace emu
