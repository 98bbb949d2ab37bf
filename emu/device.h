// Components of the machine, and the devices on its I/O port map.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "emu/types.h"

namespace emu {

class Machine;

// A component of the machine: something it owns that must be put back to
// its power-on state at each reset (devices, BIOS and DOS services, the
// mouse driver...). emu/assemble.cpp lists them all.
class Component {
  public:
    virtual ~Component() = default;
    // Power-on and every reboot: memory is already cleared and the BIOS data
    // area and vector table set up when this is called (in the order the
    // components were added).
    virtual void reset() {}
};

// A device answers IN and OUT at the ports it was mapped to. Ports nobody
// mapped read FFh and ignore writes, as on an open bus.
//
// Time: `advance(now)` is called at the end of every execution slice (and
// before any port access of the device, so it can bring its state up to
// `now` first). A device that must act at an exact future moment (an FM
// timer overflowing, a DSP answer becoming ready, the next DMA byte) asks
// for it with `machine.schedule(when, callback)`; the slice then ends at that
// virtual time.
class Device : public Component {
  public:
    virtual ~Device() = default;

    virtual std::uint8_t in8(std::uint16_t port) {
        (void)port;
        return 0xFF;
    }
    virtual void out8(std::uint16_t port, std::uint8_t value) {
        (void)port;
        (void)value;
    }
    // 16-bit accesses to a port pair the same device owns come here; the
    // default is two byte accesses, low byte at `port` first. A pair split
    // across two devices is always done as two byte accesses by the map.
    virtual std::uint16_t in16(std::uint16_t port) {
        std::uint8_t lo = in8(port);
        return std::uint16_t(lo | (in8(std::uint16_t(port + 1)) << 8));
    }
    virtual void out16(std::uint16_t port, std::uint16_t value) {
        out8(port, std::uint8_t(value));
        out8(std::uint16_t(port + 1), std::uint8_t(value >> 8));
    }

    // Called as virtual time moves on; `now` never goes backwards.
    virtual void advance(Time now) { (void)now; }

    virtual std::string name() const { return "device"; }
};

// The 64 Ki I/O ports. Devices are owned elsewhere (by the Machine, see
// `Machine::add_device`); the map only points at them.
class PortMap {
  public:
    PortMap() { slots_.fill(nullptr); }

    // Map `count` ports from `first` to `device`, replacing what was there.
    void map(std::uint16_t first, std::uint32_t count, Device* device);
    void unmap(std::uint16_t first, std::uint32_t count) { map(first, count, nullptr); }
    Device* at(std::uint16_t port) const { return slots_[port]; }

    std::uint8_t in8(std::uint16_t port);
    void out8(std::uint16_t port, std::uint8_t value);
    std::uint16_t in16(std::uint16_t port);
    void out16(std::uint16_t port, std::uint16_t value);
    std::uint32_t in32(std::uint16_t port);
    void out32(std::uint16_t port, std::uint32_t value);

    // Called before each access with the device about to be used, so it can
    // catch up with virtual time (set by the Machine).
    void set_before_access(void (*fn)(void*, Device*), void* ctx) {
        before_ = fn;
        before_ctx_ = ctx;
    }

  private:
    void touch(Device* d) {
        if (before_) before_(before_ctx_, d);
    }
    std::array<Device*, 65536> slots_;
    void (*before_)(void*, Device*) = nullptr;
    void* before_ctx_ = nullptr;
};

}  // namespace emu
