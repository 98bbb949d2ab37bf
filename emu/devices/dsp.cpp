/*
 * Runs the DSP as a state machine on virtual time. Each port access calls advance first, which
 * settles whatever fell due by then (the end of a reset, a delayed interrupt, recorded samples),
 * so the access sees current state. write gathers a command and its data bytes, command carries it
 * out, and answers queue in out_ until read_data takes them. While silent_ is set, accesses change
 * nothing and reads give fixed values.
 */
#include "emu/devices/dsp.h"

#include <algorithm>

namespace emu {

void Dsp::power_on() {
    in_reset_ = false;
    reset_done_ = kNever;
    busy_until_ = 0;
    out_.clear();
    last_read_ = 0xAA;
    cmd_ = 0;
    need_ = have_ = 0;
    set_irq(false);
    irq_due_ = kNever;
    speaker_ = false;
    time_constant_ = 0;
    dma_left_ = 0;
}

Time Dsp::next_event() const {
    // Idle events hold kNever and so lose the min; busy_until_ is left out because its end
    // triggers nothing.
    Time t = std::min(reset_done_, irq_due_);
    if (dma_left_ > 0) t = std::min(t, next_sample_);
    return t;
}

void Dsp::set_irq(bool on) {
    // The host hears changes only, so its raises and lowers stay paired.
    if (irq_ == on) return;
    irq_ = on;
    host_.dsp_irq(on);
}

// 01h starts a reset, which drops whatever the DSP was doing; the 00h that
// follows ends it, and a little later AAh stands in the read port.
void Dsp::write_reset(std::uint8_t v, Time now) {
    if (silent_) return;
    advance(now);
    if (v & 1) {
        in_reset_ = true;
        reset_done_ = kNever;
        out_.clear();
        cmd_ = 0;
        need_ = have_ = 0;
        irq_due_ = kNever;
        dma_left_ = 0;
        set_irq(false);
        return;
    }
    // A 00h with no 01h before it starts no reset.
    if (!in_reset_) return;
    in_reset_ = false;
    reset_done_ = now + kResetTime;
}

void Dsp::write(std::uint8_t v, Time now) {
    if (silent_) return;
    advance(now);
    if (in_reset_ || reset_done_ != kNever) return;  // not listening until the reset is over
    busy_until_ = now + kWriteBusy;
    if (need_ > 0) {
        data_[have_++] = v;
        if (--need_ == 0) command(cmd_, now);
        return;
    }
    cmd_ = v;
    have_ = 0;
    switch (v) {
    case 0xE0:
    case 0x40:
        need_ = 1;
        break;
    case 0x24:
        need_ = 2;
        break;
    default:
        command(v, now);
        break;
    }
}

void Dsp::command(std::uint8_t cmd, Time now) {
    switch (cmd) {
    case 0xE0:
        push(std::uint8_t(~data_[0]));
        break;
    case 0xE1:
        push(kVersionMajor);
        push(kVersionMinor);
        break;
    case 0xF2:
        irq_due_ = now + kIrqDelay;
        break;
    case 0x40:
        time_constant_ = data_[0];
        break;
    case 0x24:
        // Data FFh 07h gives 7FFh + 1 = 2048 samples, the first one period from now.
        dma_left_ = std::uint32_t(data_[0] | (data_[1] << 8)) + 1;
        next_sample_ = now + sample_period();
        break;
    case 0x20:
        push(host_.dsp_sample(now));
        break;
    case 0xD1:
        speaker_ = true;
        break;
    case 0xD3:
        speaker_ = false;
        break;
    default:
        break;  // taken and ignored
    }
}

void Dsp::advance(Time now) {
    if (silent_) return;
    if (now >= reset_done_) {
        reset_done_ = kNever;
        out_.clear();
        push(0xAA);
    }
    if (now >= irq_due_) {
        irq_due_ = kNever;
        set_irq(true);
    }
    // Recording: one sample per period. A sample the controller does not
    // take is offered again at the next period (the request stays up).
    while (dma_left_ > 0 && now >= next_sample_) {
        // Sampling uses the scheduled time, not now, so a late call catches up: at a 125
        // microsecond period, 500 elapsed microseconds give four passes.
        if (host_.dsp_dma_write(host_.dsp_sample(next_sample_))) {
            if (--dma_left_ == 0) {
                set_irq(true);
                break;
            }
        }
        next_sample_ += sample_period();
    }
}

std::uint8_t Dsp::read_data(Time now) {
    if (silent_) return 0xFF;
    advance(now);
    if (!out_.empty()) {
        last_read_ = out_.front();
        out_.pop_front();
    }
    // With the queue empty, the last byte read is repeated.
    return last_read_;
}

std::uint8_t Dsp::write_status(Time now) {
    if (silent_) return 0xFF;
    advance(now);
    bool busy = in_reset_ || reset_done_ != kNever || now < busy_until_;
    return busy ? 0xFF : 0x7F;
}

std::uint8_t Dsp::read_status(Time now) {
    if (silent_) return 0x7F;
    advance(now);
    // Due work is settled first, so an interrupt that falls due by now is raised and acknowledged
    // within this same read.
    set_irq(false);
    return out_.empty() ? 0x7F : 0xFF;
}

}  // namespace emu
