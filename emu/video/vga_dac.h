// The VGA's colour table (DAC): 256 entries of red, green and blue, six
// bits each. Port 3C8h sets the entry to write, 3C7h the entry to read,
// 3C9h takes or gives the three components in turn.
#pragma once
#include <array>
#include <cstdint>

#include "emu/device.h"
#include "emu/video/image.h"

namespace emu {

class VgaDac : public Device {
  public:
    VgaDac() { reset(); }

    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;
    void reset() override;
    std::string name() const override { return "VGA colour table"; }

    // The table as a mode set leaves it.
    void load_defaults();
    void set(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    std::array<std::uint8_t, 3> get(int index) const { return dac_[index & 0xFF]; }
    Palette palette() const;

  private:
    std::array<std::array<std::uint8_t, 3>, 256> dac_{};
    int write_index_ = 0, read_index_ = 0;
    int write_part_ = 0, read_part_ = 0;
    std::uint8_t pel_mask_ = 0xFF;
};

}  // namespace emu
