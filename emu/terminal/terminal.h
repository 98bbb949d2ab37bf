// tam-emu on a terminal: the emulated PC's screen in the terminal, the
// terminal's keys and mouse into the PC, until the quit key.
//
// Below the 80 x 25 screen a status line names the key prompt (Ctrl-]:
// a key by name, or Ctrl-] again to quit) and a second line shows the sound
// card's mixer registers as they change; a smaller terminal shows what fits
// and says so (layout.h) and follows its size as it changes. Graphics
// modes show a placeholder with the text of row 24 (where the pop-up puts
// its function line). The machine runs in virtual time as always, in
// slices paced to the wall clock, so the guest runs at its own speed and
// the terminal stays responsive.
#pragma once
#include <string>
#include <vector>

namespace emu {
class TestPC;
}

namespace emu::terminal {

// The start-up file put on a fresh drive C:, with DOS line ends: it names
// the programs there (file names as "TAM-MIX.COM", in any order) and what to
// type, and how to quit, which a terminal of 80 x 25 shows nowhere else.
std::string starter_autoexec(const std::vector<std::string>& programs);

// Standard input and output are a terminal.
bool available();

// Boot the machine and run it on the terminal until the quit key.
// `fresh_drive`: drive C: is the fresh temporary folder, which gets the
// start-up file. Returns tam-emu's exit status (1 when the machine
// stopped with a fault or the terminal could not be used).
int run(TestPC& pc, bool fresh_drive);

}  // namespace emu::terminal
