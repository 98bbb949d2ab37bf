// The register structure every BIOS and DOS call goes through.
#pragma once
#include <stdint.h>

// Every general register (in the order PUSHAD stores them) and DS, ES, FS,
// GS: the part that the service calls (Regs) and the interrupt entries
// (IntFrame, runtime/intstub.h) share.
struct RegisterBlock {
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
};

// What intcall loads before a call and stores after it.
struct Regs : RegisterBlock {
    union {
        uint32_t eflags;
        uint16_t flags;
    };

    bool carry() const { return (eflags & 1u) != 0; }
};

// The assembly (regswap.S, intstub.S) takes the members' offsets from here
// (runtime/asm_offsets.cpp) and stops the build when a member moves where
// it cannot follow.

constexpr uint16_t FLAG_CARRY = 0x0001;
constexpr uint16_t FLAG_ZERO = 0x0040;
constexpr uint16_t FLAG_INTERRUPT = 0x0200;

#ifdef TAM_DOS
// Arguments on the stack (the assembly reads them there), whatever the
// compiler passes in registers elsewhere.
extern "C" __attribute__((regparm(0))) void intcall(int intno, const Regs* in, Regs* out);
#endif

// Zeroed registers with DS and ES set to our own segment, the usual start
// for a call.
Regs regs_init();
