#include "emu/devices/dma_ports.h"

#include "emu/machine.h"

namespace emu {

DmaPorts::DmaPorts(Machine& m)
    : dma_(
          [&m](std::uint32_t addr, std::uint8_t v) {
              // Nothing answers above 1 MiB, and the ROM keeps its bytes.
              // The CPU must see bytes that land on code it translated.
              if (addr >= 0x100000u || !Machine::writable(addr)) return;
              m.write8(addr, v);
              m.invalidate_code(addr, addr + 1);
          },
          [&m](std::uint32_t addr) -> std::uint8_t { return addr < 0x100000u ? m.read8(addr) : 0xFF; }) {}

std::uint8_t DmaPorts::in8(std::uint16_t port) {
    if (port >= 0x80) return dma_.page_in(port);
    return dma_.in8(port);
}

void DmaPorts::out8(std::uint16_t port, std::uint8_t value) {
    if (port >= 0x80)
        dma_.page_out(port, value);
    else
        dma_.out8(port, value);
}

}  // namespace emu
