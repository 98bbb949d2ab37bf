// The DMA controller and its page registers on the port map (00h-0Fh,
// 80h-8Fh), moving bytes to and from the machine's memory.
#pragma once
#include "emu/device.h"
#include "emu/devices/dma.h"

namespace emu {

class Machine;

class DmaPorts : public Device {
  public:
    explicit DmaPorts(Machine& m);

    DmaController& controller() { return dma_; }
    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;
    void reset() override { dma_.reset(); }
    std::string name() const override { return "DMA controller"; }

  private:
    DmaController dma_;
};

}  // namespace emu
