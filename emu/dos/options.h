// Options of DOS and the command interpreter (owned by emu/dos and
// emu/shell; the machine core only passes them through).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace emu {

// The DOS versions the machine emulates, each as itself: the places where
// what programs see of DOS changes (3.0 the extended calls, 3.10 "fail" on
// critical errors and the swappable data area, 3.30, 5.0 the version in
// the PSP, 6.22 the prompt).
struct DosVersion {
    int major, minor;
};
inline constexpr DosVersion kDosVersions[] = {{2, 11}, {3, 0}, {3, 10}, {3, 30}, {5, 0}, {6, 22}};

inline bool dos_version_supported(int major, int minor) {
    for (auto v : kDosVersions)
        if (v.major == major && v.minor == minor) return true;
    return false;
}

// "2.11, 3.00, 3.10, 3.30, 5.00, 6.22"
inline std::string dos_version_list() {
    std::string s;
    for (auto v : kDosVersions) {
        if (!s.empty()) s += ", ";
        s += std::to_string(v.major) + "." + (v.minor < 10 ? "0" : "") + std::to_string(v.minor);
    }
    return s;
}

struct DosOptions {
    // The DOS version the machine runs, one of kDosVersions (the machine
    // stops with a fault at power-on for any other).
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

    // The console transcript keeps the last this many bytes written (a
    // program may print for hours).
    std::size_t transcript_bytes = 1 << 20;
};

}  // namespace emu
