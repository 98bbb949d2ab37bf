// The card's digital sound processor, as programs talk to it: a reset port,
// a write port for commands and their data (its read side shows bit 7 while
// the DSP cannot take a byte), a read port and a read-status port (bit 7
// while a byte waits; reading it also acknowledges the DSP's interrupt).
//
// Commands: E0h x (answers NOT x), E1h (version, two bytes), F2h (raises
// the interrupt), 40h tc (time constant: a sample every 256 - tc
// microseconds), 24h lo hi (records lo + 256 * hi + 1 samples into memory by
// DMA, one per sample period, then raises the interrupt), 20h (one sample
// into the read port at once), D1h and D3h (speaker on, off). Every other
// command byte is taken and ignored.
//
// Time is virtual; after each access the host asks when the DSP next needs
// to act (`next_event`) and calls `advance` at that moment.
#pragma once
#include <cstdint>
#include <deque>

#include "emu/types.h"

namespace emu {

class Dsp {
  public:
    // What the DSP needs from the card around it.
    class Host {
      public:
        virtual ~Host() = default;
        virtual void dsp_irq(bool raised) = 0;
        // The next converter sample of the selected input.
        virtual std::uint8_t dsp_sample(Time now) = 0;
        // One byte to memory over the card's DMA channel. False when the
        // controller did not take it (the DSP holds its request).
        virtual bool dsp_dma_write(std::uint8_t byte) = 0;
    };

    static constexpr Time kResetTime = 40 * kMicrosecond;  // 00h written until AAh
    static constexpr Time kWriteBusy = 1 * kMicrosecond;   // after each byte written
    static constexpr Time kIrqDelay = 10 * kMicrosecond;   // F2h until the interrupt
    static constexpr std::uint8_t kVersionMajor = 3, kVersionMinor = 2;

    explicit Dsp(Host& host) : host_(host) {}

    void set_silent(bool s) { silent_ = s; }
    void power_on();

    void write_reset(std::uint8_t v, Time now);
    void write(std::uint8_t v, Time now);
    std::uint8_t read_data(Time now);
    std::uint8_t write_status(Time now);
    std::uint8_t read_status(Time now);  // acknowledges the interrupt
    void advance(Time now);
    static constexpr Time kNever = ~Time(0);
    Time next_event() const;

    // For tests and reports.
    bool irq_pending() const { return irq_; }
    bool speaker_on() const { return speaker_; }
    std::uint8_t time_constant() const { return time_constant_; }
    bool recording() const { return dma_left_ > 0; }
    std::uint32_t dma_bytes_left() const { return dma_left_; }

  private:
    void command(std::uint8_t cmd, Time now);
    void set_irq(bool on);
    void push(std::uint8_t b) {
        if (out_.size() < 64) out_.push_back(b);
    }
    Time sample_period() const { return Time(256 - time_constant_) * kMicrosecond; }

    Host& host_;
    bool silent_ = false;

    bool in_reset_ = false;
    Time reset_done_ = kNever;  // AAh due
    Time busy_until_ = 0;
    std::deque<std::uint8_t> out_;
    std::uint8_t last_read_ = 0xAA;
    std::uint8_t cmd_ = 0;  // command waiting for its data bytes
    int need_ = 0;          // data bytes still to come
    std::uint8_t data_[2] = {};
    int have_ = 0;

    bool irq_ = false;
    Time irq_due_ = kNever;  // F2h's interrupt
    bool speaker_ = false;
    std::uint8_t time_constant_ = 0;

    std::uint32_t dma_left_ = 0;  // samples still to record
    Time next_sample_ = 0;
};

}  // namespace emu
