#include "emu/devices/pic.h"

#include "emu/machine.h"

namespace emu {

int Pic::Chip::best(std::uint8_t extra_irr) const {
    std::uint8_t req = std::uint8_t((irr | extra_irr) & ~imr);
    // Fixed priority, line 0 highest. A request is blocked by anything in
    // service of equal or higher priority.
    for (int i = 0; i < 8; ++i) {
        if (isr & (1u << i)) return -1;
        if (req & (1u << i)) return i;
    }
    return -1;
}

void Pic::Chip::nonspecific_eoi() {
    for (int i = 0; i < 8; ++i)
        if (isr & (1u << i)) {
            isr = std::uint8_t(isr & ~(1u << i));
            return;
        }
}

void Pic::reset() {
    chip_[0] = Chip{};
    chip_[1] = Chip{};
    chip_[0].base = 0x08;
    chip_[1].base = 0x70;
    // The BIOS leaves the timer, keyboard and cascade unmasked, and the
    // slave's line 9, which it passes on as INT 0Ah: a device on bus line 2
    // then works as on a PC, with only bit 2 of the master's mask to open.
    chip_[0].imr = 0xB8;
    chip_[1].imr = 0xFD;
}

void Pic::raise(int line) {
    if (line < 0 || line > 15) return;
    Chip& c = chip_[line >> 3];
    std::uint8_t bit = std::uint8_t(1u << (line & 7));
    if (c.level & bit) return;
    c.level |= bit;
    c.irr |= bit;
    changed();
}

void Pic::lower(int line) {
    if (line < 0 || line > 15) return;
    Chip& c = chip_[line >> 3];
    c.level = std::uint8_t(c.level & ~(1u << (line & 7)));
}

void Pic::withdraw(int line) {
    if (line < 0 || line > 15) return;
    Chip& c = chip_[line >> 3];
    std::uint8_t bit = std::uint8_t(1u << (line & 7));
    c.level = std::uint8_t(c.level & ~bit);
    c.irr = std::uint8_t(c.irr & ~bit);
}

void Pic::changed() {
    if (pending_vector() >= 0) machine_.request_stop();
}

int Pic::pending_vector() const {
    // The slave's output is a request on the master's line 2.
    int s = chip_[1].best();
    std::uint8_t cascade = s >= 0 ? 0x04 : 0x00;
    int m = chip_[0].best(cascade);
    if (m < 0) return -1;
    if (m == 2 && s >= 0) return chip_[1].base + s;
    if (m == 2 && !(chip_[0].irr & 0x04)) return -1;
    return chip_[0].base + m;
}

int Pic::acknowledge() {
    int s = chip_[1].best();
    std::uint8_t cascade = s >= 0 ? 0x04 : 0x00;
    int m = chip_[0].best(cascade);
    if (m < 0) return -1;
    Chip& M = chip_[0];
    if (m == 2 && s >= 0) {
        Chip& S = chip_[1];
        std::uint8_t bit = std::uint8_t(1u << s);
        S.irr = std::uint8_t(S.irr & ~bit);
        if (!S.auto_eoi) S.isr |= bit;
        if (!M.auto_eoi) M.isr |= 0x04;
        return S.base + s;
    }
    std::uint8_t bit = std::uint8_t(1u << m);
    M.irr = std::uint8_t(M.irr & ~bit);
    if (!M.auto_eoi) M.isr |= bit;
    return M.base + m;
}

std::uint8_t Pic::in8(std::uint16_t port) {
    Chip& c = chip_[(port & 0x80) ? 1 : 0];
    if (port & 1) return c.imr;
    return c.read_isr ? c.isr : c.irr;
}

void Pic::out8(std::uint16_t port, std::uint8_t v) {
    Chip& c = chip_[(port & 0x80) ? 1 : 0];
    if ((port & 1) == 0) {
        if (v & 0x10) {  // ICW1
            c.init_step = 2;
            c.need_icw4 = (v & 0x01) != 0;
            c.single = (v & 0x02) != 0;
            c.imr = 0;
            c.isr = 0;
            c.irr = 0;
            c.read_isr = false;
            c.auto_eoi = false;
            return;
        }
        if (v & 0x08) {  // OCW3
            if (v & 0x02) c.read_isr = (v & 0x01) != 0;
            return;
        }
        // OCW2
        int cmd = v >> 5;
        if (cmd == 1)
            c.nonspecific_eoi();
        else if (cmd == 3)
            c.isr = std::uint8_t(c.isr & ~(1u << (v & 7)));
        changed();
        return;
    }
    switch (c.init_step) {
    case 2:
        c.base = std::uint8_t(v & 0xF8);
        c.init_step = c.single ? (c.need_icw4 ? 4 : 0) : 3;
        return;
    case 3:
        c.init_step = c.need_icw4 ? 4 : 0;
        return;
    case 4:
        c.auto_eoi = (v & 0x02) != 0;
        c.init_step = 0;
        return;
    default:
        c.imr = v;
        changed();
        return;
    }
}

}  // namespace emu
