// The guest's registers as host services see and change them.
#pragma once
#include <cstdint>

namespace emu {

// Holds a copy of the guest's registers in which the 8-, 16- and 32-bit names of one register
// share storage, with masks for testing and changing FLAGS bits. Changes stay in the copy until it
// is handed back to the CPU, for example through Machine::set_regs.
constexpr std::uint16_t kFlagCarry = 0x0001;
constexpr std::uint16_t kFlagZero = 0x0040;
constexpr std::uint16_t kFlagTrap = 0x0100;
constexpr std::uint16_t kFlagInterrupt = 0x0200;
constexpr std::uint16_t kFlagDirection = 0x0400;

// All registers a real-mode program can see. The unions let a service write
// `r.ah = 0x4C` or `r.eax = ...` alike.
struct Regs {
    // The layout relies on a little-endian host: al is byte 0 of eax and ah byte 1. A narrow write
    // keeps the rest, so with eax at 0x12345678, ah = 0x4C gives 0x12344C78.
    union {
        std::uint32_t eax;
        std::uint16_t ax;
        struct {
            std::uint8_t al, ah;
        };
    };
    union {
        std::uint32_t ebx;
        std::uint16_t bx;
        struct {
            std::uint8_t bl, bh;
        };
    };
    union {
        std::uint32_t ecx;
        std::uint16_t cx;
        struct {
            std::uint8_t cl, ch;
        };
    };
    union {
        std::uint32_t edx;
        std::uint16_t dx;
        struct {
            std::uint8_t dl, dh;
        };
    };
    union {
        std::uint32_t esi;
        std::uint16_t si;
    };
    union {
        std::uint32_t edi;
        std::uint16_t di;
    };
    union {
        std::uint32_t ebp;
        std::uint16_t bp;
    };
    union {
        std::uint32_t esp;
        std::uint16_t sp;
    };
    std::uint16_t cs = 0, ds = 0, es = 0, ss = 0, fs = 0, gs = 0;
    std::uint16_t ip = 0;
    union {
        std::uint32_t eflags;
        std::uint16_t flags;
    };

    // Bit 1 of FLAGS always reads as 1 on x86, hence 0x0002.
    Regs() : eax(0), ebx(0), ecx(0), edx(0), esi(0), edi(0), ebp(0), esp(0), eflags(0x0002) {}

    bool carry() const { return (flags & kFlagCarry) != 0; }
    bool zero() const { return (flags & kFlagZero) != 0; }
    bool interrupts() const { return (flags & kFlagInterrupt) != 0; }
    void set_flag(std::uint16_t mask, bool on) { flags = on ? (flags | mask) : (flags & ~mask); }
};

}  // namespace emu
