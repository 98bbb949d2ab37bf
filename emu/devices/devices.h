// The devices this part adds to the machine, as tests and the command line
// reach them.
#pragma once

#include "emu/devices/dma.h"
#include "emu/devices/mouse_driver.h"
#include "emu/devices/sound_card.h"
#include "emu/video/graphics_bios.h"

namespace emu {

class Machine;

// nullptr when the machine has no card.
SoundCard* sound_card(Machine& m);
DmaController& dma_controller(Machine& m);
MouseDriver& mouse_driver(Machine& m);
GraphicsBios& graphics(Machine& m);

}  // namespace emu
