// The card's mixer chip: an index register and a file of 256 byte registers
// that keep what is written. A write of 00h to register 00h puts every
// register back to its power-on value.
#pragma once
#include <array>
#include <cstdint>

namespace emu {

class MixerChip {
  public:
    static constexpr std::uint8_t kReset = 0x00;
    static constexpr std::uint8_t kVoc = 0x04;
    static constexpr std::uint8_t kFmOutput = 0x06;
    static constexpr std::uint8_t kMic = 0x0A;
    static constexpr std::uint8_t kAdcInput = 0x0C;
    static constexpr std::uint8_t kOutputMode = 0x0E;
    static constexpr std::uint8_t kMaster = 0x22;
    static constexpr std::uint8_t kFm = 0x26;
    static constexpr std::uint8_t kCd = 0x28;
    static constexpr std::uint8_t kLine = 0x2E;

    // Power-on values of the registers the chip defines; every other
    // register starts at 00h. Master, voice and FM at level 9 on both
    // channels, so a freshly reset card is audible; CD, line and microphone
    // off; no FM steering, microphone into the converter with the low
    // filter, mono output.
    struct PowerOn {
        std::uint8_t index, value;
    };
    static constexpr std::array<PowerOn, 10> kPowerOn{{
        {kReset, 0x00},
        {kVoc, 0x99},
        {kFmOutput, 0x00},
        {kMic, 0x00},
        {kAdcInput, 0x00},
        {kOutputMode, 0x00},
        {kMaster, 0x99},
        {kFm, 0x99},
        {kCd, 0x00},
        {kLine, 0x00},
    }};

    MixerChip() { reset(); }

    void reset();
    void write_index(std::uint8_t i) { index_ = i; }
    std::uint8_t index() const { return index_; }
    std::uint8_t read_data() const { return regs_[index_]; }
    void write_data(std::uint8_t v);

    std::uint8_t reg(std::uint8_t i) const { return regs_[i]; }
    void set_reg(std::uint8_t i, std::uint8_t v) { regs_[i] = v; }
    const std::array<std::uint8_t, 256>& regs() const { return regs_; }

    // The converter's source from register 0Ch bits 2-1.
    enum class Source { Mic, Cd, Line };
    Source adc_source() const;

  private:
    std::uint8_t index_ = 0;
    std::array<std::uint8_t, 256> regs_{};
};

}  // namespace emu
