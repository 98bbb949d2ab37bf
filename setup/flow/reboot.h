// The last question of a successful run: the new AUTOEXEC.BAT line only
// takes effect after a restart.
#pragma once

// Asks "Reboot your system now (Y/N)? " with the cursor visible after it. Y
// restarts the machine; returns when the user answers N or Esc.
void ask_reboot();

// A far jump to the processor's reset entry F000:FFF0.
[[noreturn]] void reboot_machine();
