#include "emu/devices/dma_ports.h"

#include "emu/machine.h"

namespace emu {

namespace {
// Conventional memory and the video memory above it; the ROM is not
// writable. The CPU must see bytes that land on code it already translated.
constexpr std::uint32_t kWritableEnd = 0xF0000;
}  // namespace

DmaPorts::DmaPorts(Machine& m)
    : dma_(
          [&m](std::uint32_t addr, std::uint8_t v) {
              if (addr >= kWritableEnd) return;
              m.mem()[addr] = v;
              m.invalidate_code(addr, addr + 1);
          },
          [&m](std::uint32_t addr) -> std::uint8_t { return addr < kMemorySize ? m.mem()[addr] : 0xFF; }) {}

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
