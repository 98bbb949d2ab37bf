// The sound card on the port map: mixer at base+4/5, DSP at base+6, 0Ah,
// 0Ch and 0Eh, FM chip at base+8/9; its interrupt on one bus line and its
// DMA requests on one channel of the controller, as the jumpers say.
#pragma once
#include <cstdint>
#include <string>

#include "emu/device.h"
#include "emu/devices/dsp.h"
#include "emu/devices/fm_chip.h"
#include "emu/devices/mixer_chip.h"
#include "emu/devices/options.h"

namespace emu {

class Machine;
class DmaController;
class IrqWires;

// The value an input carries at virtual time t.
std::uint8_t signal_sample(const InputSignal& s, Time t);

class SoundCard : public Device, private Dsp::Host {
  public:
    SoundCard(Machine& m, const CardOptions& options, IrqWires& wires, DmaController& dma);

    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;
    void advance(Time now) override;
    void reset() override;
    std::string name() const override { return "sound card"; }

    const CardOptions& options() const { return options_; }
    MixerChip& mixer() { return mixer_; }
    Dsp& dsp() { return dsp_; }
    FmChip& fm() { return fm_; }
    // Tests may change an input's signal while the machine runs.
    void set_input(MixerChip::Source source, const InputSignal& s);

  private:
    // Dsp::Host
    void dsp_irq(bool raised) override;
    std::uint8_t dsp_sample(Time now) override;
    bool dsp_dma_write(std::uint8_t byte) override;

    void reschedule();

    Machine& m_;
    CardOptions options_;
    IrqWires& wires_;
    DmaController& dma_;
    MixerChip mixer_;
    Dsp dsp_;
    FmChip fm_;
    std::uint64_t event_ = 0;  // the machine event that wakes the DSP (0: none)
    Time event_time_ = Dsp::kNever;
};

}  // namespace emu
