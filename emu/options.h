// Machine options. Each component keeps its own group in its own header:
// DOS and the command interpreter in emu/dos/options.h, the sound card and
// the mouse in emu/devices/options.h; the core's groups are here.
#pragma once
#include <cstdint>

#include "emu/devices/options.h"
#include "emu/dos/options.h"
#include "emu/types.h"

namespace emu {

struct VideoOptions {
    bool mono = false;  // monochrome adapter (mode 7, B000h, CRT at 3B4h)
};

// The date and time the machine's clock shows at power-on. A fixed moment
// unless told otherwise, so that every run with the same steps gives the
// same screen and the same files.
struct ClockOptions {
    int year = 1994, month = 6, day = 1;
    int hour = 9, minute = 0, second = 0;
    // The clock shows the host's local time: host file times are DOS times
    // in the host's time zone, as on a PC whose clock is set to local time.
    // Otherwise they are taken as UTC, so that a run does not depend on the
    // zone of the host it runs on.
    bool host_zone = false;
};

// The disk BIOS (INT 13h). No sectors are stored: DOS keeps drive C: as a
// host folder; the service exists so that programs hooking INT 13h see disk
// activity, and tests can make it slow.
struct DiskOptions {
    Time delay = 0;                // virtual time each call takes, interrupts enabled
    std::uint8_t fail_status = 0;  // non-zero: every transfer fails with this AH
};

struct MachineOptions {
    DosOptions dos;      // emu/dos/options.h
    CardOptions card;    // emu/devices/options.h
    MouseOptions mouse;  // emu/devices/options.h
    VideoOptions video;
    ClockOptions clock;
    DiskOptions disk;

    // Virtual time one basic block of guest code takes.
    Time ns_per_block = 250;
    // A guest that only polls an empty keyboard skips ahead to the next
    // event, as in HLT (off: it polls through every moment, as a benchmark
    // of the polling itself wants).
    bool skip_idle_polling = true;
    // Guest fault when this many blocks have run since power-on (0: no limit).
    std::uint64_t block_budget = 0;
};

}  // namespace emu
