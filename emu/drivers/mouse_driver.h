// The mouse driver at INT 33h (functions 00h-08h and 15h-17h) over the
// mouse of devices/mouse.h, or, as a machine option says, no driver
// (vector 0000:0000), a vector that points at an IRET, or a driver that
// finds no mouse. The host moves the mouse and presses its buttons.
#pragma once
#include <cstdint>

#include "emu/device.h"
#include "emu/devices/mouse.h"
#include "emu/devices/options.h"
#include "emu/service.h"

namespace emu {

class Machine;

class MouseDriver : public Component, private Mouse::Screen {
  public:
    MouseDriver(Machine& m, const MouseOptions& options);

    void reset() override;
    const MouseOptions& options() const { return options_; }
    Mouse& mouse() { return mouse_; }
    // The number function 15h reports.
    std::uint16_t state_bytes() const;

    // ---- the hand on the mouse --------------------------------------------
    // Nothing happens without a mouse (or without a driver to see it).
    void move(int x, int y);
    void press(int button);
    void release(int button);
    void click(int button, int times = 1);

  private:
    Step int33(ServiceCall& c);
    bool attached() const;

    // Mouse::Screen
    bool text_mode() const override;
    int columns() const override;
    int rows() const override;
    int pixel_height() const override;
    int mode() const override;
    std::uint16_t cell(int row, int col) const override;
    void set_cell(int row, int col, std::uint16_t v) override;
    std::uint32_t cell_address(int row, int col) const;

    Machine& m_;
    MouseOptions options_;
    Mouse mouse_;
    std::uint16_t iret_ = 0;  // the IRET a vector points at (Driver::IretOnly)
};

}  // namespace emu
