// The ROM segment at F000h as the build assembled it from emu/rom.S: its
// image, the labels host services are bound to, and host callbacks there.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emu/elf_symbols.h"
#include "emu/types.h"

namespace emu {

class Machine;

constexpr std::uint16_t kRomSegment = 0xF000;
// F000:E000 up to the reset entry holds plain x86 BIOS code: small services
// the CPU runs at full speed, with no host callback anywhere in it.
constexpr std::uint16_t kRomCodeBase = 0xE000;

// A service binds its host code to a label of emu/rom.S:
//
//   std::uint16_t off = machine.rom().label("bios_int08");
//   machine.rom().on_execute(off, [&] { ... });      // host code runs first
//
// `on_execute` runs the callback just before the guest executes the
// instruction at that address; the callback may change registers (not CS:IP)
// and memory. At a host entry (HOST_ENTRY in rom.S: `JMP FAR [CS:rom_slot]`)
// the callback chooses where the guest goes on with `set_slot(target)`.
class Rom {
  public:
    explicit Rom(Machine& m);

    // Put the image into memory (once, while the machine is built).
    void load();
    // Put back every byte the image holds (a restart reloads the ROM,
    // whatever became of the memory).
    void reload();

    // The offset of a label of emu/rom.S. The emulator stops with a message
    // for a label the ROM lacks: the build put together what does not fit.
    std::uint16_t label(const std::string& name) const;
    std::optional<std::uint16_t> find_label(const std::string& name) const;
    // Code the host copies into memory, as built: the bytes from the label
    // `name` up to the label `name`_end.
    std::span<const std::uint8_t> piece(const std::string& name) const;
    // A host entry for a service added while the machine runs, in order
    // from rom_spare_entries; none (and a fault) when all are taken.
    std::optional<std::uint16_t> take_spare_entry();
    // Where the plain code ends: what follows up to the reset entry is unused.
    std::uint16_t code_end() const { return code_end_; }

    // Host code to run when the guest is about to execute F000:off.
    void on_execute(std::uint16_t off, std::function<void()> callback);
    void set_slot(FarPtr target);

    // Called from the CPU's code hook for every instruction in the ROM.
    void executed(std::uint32_t linear_address);

  private:
    std::uint8_t* data(std::uint16_t off);

    Machine& machine_;
    ElfSymbols labels_;
    std::uint16_t slot_ = 0;        // rom_slot: the far pointer host entries jump through
    std::uint16_t host_entry_ = 0;  // rom_resume, a host entry to tell others by
    std::uint16_t spare_next_ = 0, spare_end_ = 0, spare_size_ = 0;
    std::uint16_t code_end_ = 0;
    // Callback index + 1 for each ROM offset (0: none), and the callbacks.
    std::vector<std::uint16_t> callback_at_ = std::vector<std::uint16_t>(65536, 0);
    std::vector<std::function<void()>> callbacks_;
};

}  // namespace emu
