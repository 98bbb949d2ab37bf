// The devices and services beyond the core, as tests, the command line and
// the terminal reach them (emu/assemble.cpp builds them).
#pragma once

#include "emu/devices/dma_ports.h"
#include "emu/devices/sound_card.h"
#include "emu/drivers/mouse_driver.h"
#include "emu/machine.h"
#include "emu/video/graphics_bios.h"

namespace emu {

// nullptr when the machine has no card.
inline SoundCard* sound_card(Machine& m) { return m.find_component<SoundCard>(); }
inline DmaController& dma_controller(Machine& m) { return m.component<DmaPorts>().controller(); }
inline MouseDriver& mouse_driver(Machine& m) { return m.component<MouseDriver>(); }
inline GraphicsBios& graphics(Machine& m) { return m.component<GraphicsBios>(); }

}  // namespace emu
