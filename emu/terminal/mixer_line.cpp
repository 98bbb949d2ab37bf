#include "emu/terminal/mixer_line.h"

#include <algorithm>
#include <cstdio>

#include "emu/devices/mixer_chip.h"

namespace emu::terminal {

namespace {

// The chip's defined registers but the reset register, which keeps no
// setting.
std::vector<std::uint8_t> defined_registers() {
    std::vector<std::uint8_t> r;
    for (const auto& p : MixerChip::kPowerOn)
        if (p.index != MixerChip::kReset) r.push_back(p.index);
    std::sort(r.begin(), r.end());
    return r;
}

bool is_defined(std::uint8_t i) {
    for (const auto& p : MixerChip::kPowerOn)
        if (p.index == i) return true;
    return false;
}

std::string field(std::uint8_t index, std::uint8_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02Xh=%02X", index, value);
    return buf;
}

}  // namespace

void MixerLine::update(const std::array<std::uint8_t, 256>& regs, std::uint64_t now_ms) {
    card_ = true;
    if (!seen_) {
        regs_ = regs;
        seen_ = true;
        // Registers a program set before the first look count as changed
        // (only the defined ones start at their power-on values).
        for (int i = 0; i < 256; ++i)
            if (!is_defined(std::uint8_t(i)) && regs[i] != 0) {
                ever_changed_[i] = true;
                extra_.push_back(std::uint8_t(i));
            }
        return;
    }
    for (int i = 0; i < 256; ++i) {
        if (regs[i] == regs_[i]) continue;
        changed_at_[i] = now_ms;
        if (!ever_changed_[i] && !is_defined(std::uint8_t(i))) extra_.push_back(std::uint8_t(i));
        ever_changed_[i] = true;
    }
    regs_ = regs;
}

std::vector<MixerLine::Segment> MixerLine::segments(std::uint64_t now_ms) const {
    if (!card_) return {{"Mixer: this machine has no sound card", false}};
    std::vector<Segment> out{{"Mixer", false}};
    std::size_t width = out[0].text.size();
    auto add = [&](std::uint8_t i) {
        std::string f = field(i, regs_[i]);
        if (width + 1 + f.size() > kWidth) return false;
        out.push_back({" ", false});
        bool marked = ever_changed_[i] && now_ms - changed_at_[i] < kMarkMs && now_ms >= changed_at_[i];
        out.push_back({f, marked});
        width += 1 + f.size();
        return true;
    };
    for (std::uint8_t i : defined_registers()) add(i);
    // The newest of the other registers are the ones worth seeing when
    // they do not all fit.
    std::size_t room = (kWidth - width) / 7;
    std::size_t first = extra_.size() > room ? extra_.size() - room : 0;
    for (std::size_t k = first; k < extra_.size(); ++k)
        if (!add(extra_[k])) break;
    return out;
}

std::string MixerLine::text(std::uint64_t now_ms) const {
    std::string s;
    for (const auto& seg : segments(now_ms)) s += seg.text;
    return s;
}

}  // namespace emu::terminal
