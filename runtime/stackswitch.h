// Changing stacks in the middle of a routine.
//
//   FarPtr caller_stack;      // SS:SP slots, laid out offset then segment
//   FarPtr popup_stack_top;
//   RT_STACK_SWITCH(to_popup_stack, caller_stack, popup_stack_top)
//
// makes `to_popup_stack()`: it takes its own return address off the stack
// it was called on, stores the current SS:SP in the first slot, loads SS:SP
// from the second and returns on the new stack. Two such routines with the
// slots swapped let a routine run part of its body on another stack:
//
//   void work() {
//       to_popup_stack();
//       work_on_own_stack();   // a separate, non-inlined routine
//       to_caller_stack();
//       RT_STACK_SWITCH_BARRIER();
//   }
//
// The routine that switches must have no variables of its own on the stack
// across the switch (keep the work in a routine of its own, marked
// noinline), and the switch back must stay a call: the barrier stops the
// compiler from turning it into a jump, which would take the wrong return
// address. The stack segment on both sides must be ours (compiled code
// addresses the stack through DS).
#pragma once
#include "runtime/far.h"

#define RT_STACK_SWITCH(name, save_slot, load_slot) \
    extern "C" void name();                         \
    asm(".pushsection .text." #name                 \
        ",\"ax\",@progbits\n"                       \
        ".code16gcc\n"                              \
        ".globl " #name "\n" #name                  \
        ":\n"                                       \
        "  popl %ecx\n"                             \
        "  pushfw\n"                                \
        "  cli\n"                                   \
        "  popw %dx\n"                              \
        "  movw %sp, %cs:" #save_slot               \
        "\n"                                        \
        "  movw %ss, %cs:" #save_slot               \
        "+2\n"                                      \
        "  lssw %cs:" #load_slot                    \
        ", %sp\n"                                   \
        "  movzwl %sp, %esp\n"                      \
        "  pushw %dx\n"                             \
        "  popfw\n"                                 \
        "  pushl %ecx\n"                            \
        "  retl\n"                                  \
        ".popsection\n");

#define RT_STACK_SWITCH_BARRIER() asm volatile("" ::: "memory")
