/*
 * Puts the mixer, DSP and FM chip behind one block of ports and ties the DSP to the rest of the
 * machine. An access is decoded by its offset from the base and handed to a chip, then
 * reschedule() runs, since the access may have moved the DSP's next moment. A single pending
 * machine event wakes the DSP at that moment. In the other direction, the DSP calls back to drive
 * the interrupt line, fetch input samples and pass bytes to the DMA controller.
 */
#include "emu/devices/sound_card.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "emu/devices/dma.h"
#include "emu/devices/irq_wires.h"
#include "emu/machine.h"

namespace emu {

std::uint8_t signal_sample(const InputSignal& s, Time t) {
    switch (s.kind) {
    case InputSignal::Kind::Silence:
        return 0x80;
    case InputSignal::Kind::Constant:
        return s.level;
    case InputSignal::Kind::Tone: {
        // The phase is taken from the time modulo one period, so long runs
        // keep full precision.
        Time period = s.frequency_hz > 0 ? kSecond / Time(s.frequency_hz) : kSecond;
        double phase = double(t % period) / double(period);
        // Samples are unsigned around a midpoint of 128: with amplitude 100, a quarter of the way
        // into the period gives 228 and three quarters gives 28.
        double v = 128.0 + s.amplitude * std::sin(2.0 * std::numbers::pi * phase);
        // Too large an amplitude flattens the peaks instead of wrapping: 328 becomes 255, where a
        // bare cast would give 72.
        return std::uint8_t(std::clamp(std::lround(v), 0l, 255l));
    }
    }
    return 0x80;
}

SoundCard::SoundCard(Machine& m, const CardOptions& options, IrqWires& wires, DmaController& dma)
    : m_(m), options_(options), wires_(wires), dma_(dma), dsp_(*this) {
    dsp_.set_silent(options_.dsp_silent);
}

void SoundCard::reset() {
    if (event_) m_.cancel(event_);
    event_ = 0;
    // Must be cleared along with the event; otherwise reschedule() could find the same time again
    // and return with nothing scheduled.
    event_time_ = Dsp::kNever;
    mixer_.reset();
    fm_.reset();
    // The interrupt output goes down with the DSP's power-on.
    dsp_.power_on();
}

void SoundCard::set_input(MixerChip::Source source, const InputSignal& s) {
    switch (source) {
    case MixerChip::Source::Mic:
        options_.mic = s;
        break;
    case MixerChip::Source::Cd:
        options_.cd = s;
        break;
    case MixerChip::Source::Line:
        options_.line = s;
        break;
    }
}

std::uint8_t SoundCard::in8(std::uint16_t port) {
    Time now = m_.now();
    // Offsets without a readable register keep this value, as does the FM status when the card has
    // no FM chip.
    std::uint8_t v = 0xFF;
    switch (port - options_.base) {
    case 0x04:
        v = mixer_.index();
        break;
    case 0x05:
        v = mixer_.read_data();
        break;
    case 0x08:
    case 0x09:
        if (!options_.no_fm) v = fm_.status(now);
        break;
    case 0x0A:
        v = dsp_.read_data(now);
        break;
    case 0x0C:
        v = dsp_.write_status(now);
        break;
    case 0x0E:
        v = dsp_.read_status(now);
        break;
    default:
        break;
    }
    reschedule();
    return v;
}

void SoundCard::out8(std::uint16_t port, std::uint8_t value) {
    Time now = m_.now();
    switch (port - options_.base) {
    case 0x04:
        mixer_.write_index(value);
        break;
    case 0x05:
        mixer_.write_data(value);
        break;
    case 0x06:
        dsp_.write_reset(value, now);
        break;
    case 0x08:
        if (!options_.no_fm) fm_.write_index(value);
        break;
    case 0x09:
        if (!options_.no_fm) fm_.write_data(value, now);
        break;
    case 0x0C:
        dsp_.write(value, now);
        break;
    default:
        break;
    }
    reschedule();
}

void SoundCard::advance(Time now) {
    dsp_.advance(now);
    reschedule();
}

// One machine event at the DSP's next moment, moved when that changes.
void SoundCard::reschedule() {
    Time t = dsp_.next_event();
    if (t == event_time_) return;
    if (event_) m_.cancel(event_);
    event_ = 0;
    event_time_ = t;
    if (t == Dsp::kNever) return;
    // The event has already fired when this runs, so both fields are cleared first: reschedule()
    // then neither cancels a spent event nor mistakes an equal time for one still pending.
    event_ = m_.schedule(t, [this] {
        event_ = 0;
        event_time_ = Dsp::kNever;
        dsp_.advance(m_.now());
        reschedule();
    });
}

void SoundCard::dsp_irq(bool raised) {
    if (raised)
        wires_.raise(options_.irq);
    else
        wires_.lower(options_.irq);
}

std::uint8_t SoundCard::dsp_sample(Time now) {
    switch (mixer_.adc_source()) {
    case MixerChip::Source::Cd:
        return signal_sample(options_.cd, now);
    case MixerChip::Source::Line:
        return signal_sample(options_.line, now);
    case MixerChip::Source::Mic:
        break;
    }
    return signal_sample(options_.mic, now);
}

bool SoundCard::dsp_dma_write(std::uint8_t byte) {
    // False tells the DSP that the byte was not taken, just as when the controller does not serve
    // the channel.
    if (options_.dma_unconnected) return false;
    return dma_.to_memory(options_.dma, byte) != DmaController::Result::NotServed;
}

}  // namespace emu
