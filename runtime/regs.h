// The register structure every BIOS and DOS call goes through.
#pragma once
#include <stdint.h>

#include <stddef.h>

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

// The assembly (intcall.S, intstub.S) addresses these by number. The types
// are not standard-layout (a base with members, and members of their own),
// which GCC lays out as written: the check is what is meant.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(RegisterBlock, edi) == 0 && offsetof(RegisterBlock, esi) == 4 &&
                  offsetof(RegisterBlock, ebp) == 8 && offsetof(RegisterBlock, unused_esp) == 12 &&
                  offsetof(RegisterBlock, ebx) == 16 && offsetof(RegisterBlock, edx) == 20 &&
                  offsetof(RegisterBlock, ecx) == 24 && offsetof(RegisterBlock, eax) == 28,
              "the general registers are laid out as PUSHAD stores them");
static_assert(offsetof(RegisterBlock, ds) == 32 && offsetof(RegisterBlock, es) == 34 &&
                  offsetof(RegisterBlock, fs) == 36 && offsetof(RegisterBlock, gs) == 38 &&
                  sizeof(RegisterBlock) == 40,
              "the segment registers follow at 32, as intcall and rt_int_common store them");
static_assert(offsetof(Regs, eflags) == 40 && sizeof(Regs) == 44, "Regs layout is shared with intcall");
#pragma GCC diagnostic pop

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
