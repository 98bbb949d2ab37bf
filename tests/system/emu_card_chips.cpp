// The sound card's chips and the DMA controller on their own, without a
// running machine: what a program sees at their ports, step by step in
// virtual time.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "emu/devices/dma.h"
#include "emu/devices/dsp.h"
#include "emu/devices/fm_chip.h"
#include "emu/devices/mixer_chip.h"
#include "emu/devices/options.h"
#include "emu/devices/sound_card.h"

using emu::kMicrosecond;
using emu::Time;

// ---- mixer ------------------------------------------------------------------

TEST(MixerChip, RegistersReadBackWhatWasWritten) {
    emu::MixerChip mixer;
    for (int r : {0x04, 0x0A, 0x22, 0x2E, 0x7F, 0xFF}) {
        mixer.write_index(std::uint8_t(r));
        mixer.write_data(0x9C);
        // Moving the index to 0 without writing data must change nothing; it is the data write to
        // register 0 that resets the chip.
        mixer.write_index(0x00);  // another index in between
        mixer.write_index(std::uint8_t(r));
        EXPECT_EQ(mixer.read_data(), 0x9C) << "register " << r;
    }
}

TEST(MixerChip, ZeroToRegisterZeroPutsEveryRegisterBack) {
    emu::MixerChip mixer;
    // Starts at 1, because a data write to register 0 would undo the values already written.
    for (int r = 1; r < 256; ++r) {
        mixer.write_index(std::uint8_t(r));
        mixer.write_data(0x5A);
    }
    mixer.write_index(0x00);
    mixer.write_data(0x00);
    // Registers missing from kPowerOn are expected to be 0. The check asks count() first, so
    // looking up a missing register does not add it to the map.
    std::map<int, int> expected;
    for (auto p : emu::MixerChip::kPowerOn) expected[p.index] = p.value;
    for (int r = 0; r < 256; ++r)
        EXPECT_EQ(mixer.reg(std::uint8_t(r)), expected.count(r) ? expected[r] : 0) << r;
    // The volumes come up audible, the other inputs off.
    EXPECT_EQ(mixer.reg(emu::MixerChip::kMaster), 0x99);
    EXPECT_EQ(mixer.reg(emu::MixerChip::kCd), 0x00);
}

TEST(MixerChip, ConverterSourceFromRegister0Ch) {
    using S = emu::MixerChip::Source;
    // Bits 1 and 2 choose the source: 0 and 2 give the microphone, 1 the CD, 3 the line. Other
    // bits must be ignored: 0Eh has 3 in those bits and gives the line, 2Ah has 1 and gives the
    // CD.
    const std::pair<std::uint8_t, S> table[] = {
        {0x00, S::Mic},  {0x02, S::Cd},  {0x04, S::Mic}, {0x06, S::Line},
        {0x0E, S::Line}, {0x28, S::Mic}, {0x2A, S::Cd},
    };
    for (auto [value, source] : table) {
        emu::MixerChip mixer;
        mixer.set_reg(emu::MixerChip::kAdcInput, value);
        EXPECT_EQ(mixer.adc_source(), source) << int(value);
    }
}

// ---- FM timers ----------------------------------------------------------------

namespace {
// The chip has no clock of its own here: writes and status reads carry t, and t moves only when a
// test adds to it.
struct Fm {
    emu::FmChip chip;
    Time t = 1000 * kMicrosecond;
    Fm() { chip.reset(); }
    void write(std::uint8_t reg, std::uint8_t v) {
        chip.write_index(reg);
        chip.write_data(v, t);
    }
    // Keeps the flag bits only: 80h for any timer flag, 40h for timer 1, 20h for timer 2.
    std::uint8_t status() { return std::uint8_t(chip.status(t) & 0xE0); }
};
}  // namespace

TEST(FmChip, DetectionSequenceSeesTimerOneOverflow) {
    Fm fm;
    fm.write(0x01, 0x00);
    // 60h masks both timers and 80h then clears the flags. They are separate writes because a byte
    // with bit 7 set does nothing but clear.
    fm.write(0x04, 0x60);
    fm.write(0x04, 0x80);
    EXPECT_EQ(fm.status(), 0x00);
    // The timers count up from the preset and overflow past FFh, so FFh leaves a single step of 80
    // microseconds. 21h then starts timer 1 with timer 2 masked.
    fm.write(0x02, 0xFF);
    fm.write(0x04, 0x21);
    fm.t += 79 * kMicrosecond;
    EXPECT_EQ(fm.status(), 0x00);
    fm.t += 1 * kMicrosecond;
    EXPECT_EQ(fm.status(), 0xC0);
    fm.write(0x04, 0x60);
    fm.write(0x04, 0x80);
    EXPECT_EQ(fm.status(), 0x00);
}

TEST(FmChip, EachTimerCountsInItsOwnSteps) {
    struct Case {
        std::uint8_t preset_reg, preset, control;
        Time overflow;
        std::uint8_t flags;
    };
    // The time to overflow is (256 - preset) steps, of 80 microseconds for timer 1 and 320 for
    // timer 2: F6h is 246, so 10 x 80 = 800; FEh is 254, so 2 x 320 = 640.
    const Case cases[] = {
        {0x02, 0xFF, 0x21, 80 * kMicrosecond, 0xC0},   // timer 1, timer 2 masked
        {0x02, 0xF6, 0x21, 800 * kMicrosecond, 0xC0},  // ten steps
        {0x03, 0xFF, 0x42, 320 * kMicrosecond, 0xA0},  // timer 2, timer 1 masked
        {0x03, 0xFE, 0x42, 640 * kMicrosecond, 0xA0},
    };
    for (const Case& c : cases) {
        Fm fm;
        fm.write(c.preset_reg, c.preset);
        fm.write(0x04, c.control);
        Time start = fm.t;
        // One time unit early there must be no flag, and at the exact moment there must be one, so
        // rounding in either direction is caught.
        fm.t = start + c.overflow - 1;
        EXPECT_EQ(fm.status(), 0x00) << int(c.preset);
        fm.t = start + c.overflow;
        EXPECT_EQ(fm.status(), c.flags) << int(c.preset);
    }
}

TEST(FmChip, MaskedTimerRaisesNoFlagAndClearedFlagsComeBackAtTheNextOverflow) {
    Fm fm;
    fm.write(0x02, 0xFF);
    fm.write(0x04, 0x41);  // timer 1 runs, masked
    // Long enough for overflows at 80 and 160 microseconds, both of which the mask must swallow.
    fm.t += 200 * kMicrosecond;
    EXPECT_EQ(fm.status(), 0x00);
    fm.write(0x04, 0x01);  // unmasked: flag at its next overflow
    // A full step contains an overflow whatever point the count had reached when the mask was
    // lifted.
    fm.t += 80 * kMicrosecond;
    EXPECT_EQ(fm.status(), 0xC0);
    // The start bit is 0 in this byte, yet timer 1 must not stop: with bit 7 set the other bits
    // are ignored.
    fm.write(0x04, 0x80);  // clear; the timer keeps running
    EXPECT_EQ(fm.status(), 0x00);
    fm.t += 80 * kMicrosecond;
    EXPECT_EQ(fm.status(), 0xC0);
}

// ---- DSP -----------------------------------------------------------------------

namespace {
// Stands in for the card around a DSP: it supplies samples, takes the DMA bytes and watches the
// interrupt line. Tests move t through write(), reset() and run_to(), or directly, and the DSP
// sees time only as the argument of each call.
struct FakeCard : emu::Dsp::Host {
    // Receives a reference to a host whose later fields are not yet initialised. power_on() is
    // therefore called in the constructor body, when callbacks can use them.
    emu::Dsp dsp{*this};
    Time t = 1000 * kMicrosecond;
    bool irq = false;
    int irq_edges = 0;
    // Counts up with each sample taken, so a recorded byte tells which sample it was and a lost or
    // doubled one shows.
    std::uint8_t next_sample = 0x80;
    bool dma_takes = true;
    std::vector<std::uint8_t> memory;  // bytes the DMA moved
    std::vector<Time> when;

    FakeCard() { dsp.power_on(); }
    void dsp_irq(bool raised) override {
        // Counts only changes from low to high; raising a line that is already up adds nothing.
        if (raised && !irq) ++irq_edges;
        irq = raised;
    }
    std::uint8_t dsp_sample(Time) override { return next_sample++; }
    bool dsp_dma_write(std::uint8_t b) override {
        // A refused byte leaves no trace in memory or when; the DSP learns of it from the return
        // value alone.
        if (!dma_takes) return false;
        memory.push_back(b);
        when.push_back(t);
        return true;
    }
    // Run the DSP's own moments up to `until`, as the machine would.
    void run_to(Time until) {
        // Goes from event to event, so callbacks find t at the exact moment of the event and not
        // at the end of the span. An event at `until` itself is included. The loop ends only
        // because next_event() moves on after advance().
        while (dsp.next_event() <= until) {
            t = dsp.next_event();
            dsp.advance(t);
        }
        t = until;
        dsp.advance(t);
    }
    // Holds the reset for 10 microseconds, releases it, waits out kResetTime and throws away the
    // AAh, so that the next read() belongs to the test. A silent DSP just gives -1 here.
    void reset() {
        dsp.write_reset(1, t);
        t += 10 * kMicrosecond;
        dsp.write_reset(0, t);
        run_to(t + emu::Dsp::kResetTime);
        (void)read();
    }
    void write(std::uint8_t b) {
        // Time moves before the byte goes out, so after a write c.t is the moment of that write.
        // The busy bit is not consulted.
        t += 2 * kMicrosecond;
        dsp.write(b, t);
    }
    // Gives -1 when bit 7 of the status says that no byte is waiting. Reading the status also
    // acknowledges the interrupt, so a test must look at irq before it calls this.
    int read() {
        if (!(dsp.read_status(t) & 0x80)) return -1;
        return dsp.read_data(t);
    }
};
}  // namespace

TEST(Dsp, ResetAnswersAAhALittleAfterTheSecondWrite) {
    FakeCard c;
    c.dsp.write_reset(1, c.t);
    EXPECT_EQ(c.read(), -1);
    EXPECT_TRUE(c.dsp.write_status(c.t) & 0x80);  // busy while in reset
    c.t += 10 * kMicrosecond;
    c.dsp.write_reset(0, c.t);
    // Stops one time unit short of the answer; as run_to leaves c.t there, the next step of 1
    // lands exactly on it.
    c.run_to(c.t + emu::Dsp::kResetTime - 1);
    EXPECT_EQ(c.read(), -1);
    c.run_to(c.t + 1);
    EXPECT_EQ(c.read(), 0xAA);
    EXPECT_EQ(c.read(), -1);
    EXPECT_FALSE(c.dsp.write_status(c.t + emu::Dsp::kWriteBusy) & 0x80);
}

TEST(Dsp, ZeroWithoutAStartedResetDoesNothing) {
    FakeCard c;
    c.dsp.write_reset(0, c.t);
    c.run_to(c.t + 1000 * kMicrosecond);
    EXPECT_EQ(c.read(), -1);
}

TEST(Dsp, IdentificationAnswersTheComplement) {
    for (int x : {0x00, 0xC6, 0x39, 0xFF}) {
        FakeCard c;
        c.reset();
        c.write(0xE0);
        c.write(std::uint8_t(x));
        // ~x works on an int and sets the upper bits too; the mask brings it back to a byte, C6h
        // giving 39h.
        EXPECT_EQ(c.read(), (~x) & 0xFF) << x;
    }
}

TEST(Dsp, UnknownCommandsAreTakenAndIgnored) {
    FakeCard c;
    c.reset();
    // None of these may wait for a parameter byte, or it would swallow the E1h sent next and no
    // version would come back.
    for (int cmd : {0x99, 0x00, 0xD0, 0x14}) c.write(std::uint8_t(cmd));
    EXPECT_EQ(c.read(), -1);
    c.write(0xE1);
    EXPECT_EQ(c.read(), emu::Dsp::kVersionMajor);
    EXPECT_EQ(c.read(), emu::Dsp::kVersionMinor);
    c.write(0xD1);
    EXPECT_TRUE(c.dsp.speaker_on());
    c.write(0xD3);
    EXPECT_FALSE(c.dsp.speaker_on());
}

TEST(Dsp, F2hRaisesTheInterruptUntilTheStatusIsRead) {
    FakeCard c;
    c.reset();
    c.write(0xF2);
    EXPECT_FALSE(c.irq);
    c.run_to(c.t + emu::Dsp::kIrqDelay);
    EXPECT_TRUE(c.irq);
    c.run_to(c.t + 1000 * kMicrosecond);
    EXPECT_TRUE(c.irq);  // stays up: nobody acknowledged it
    (void)c.dsp.read_status(c.t);
    // The status read in the line before is the acknowledgement; no separate command is needed.
    EXPECT_FALSE(c.irq);
    EXPECT_EQ(c.irq_edges, 1);
}

TEST(Dsp, DirectSampleAndRecordingByDma) {
    FakeCard c;
    c.reset();
    // The direct command takes 42h, which leaves 43h as the first byte of the recording.
    c.next_sample = 0x42;
    c.write(0x20);
    EXPECT_EQ(c.read(), 0x42);

    // Time constant A6h: a sample every 90 microseconds; three bytes.
    c.write(0x40);
    // The period is 256 less the constant, in microseconds: A6h is 166, leaving 90.
    c.write(0xA6);
    c.write(0x24);
    // The length is sent low byte first and is one less than the number of bytes: 0002h means
    // three.
    c.write(0x02);
    c.write(0x00);
    Time start = c.t;
    // One time unit before the third sample is due, only those at 90 and 180 microseconds have
    // arrived.
    c.run_to(start + 3 * 90 * kMicrosecond - 1);
    EXPECT_EQ(c.memory.size(), 2u);
    EXPECT_FALSE(c.irq);
    c.run_to(start + 3 * 90 * kMicrosecond);
    ASSERT_EQ(c.memory.size(), 3u);
    EXPECT_EQ(c.memory, (std::vector<std::uint8_t>{0x43, 0x44, 0x45}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.when[i] - start, Time(i + 1) * 90 * kMicrosecond);
    EXPECT_TRUE(c.irq);
    EXPECT_FALSE(c.dsp.recording());
}

TEST(Dsp, ARequestTheControllerDoesNotTakeWaitsAndAResetEndsIt) {
    FakeCard c;
    c.reset();
    c.dma_takes = false;
    // The same recording set-up with length 0000h, a single byte.
    for (int b : {0x40, 0xA6, 0x24, 0x00, 0x00}) c.write(std::uint8_t(b));
    // Over a hundred sample periods pass, but the one byte stays pending: no interrupt, and
    // recording() remains true.
    c.run_to(c.t + 10000 * kMicrosecond);
    EXPECT_TRUE(c.memory.empty());
    EXPECT_FALSE(c.irq);
    EXPECT_TRUE(c.dsp.recording());
    c.reset();
    EXPECT_FALSE(c.dsp.recording());
    // The controller would accept a byte from here on, so a request that had survived the reset
    // would show up in memory.
    c.dma_takes = true;
    c.run_to(c.t + 10000 * kMicrosecond);
    EXPECT_TRUE(c.memory.empty());
    EXPECT_FALSE(c.irq);
}

TEST(Dsp, ASilentDspNeverAnswersAndIsAlwaysBusy) {
    FakeCard c;
    c.dsp.set_silent(true);
    // Goes through the full reset, but AAh must not appear either; after that the version and
    // interrupt commands have no effect.
    c.reset();
    c.write(0xE1);
    c.write(0xF2);
    c.run_to(c.t + 10000 * kMicrosecond);
    EXPECT_EQ(c.read(), -1);
    EXPECT_TRUE(c.dsp.write_status(c.t) & 0x80);
    EXPECT_FALSE(c.irq);
}

// ---- input signals -----------------------------------------------------------------

TEST(SoundCardInput, SignalsAroundTheMiddle) {
    using emu::InputSignal;
    EXPECT_EQ(emu::signal_sample(InputSignal::silence(), 12345), 0x80);
    EXPECT_EQ(emu::signal_sample(InputSignal::constant(0x33), 12345), 0x33);
    // A 1000 Hz tone of loudness 100: peaks a quarter period in, troughs at
    // three quarters, the middle at the start and half way.
    const InputSignal tone = InputSignal::tone(100, 1000);
    // Samples are unsigned with the middle at 128, so loudness 100 gives peaks of 128 + 100 = 228
    // and troughs of 128 - 100 = 28.
    const Time period = emu::kSecond / 1000;
    EXPECT_EQ(emu::signal_sample(tone, 0), 128);
    EXPECT_EQ(emu::signal_sample(tone, period / 4), 228);
    EXPECT_EQ(emu::signal_sample(tone, period / 2), 128);
    EXPECT_EQ(emu::signal_sample(tone, 3 * period / 4), 28);
    EXPECT_EQ(emu::signal_sample(tone, 7 * period + period / 4), 228);
    // Steps of a 37th of the period fall beside the quarter points checked above, which tests the
    // limits in between.
    for (Time t = 0; t < period; t += period / 37) {
        int s = emu::signal_sample(tone, t);
        EXPECT_GE(s, 28);
        EXPECT_LE(s, 228);
    }
}

// ---- DMA controller ----------------------------------------------------------------

namespace {
struct Dma {
    std::map<std::uint32_t, std::uint8_t> mem;
    // The callbacks capture this, so a Dma must stay where it was built; a copy would go on using
    // the first one's mem. Unwritten addresses read as EEh, which sets them apart from a stored 0.
    emu::DmaController dma{[this](std::uint32_t a, std::uint8_t v) { mem[a] = v; },
                           [this](std::uint32_t a) { return mem.count(a) ? mem[a] : std::uint8_t(0xEE); }};
    Dma() { dma.reset(); }
    // The register sequence a program uses for a channel.
    void program(int c, std::uint32_t linear, std::uint16_t count, std::uint8_t mode) {
        // Masks the channel first, so that no request is served with half of the new registers in
        // place; the last write lifts the mask again.
        dma.out8(0x0A, std::uint8_t(4 | c));
        // Clears the flip-flop so that the next byte counts as a low byte. Address and count then
        // take two bytes each, low first, which leaves it at low again.
        dma.out8(0x0C, 0);
        // The two low bits of the mode byte name the channel, so whatever the caller put there is
        // replaced.
        dma.out8(0x0B, std::uint8_t((mode & 0xFC) | c));
        dma.page_out(emu::DmaController::kPagePort[c], std::uint8_t(linear >> 16));
        dma.out8(std::uint16_t(c * 2), std::uint8_t(linear));
        dma.out8(std::uint16_t(c * 2), std::uint8_t(linear >> 8));
        dma.out8(std::uint16_t(c * 2 + 1), std::uint8_t(count));
        dma.out8(std::uint16_t(c * 2 + 1), std::uint8_t(count >> 8));
        dma.out8(0x0A, std::uint8_t(c));
    }
};
}  // namespace

TEST(DmaController, EachChannelMovesCountPlusOneBytesToItsPageAndAddress) {
    using R = emu::DmaController::Result;
    for (int c = 0; c < 4; ++c) {
        Dma d;
        // Only channel 0 crosses the end: it writes 2FFFEh, 2FFFFh and then 20000h. Channel 1 ends
        // exactly at 2FFFFh, and channels 2 and 3 end below it.
        const std::uint32_t at = 0x2FFFE - c;  // near the end of page 2
        d.program(c, at, 2, 0x44);
        EXPECT_EQ(d.dma.to_memory(c, 0x11), R::Done);
        EXPECT_EQ(d.dma.to_memory(c, 0x22), R::Done);
        EXPECT_EQ(d.dma.to_memory(c, 0x33), R::TerminalCount);
        EXPECT_EQ(d.dma.to_memory(c, 0x44), R::NotServed) << "masked at terminal count";
        // The address wraps inside the page; the page does not carry.
        std::map<std::uint32_t, std::uint8_t> expect;
        for (int i = 0; i < 3; ++i) expect[0x20000 | ((at + i) & 0xFFFF)] = std::uint8_t(0x11 * (i + 1));
        EXPECT_EQ(d.mem, expect) << "channel " << c;
        EXPECT_TRUE(d.dma.channel(c).masked);
        // The low four bits of the status hold one terminal count flag per channel.
        EXPECT_EQ(d.dma.in8(0x08) & 0x0F, 1 << c);
        EXPECT_EQ(d.dma.in8(0x08) & 0x0F, 0) << "the status read clears the terminal count";
    }
}

TEST(DmaController, NoTransferWhileMaskedOrProgrammedTheOtherWay) {
    using R = emu::DmaController::Result;
    Dma d;
    d.program(1, 0x1234, 0, 0x44);
    d.dma.out8(0x0A, 0x05);  // mask channel 1
    EXPECT_EQ(d.dma.to_memory(1, 0x77), R::NotServed);
    // Lifts the mask without programming again. The refused requests must not have used up the
    // address or the count, as the single byte still goes to 1234h and reaches terminal count.
    d.dma.out8(0x0A, 0x01);
    std::uint8_t b = 0;
    EXPECT_EQ(d.dma.from_memory(1, &b), R::NotServed);  // a write-to-memory channel
    EXPECT_EQ(d.dma.to_memory(2, 0x77), R::NotServed);  // never programmed: masked
    EXPECT_EQ(d.dma.to_memory(1, 0x77), R::TerminalCount);
    EXPECT_EQ(d.mem[0x1234], 0x77);
    EXPECT_EQ(d.dma.to_memory(-1, 0), R::NotServed);
}

TEST(DmaController, AutoInitialisationReloadsAndDecrementCountsDown) {
    using R = emu::DmaController::Result;
    Dma d;
    // The trace: 1 goes to 5000h, 2 to 4FFFh with terminal count, then address and count are
    // reloaded and 3 overwrites 5000h.
    d.program(3, 0x5000, 1, 0x44 | 0x10 | 0x20);  // auto-init, decrement
    EXPECT_EQ(d.dma.to_memory(3, 1), R::Done);
    EXPECT_EQ(d.dma.to_memory(3, 2), R::TerminalCount);
    EXPECT_EQ(d.dma.to_memory(3, 3), R::Done);  // reloaded, still unmasked
    EXPECT_EQ(d.mem[0x5000], 3);
    EXPECT_EQ(d.mem[0x4FFF], 2);
    // Read transfers take from memory.
    d.program(0, 0x6000, 0, 0x48);
    d.mem[0x6000] = 0x5A;
    std::uint8_t b = 0;
    EXPECT_EQ(d.dma.from_memory(0, &b), R::TerminalCount);
    EXPECT_EQ(b, 0x5A);
}

TEST(DmaController, RegistersReadBackThroughTheFlipFlop) {
    Dma d;
    d.program(1, 0x0ABCD, 0x1234, 0x44);
    // Reads go through the same flip-flop as writes, so it is cleared first to get the low byte
    // before the high one.
    d.dma.out8(0x0C, 0);
    EXPECT_EQ(d.dma.in8(0x02), 0xCD);
    EXPECT_EQ(d.dma.in8(0x02), 0xAB);
    EXPECT_EQ(d.dma.in8(0x03), 0x34);
    EXPECT_EQ(d.dma.in8(0x03), 0x12);
    // 83h is the page register of channel 1; the address fits in 16 bits, so its page is 0.
    EXPECT_EQ(d.dma.page_in(0x83), 0x00);
    d.dma.out8(0x0F, 0x00);  // all unmasked
    for (int c = 0; c < 4; ++c) EXPECT_FALSE(d.dma.channel(c).masked);
    d.dma.out8(0x0D, 0);  // master clear: masked again
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(d.dma.channel(c).masked);
}
