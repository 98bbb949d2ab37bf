// The parts a Machine is assembled from. Each part's folder defines its
// install function; the Machine calls them once, in this order, from its
// constructor, after the core devices and the BIOS are in place. The
// machine has empty weak defaults, so a part that is not built yet is
// simply absent.
#pragma once

namespace emu {

class Machine;

void install_devices(Machine& m);  // emu/devices: sound card, DMA, mouse, graphics
void install_dos(Machine& m);      // emu/dos and emu/shell: DOS, command interpreter

}  // namespace emu
