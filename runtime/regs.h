// The register structure every BIOS and DOS call goes through.
#pragma once
#include <stdint.h>

struct Regs {
    union {
        uint32_t edi;
        uint16_t di;
    };
    union {
        uint32_t esi;
        uint16_t si;
    };
    union {
        uint32_t ebp;
        uint16_t bp;
    };
    uint32_t unused_esp;
    union {
        uint32_t ebx;
        uint16_t bx;
        struct {
            uint8_t bl, bh;
        };
    };
    union {
        uint32_t edx;
        uint16_t dx;
        struct {
            uint8_t dl, dh;
        };
    };
    union {
        uint32_t ecx;
        uint16_t cx;
        struct {
            uint8_t cl, ch;
        };
    };
    union {
        uint32_t eax;
        uint16_t ax;
        struct {
            uint8_t al, ah;
        };
    };
    uint16_t ds, es, fs, gs;
    union {
        uint32_t eflags;
        uint16_t flags;
    };

    bool carry() const { return (eflags & 1u) != 0; }
};
static_assert(sizeof(Regs) == 44, "Regs layout is shared with intcall");

constexpr uint16_t FLAG_CARRY = 0x0001;
constexpr uint16_t FLAG_ZERO = 0x0040;
constexpr uint16_t FLAG_INTERRUPT = 0x0200;
constexpr uint16_t FLAG_DIRECTION = 0x0400;

#ifdef TAM_DOS
extern "C" void intcall(int intno, const Regs* in, Regs* out);
#endif

// Zeroed registers with DS and ES set to our own segment, the usual start
// for a call.
Regs regs_init();
