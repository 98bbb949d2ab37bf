// The devices part of the machine: DMA controller, sound card (and what a
// test puts beside it), VGA colour table and graphics modes, mouse driver.
#include <memory>

#include "emu/devices/devices.h"
#include "emu/devices/dma_ports.h"
#include "emu/devices/irq_wires.h"
#include "emu/devices/noise_source.h"
#include "emu/machine.h"
#include "emu/parts.h"
#include "emu/video/vga_dac.h"

namespace emu {

namespace {

// Owns the interrupt wires; added first, so they are let go before any
// device raises a line again at power-on.
class Wiring : public Part {
  public:
    explicit Wiring(Machine& m) : wires(m) {}
    void reset() override { wires.reset(); }
    IrqWires wires;
};

}  // namespace

void install_devices(Machine& m) {
    const MachineOptions& o = m.options();
    Wiring* wiring = m.add_part(std::make_unique<Wiring>(m));

    DmaPorts* dma = m.add_device(std::make_unique<DmaPorts>(m));
    m.ports().map(0x00, 16, dma);
    m.ports().map(0x80, 16, dma);

    if (o.card.present) {
        SoundCard* card =
            m.add_device(std::make_unique<SoundCard>(m, o.card, wiring->wires, dma->controller()));
        m.ports().map(o.card.base, 16, card);
    }
    if (o.card.noise_irq >= 0)
        m.add_device(std::make_unique<NoiseSource>(m, wiring->wires, o.card.noise_irq, o.card.noise_period));

    VgaDac* dac = nullptr;
    if (!o.video.mono) {
        dac = m.add_device(std::make_unique<VgaDac>());
        m.ports().map(0x3C6, 4, dac);
    } else {
        dac = m.add_part(std::make_unique<VgaDac>());  // not on the bus; keeps the code paths alike
    }
    GraphicsBios* gfx = m.add_part(std::make_unique<GraphicsBios>(m, *dac));
    m.video().set_extension(gfx);

    m.add_part(std::make_unique<MouseDriver>(m, o.mouse));
}

SoundCard* sound_card(Machine& m) { return m.find_part<SoundCard>(); }
DmaController& dma_controller(Machine& m) { return m.find_part<DmaPorts>()->controller(); }
MouseDriver& mouse_driver(Machine& m) { return *m.find_part<MouseDriver>(); }
GraphicsBios& graphics(Machine& m) { return *m.find_part<GraphicsBios>(); }

}  // namespace emu
