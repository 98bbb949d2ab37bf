/*
 * Holds the VGA colours as six-bit components and converts them from and to eight-bit palettes.
 * Port reads and port writes step through the same table with separate entry and component
 * counters, so neither sequence disturbs the other's place.
 */
#include "emu/video/vga_dac.h"

namespace emu {

void VgaDac::reset() {
    load_defaults();
    write_index_ = read_index_ = write_part_ = read_part_ = 0;
    pel_mask_ = 0xFF;
}

void VgaDac::load_defaults() {
    Palette p = default_vga_palette();
    for (int i = 0; i < 256; ++i)
        dac_[i] = {std::uint8_t(p[i].r >> 2), std::uint8_t(p[i].g >> 2), std::uint8_t(p[i].b >> 2)};
}

void VgaDac::set(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    dac_[index & 0xFF] = {std::uint8_t(r & 0x3F), std::uint8_t(g & 0x3F), std::uint8_t(b & 0x3F)};
}

Palette VgaDac::palette() const {
    Palette p{};
    // Adding 31 before dividing by 63 rounds to the nearest value: 63 gives 255, and 32 gives 130
    // rather than 129.
    auto eight = [](std::uint8_t six) { return std::uint8_t((six * 255 + 31) / 63); };
    for (int i = 0; i < 256; ++i) p[i] = {eight(dac_[i][0]), eight(dac_[i][1]), eight(dac_[i][2])};
    return p;
}

std::uint8_t VgaDac::in8(std::uint16_t port) {
    switch (port) {
    case 0x3C6:
        return pel_mask_;
    case 0x3C8:
        return std::uint8_t(write_index_);
    case 0x3C9: {
        // Fetched before the counters move; after blue the next entry's red follows, entry 255
        // wrapping to 0.
        std::uint8_t v = dac_[read_index_][read_part_];
        if (++read_part_ == 3) read_part_ = 0, read_index_ = (read_index_ + 1) & 0xFF;
        return v;
    }
    default:
        return 0xFF;
    }
}

void VgaDac::out8(std::uint16_t port, std::uint8_t value) {
    switch (port) {
    case 0x3C6:
        pel_mask_ = value;
        break;
    case 0x3C7:
        read_index_ = value, read_part_ = 0;
        break;
    case 0x3C8:
        write_index_ = value, write_part_ = 0;
        break;
    case 0x3C9:
        // Stored at once, so after one write the entry holds new red beside old green and blue.
        dac_[write_index_][write_part_] = value & 0x3F;
        if (++write_part_ == 3) write_part_ = 0, write_index_ = (write_index_ + 1) & 0xFF;
        break;
    default:
        break;
    }
}

}  // namespace emu
