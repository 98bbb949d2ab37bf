// What the emulated PC is made of, in the order it is built. The order is
// also that of every reset (Component::reset). The ROM addresses the
// services are bound to, which programs see in the vector table, are the
// labels of emu/rom.S, whatever the order here.
//
//   1. The core devices on the I/O port map: the interrupt controllers
//      (20h, A0h), which the machine sees as its InterruptController, and
//      the bus's interrupt lines to them (IrqWires), given to each device
//      that drives one; the timer (40h), the keyboard controller (60h, 64h)
//      and the CRT status (3B0h or 3D0h).
//   2. The BIOS: data area, vectors and small services (INT 08h-1Ah but
//      10h and 16h), the video BIOS in the text modes (INT 10h) and the
//      keyboard BIOS (INT 09h, 16h).
//   3. The other devices: the DMA controller (00h, 80h), the sound card at
//      its base port and a test's noise source, both on the interrupt lines
//      (IrqWires); the VGA colour table (3C6h) and the graphics modes of the
//      video BIOS; the mouse and its driver (INT 33h).
//   4. DOS (INT 20h, 21h, 27h, 29h), then the command interpreter, the
//      first program, which the bootstrap (INT 19h) starts.
#include <memory>

#include "emu/bios/bios.h"
#include "emu/bios/keyboard_bios.h"
#include "emu/bios/video.h"
#include "emu/devices/crt.h"
#include "emu/devices/dma_ports.h"
#include "emu/devices/irq_wires.h"
#include "emu/devices/keyboard_controller.h"
#include "emu/devices/noise_source.h"
#include "emu/devices/pic.h"
#include "emu/devices/pit.h"
#include "emu/devices/sound_card.h"
#include "emu/dos/dos.h"
#include "emu/drivers/mouse_driver.h"
#include "emu/machine.h"
#include "emu/shell/shell.h"
#include "emu/video/graphics_bios.h"
#include "emu/video/vga_dac.h"

namespace emu {

void Machine::assemble() {
    const MachineOptions& o = options_;

    // 1. Core devices.
    Pic* pic = add_device(std::make_unique<Pic>(*this));
    ports_.map(0x20, 2, pic);
    ports_.map(0xA0, 2, pic);
    intc_ = pic;
    IrqWires* wires = add_component(std::make_unique<IrqWires>(*this, *pic));
    Pit* pit = add_device(std::make_unique<Pit>(*this, *wires));
    ports_.map(0x40, 4, pit);
    kbc_ = add_device(std::make_unique<KeyboardController>(*this, *wires, *pit));
    ports_.map(0x60, 2, kbc_);
    ports_.map(0x64, 1, kbc_);
    Crt* crt = add_device(std::make_unique<Crt>(*this));
    ports_.map(o.video.mono ? 0x3B0 : 0x3D0, 16, crt);

    // 2. BIOS.
    add_component(std::make_unique<Bios>(*this));
    video_ = add_component(std::make_unique<VideoBios>(*this));
    kbd_bios_ = add_component(std::make_unique<KeyboardBios>(*this));

    // 3. The other devices, and the graphics BIOS and the mouse driver.
    DmaPorts* dma = add_device(std::make_unique<DmaPorts>(*this));
    ports_.map(0x00, 16, dma);
    ports_.map(0x80, 16, dma);
    if (o.card.present) {
        SoundCard* card = add_device(std::make_unique<SoundCard>(*this, o.card, *wires, dma->controller()));
        ports_.map(o.card.base, 16, card);
    }
    if (o.card.noise_irq >= 0)
        add_device(std::make_unique<NoiseSource>(*this, *wires, o.card.noise_irq, o.card.noise_period));
    VgaDac* dac = nullptr;
    if (!o.video.mono) {
        dac = add_device(std::make_unique<VgaDac>());
        ports_.map(0x3C6, 4, dac);
    } else {
        dac = add_component(std::make_unique<VgaDac>());  // not on the bus; keeps the code paths alike
    }
    GraphicsBios* gfx = add_component(std::make_unique<GraphicsBios>(*this, *dac));
    video_->set_extension(gfx);
    add_component(std::make_unique<MouseDriver>(*this, o.mouse));

    // 4. DOS and the command interpreter.
    dos::Dos* dos = add_component(std::make_unique<dos::Dos>(*this));
    add_component(std::make_unique<shell::Shell>(*this, *dos));
}

}  // namespace emu
