/*
 * Derives the retrace bits from the machine's virtual clock at each read, so no timer or beam
 * position is stored; the registers only hold what was written.
 */
#include "emu/devices/crt.h"

#include "emu/machine.h"

namespace emu {

void Crt::reset() {
    index_ = 0;
    for (auto& r : regs_) r = 0;
    regs_[0x0A] = 0x06;
    regs_[0x0B] = 0x07;
}

std::uint8_t Crt::status() const {
    Time t = machine_.now();
    Time in_line = t % kLine;
    std::uint64_t line = (t / kLine) % kLinesPerFrame;
    bool vretrace = line >= std::uint64_t(kLinesPerFrame - kRetraceLines);
    bool hretrace = in_line >= kLine - kLineRetrace;
    std::uint8_t s = 0;
    if (hretrace || vretrace) s |= 0x01;
    if (vretrace) s |= 0x08;
    return s;
}

std::uint8_t Crt::in8(std::uint16_t port) {
    switch (port & 0x0F) {
    case 0x0A:
        return status();
    case 0x04:
        return index_;
    case 0x05:
        // Index 2Ah reads back whole but selects register 0Ah.
        return regs_[index_ & 0x1F];
    default:
        return 0xFF;
    }
}

void Crt::out8(std::uint16_t port, std::uint8_t value) {
    switch (port & 0x0F) {
    case 0x04:
        index_ = value;
        break;
    case 0x05:
        regs_[index_ & 0x1F] = value;
        break;
    default:
        break;
    }
}

}  // namespace emu
