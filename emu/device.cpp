/*
 * Routes each port access to the device in that port's slot, after touch has let the device catch
 * up. Wide accesses are split into narrower ones: 32 bits into two 16-bit halves, and 16 bits into
 * bytes unless one device owns both ports. Slots are bare pointers, so a mapped device must
 * outlive its mapping.
 */
#include "emu/device.h"

namespace emu {

void PortMap::map(std::uint16_t first, std::uint32_t count, Device* device) {
    // The sum is 32 bits wide, so a range running past FFFFh is cut off instead of wrapping to
    // port 0.
    for (std::uint32_t i = 0; i < count && first + i < 65536; ++i) slots_[first + i] = device;
}

std::uint8_t PortMap::in8(std::uint16_t port) {
    Device* d = slots_[port];
    if (!d) return 0xFF;
    touch(d);
    return d->in8(port);
}

void PortMap::out8(std::uint16_t port, std::uint8_t value) {
    Device* d = slots_[port];
    if (!d) return;
    touch(d);
    d->out8(port, value);
}

std::uint16_t PortMap::in16(std::uint16_t port) {
    Device* d = slots_[port];
    std::uint16_t next = std::uint16_t(port + 1);
    if (d && slots_[next] == d) {
        touch(d);
        return d->in16(port);
    }
    // A separate statement fixes the order, low port first; in8 does the touch for each half.
    std::uint8_t lo = in8(port);
    return std::uint16_t(lo | (in8(next) << 8));
}

void PortMap::out16(std::uint16_t port, std::uint16_t value) {
    Device* d = slots_[port];
    std::uint16_t next = std::uint16_t(port + 1);
    if (d && slots_[next] == d) {
        touch(d);
        d->out16(port, value);
        return;
    }
    out8(port, std::uint8_t(value));
    out8(next, std::uint8_t(value >> 8));
}

std::uint32_t PortMap::in32(std::uint16_t port) {
    std::uint16_t lo = in16(port);
    return lo | (std::uint32_t(in16(std::uint16_t(port + 2))) << 16);
}

void PortMap::out32(std::uint16_t port, std::uint32_t value) {
    out16(port, std::uint16_t(value));
    out16(std::uint16_t(port + 2), std::uint16_t(value >> 16));
}

}  // namespace emu
