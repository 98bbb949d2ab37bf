// A device that stands in front of others at some ports and logs the
// accesses the program makes there, for the tests that check what a
// program wrote to the hardware.
#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "emu/machine.h"

namespace emutest {

// A port access made by guest code outside the ROM (the program's own).
struct Access {
    bool out;
    std::uint16_t port;
    std::uint8_t value;
    bool operator==(const Access&) const = default;
};

// Stands in front of the devices at some ports, passes every access on and
// keeps a log of those made by code outside the ROM, so the BIOS's own
// accesses do not get in the way.
class PortSpy : public emu::Device {
  public:
    PortSpy(emu::Machine& m, const std::vector<std::uint16_t>& ports) : machine_(m) {
        for (std::uint16_t p : ports) {
            if (inner_.count(p)) continue;
            inner_[p] = m.ports().at(p);
            m.ports().map(p, 1, this);
        }
    }
    ~PortSpy() override {
        for (auto& [port, dev] : inner_) machine_.ports().map(port, 1, dev);
    }

    std::uint8_t in8(std::uint16_t port) override {
        emu::Device* d = inner_[port];
        std::uint8_t v = d ? d->in8(port) : 0xFF;
        note(false, port, v);
        return v;
    }
    void out8(std::uint16_t port, std::uint8_t value) override {
        note(true, port, value);
        if (emu::Device* d = inner_[port]) d->out8(port, value);
    }
    void advance(emu::Time now) override {
        for (auto& [port, dev] : inner_)
            if (dev) dev->advance(now);
    }

    const std::vector<Access>& log() const { return log_; }
    // The values the program wrote to `port`, in order.
    std::vector<std::uint8_t> writes_to(std::uint16_t port) const {
        std::vector<std::uint8_t> v;
        for (const Access& a : log_)
            if (a.out && a.port == port) v.push_back(a.value);
        return v;
    }
    // The ports written, in order, restricted to `ports`.
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writes_among(
        const std::vector<std::uint16_t>& ports) const {
        std::vector<std::pair<std::uint16_t, std::uint8_t>> v;
        for (const Access& a : log_) {
            if (!a.out) continue;
            for (std::uint16_t p : ports)
                if (a.port == p) v.emplace_back(a.port, a.value);
        }
        return v;
    }
    void clear() { log_.clear(); }

  private:
    void note(bool out, std::uint16_t port, std::uint8_t value) {
        if (machine_.regs().cs >= 0xF000) return;
        log_.push_back(Access{out, port, value});
    }
    emu::Machine& machine_;
    std::map<std::uint16_t, emu::Device*> inner_;
    std::vector<Access> log_;
};

}  // namespace emutest
