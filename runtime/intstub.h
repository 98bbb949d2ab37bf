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
#include "runtime/regs.h"

// Built by pushes in runtime/intstub.S, which checks that this is their order.
struct IntFrame : RegisterBlock {
    uint16_t ip, cs, flags;
    // Where the interrupted code's stack is: restored on the way out.
    uint32_t caller_esp;
    uint16_t caller_ss;
} __attribute__((packed));
constexpr int RT_IRET = 0;
constexpr int RT_CHAIN = 1;

extern "C" {
// Calls the handler at *target as an interrupt (flags pushed, far call),
// with every register taken from the frame, and stores what it returns
// (flags included) back in the frame.
__attribute__((regparm(0))) void rt_call_far_int(const FarPtr* target, IntFrame* frame);
// Top of the stack interrupt bodies run on when entered on a foreign stack.
extern uint32_t rt_int_stack_top;
}

// The stubs read their words through CS with instructions of a fixed
// width: a variable of another size (or a member at another offset) would
// make them test the wrong bytes, so that stops the build.
#define RT_STUB_EXPECT_SIZE(object, bytes) \
    static_assert(sizeof(object) == (bytes), #object " must be " #bytes " bytes wide: a stub reads it so");
#define RT_STUB_EXPECT_PREV(prev) RT_STUB_EXPECT_SIZE(prev, 4)

// The entry into the body and the way out, which every stub ends with
// (runtime/hookstub.h has the variants with a fast path before it).
#define RT_STUB_ENTER_BODY(body, prev) \
    "  pushw %ds\n"                    \
    "  pushl %eax\n"                   \
    "  movl $" #body                   \
    ", %eax\n"                         \
    "  calll rt_int_common\n"          \
    "  cmpb $0, %cs:rt_chain_flag\n"   \
    "  popl %eax\n"                    \
    "  popw %ds\n"                     \
    "  jne 9f\n"                       \
    "  iretw\n"                        \
    "9: ljmpw *%cs:" #prev "\n"

#define RT_STUB_BEGIN(name)                               \
    extern "C" void name();                               \
    asm(".pushsection .text." #name ",\"ax\",@progbits\n" \
        ".code16gcc\n"                                    \
        ".globl " #name "\n" #name ":\n"

#define RT_INT_STUB(name, body, prev) \
    RT_STUB_EXPECT_PREV(prev)         \
    RT_STUB_BEGIN(name)               \
    RT_STUB_ENTER_BODY(body, prev)    \
    ".popsection\n");
