// Options of DOS and the command interpreter (owned by emu/dos and
// emu/shell; the machine core only passes them through).
#pragma once
#include <cstdint>
#include <string>

namespace emu {

struct DosOptions {
    // The DOS version the machine runs: 2.11, 3.0, 3.30, 5.0 or 6.22 (any
    // other pair is taken as the nearest older one of these).
    int major = 6;
    int minor = 22;

    // Host folder that is drive C:. Empty: the machine has no usable drive
    // (every file call fails with "path not found").
    std::string drive_c;

    // INT 2Eh points into the ROM instead of at the command interpreter's
    // PSP segment, as some DOS environments have it.
    bool int2e_in_rom = false;

    // Bytes of the command interpreter's master environment.
    std::uint16_t environment_size = 512;

    // Faults of drive C: at power-on; tests can switch them at any time
    // through the Dos object as well.
    std::int64_t disk_full_after = -1;  // bytes that can still be written; -1 no limit
    bool write_protected = false;
    bool not_ready = false;

    // Run AUTOEXEC.BAT at boot when it is there.
    bool run_autoexec = true;
};

}  // namespace emu
