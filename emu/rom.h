// The ROM segment at F000h: service stubs, small BIOS code sequences and
// host callbacks at chosen addresses.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "emu/types.h"

namespace emu {

class Machine;

constexpr std::uint16_t kRomSegment = 0xF000;
// F000:E000 up to the reset entry holds plain x86 BIOS code: small services
// the CPU runs at full speed, with no host callback anywhere in it.
constexpr std::uint16_t kRomCodeBase = 0xE000;

// Space management for F000:0000-FFFF. The BIOS takes what it needs at
// power-on; other services (DOS, the mouse driver) allocate their own stubs:
//
//   std::uint16_t off = machine.rom().alloc(8);
//   machine.rom().write(off, {0x90, 0xCF});          // NOP; IRET
//   machine.rom().on_execute(off, [&] { ... });      // host code runs first
//
// `on_execute` runs the callback just before the guest executes the
// instruction at that address; the callback may change registers (not CS:IP)
// and memory. To branch, end a stub with `far_jump_slot()` (see rom.cpp):
// `jump_through_slot(off)` writes a `JMP FAR [CS:slot]` whose target the
// callback chooses with `set_slot(target)`.
class Rom {
  public:
    explicit Rom(Machine& m) : machine_(m) {}

    // Reserve `size` bytes (filled with HLT) and return their offset.
    std::uint16_t alloc(std::uint16_t size);
    // The same in the plain code area (no `on_execute` there); allocate
    // while the machine is built, before it first runs.
    std::uint16_t alloc_code(std::uint16_t size);
    void write(std::uint16_t off, std::initializer_list<std::uint8_t> bytes);
    void write(std::uint16_t off, const std::uint8_t* bytes, std::size_t n);
    std::uint8_t* data(std::uint16_t off);
    // Put back every byte as alloc and write left it (a restart reloads
    // the ROM, whatever became of the memory).
    void reload();

    // Host code to run when the guest is about to execute F000:off.
    void on_execute(std::uint16_t off, std::function<void()> callback);

    // Writes `JMP FAR [CS:slot]` (5 bytes) at `off`. A callback registered
    // at `off` decides where it goes with `set_slot`.
    void jump_through_slot(std::uint16_t off);
    void set_slot(FarPtr target);

    // Called from the CPU's code hook for every instruction in the ROM.
    void executed(std::uint32_t linear_address);

  private:
    Machine& machine_;
    std::uint16_t next_ = 0x0100;
    std::uint16_t code_next_ = kRomCodeBase;
    std::uint16_t slot_ = 0;  // offset of the far-jump slot (4 bytes)
    // Callback index + 1 for each ROM offset (0: none), and the callbacks.
    std::vector<std::uint16_t> callback_at_ = std::vector<std::uint16_t>(65536, 0);
    std::vector<std::function<void()>> callbacks_;
    std::vector<std::uint8_t> image_ = std::vector<std::uint8_t>(0x10000, 0);  // what alloc and write made
    friend class Machine;
};

}  // namespace emu
