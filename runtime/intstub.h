// Interrupt entry stubs for hooks and handlers written in C++.
//
//   extern "C" int timer_body(IntFrame* f);
//   FarPtr prev_int08;
//   RT_INT_STUB(timer_hook, timer_body, prev_int08)
//
// makes `timer_hook`, an address to put in the vector table. When the
// interrupt comes, every register of the interrupted code is saved in an
// IntFrame, DS and ES are ours, the direction flag is clear, and the body
// runs on our own stack (unless it was entered on one already). Whatever the
// body changes in the frame is what the interrupted code gets back. The
// body's result picks the way out: RT_IRET returns to the interrupted code,
// RT_CHAIN jumps on to the handler in `prev` with the caller's registers, as
// if we had never been there.
#pragma once
#include <stdint.h>

#include "runtime/far.h"

struct IntFrame {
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
    uint16_t ip, cs, flags;
    // Where the interrupted code's stack is: restored on the way out.
    uint32_t caller_esp;
    uint16_t caller_ss;
} __attribute__((packed));
static_assert(sizeof(IntFrame) == 52, "IntFrame layout is shared with the entry code");

constexpr int RT_IRET = 0;
constexpr int RT_CHAIN = 1;

extern "C" {
// Calls the handler at *target as an interrupt (flags pushed, far call),
// with every register taken from the frame, and stores what it returns
// (flags included) back in the frame.
void rt_call_far_int(const FarPtr* target, IntFrame* frame);
// Top of the stack interrupt bodies run on when entered on a foreign stack.
extern uint32_t rt_int_stack_top;
}

#define RT_STR2(x) #x
#define RT_STR(x) RT_STR2(x)

#define RT_INT_STUB(name, body, prev)    \
    extern "C" void name();              \
    asm(".pushsection .text." #name      \
        ",\"ax\",@progbits\n"            \
        ".code16gcc\n"                   \
        ".globl " #name "\n" #name       \
        ":\n"                            \
        "  pushw %ds\n"                  \
        "  pushl %eax\n"                 \
        "  movl $" #body                 \
        ", %eax\n"                       \
        "  calll rt_int_common\n"        \
        "  cmpb $0, %cs:rt_chain_flag\n" \
        "  popl %eax\n"                  \
        "  popw %ds\n"                   \
        "  jne 1f\n"                     \
        "  iretw\n"                      \
        "1: ljmpw *%cs:" #prev           \
        "\n"                             \
        ".popsection\n");
