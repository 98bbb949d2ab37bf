/*
 * Writes land in the indexed register; the converter's source is decoded afresh at each call.
 */
#include "emu/devices/mixer_chip.h"

namespace emu {

void MixerChip::reset() {
    regs_.fill(0);
    for (const PowerOn& p : kPowerOn) regs_[p.index] = p.value;
}

void MixerChip::write_data(std::uint8_t v) {
    if (index_ == kReset && v == 0x00) {
        reset();
        return;
    }
    regs_[index_] = v;
}

MixerChip::Source MixerChip::adc_source() const {
    // A register value of 06h gives 3, the line input.
    switch ((regs_[kAdcInput] >> 1) & 3) {
    case 1:
        return Source::Cd;
    case 3:
        return Source::Line;
    default:
        return Source::Mic;  // 00 and the second encoding 10
    }
}

}  // namespace emu
