// Interrupt entries with a fast path: hooks that run on every timer tick and
// every key must not pay for saving every register when there is nothing to
// do. Each stub below first makes a few tests on words of our segment
// (reached through CS, which in the tiny model is our data segment too) and
// passes the interrupt on at once when the tests say so; only otherwise does
// it enter the C++ body exactly as RT_INT_STUB does (runtime/intstub.h), and
// the body then makes the whole decision again on those words. So a fast
// path never changes what a hook does, only what it costs. A port is the
// exception: its byte may change once read (port 60h holds the keyboard's
// next byte soon after), so the body takes the stub's test of it as made.
//
// Words named here are plain globals of the program (`in_popup`), or a
// member of one (`hot_key`, 2, `scan_code`: its offset is checked). Every
// word, byte and previous-handler pointer a stub reads is checked for its
// width when the stub is made.
//
// Also here: the handlers that must not enter C++ at all, because they may
// be called on a foreign stack while a body is already running on the
// runtime's interrupt stack (INT 1Bh, 23h and 24h during a pop-up), and the
// disk pass-through that counts calls in progress.
#pragma once
#include "runtime/intstub.h"

// Enters the body only while `quiet` is 0 and `wanted` is not 0; otherwise
// calls `prev` as an interrupt (flags pushed, far call) and returns. For a
// hardware interrupt whose previous handler must always run.
#define RT_INT_STUB_CALL_UNLESS(name, body, prev, quiet, wanted) \
    RT_STUB_EXPECT_PREV(prev)                                    \
    RT_STUB_EXPECT_SIZE(quiet, 2)                                \
    RT_STUB_EXPECT_SIZE(wanted, 2)                               \
    RT_STUB_BEGIN(name)                                          \
        "  cmpw $0, %cs:" #quiet "\n"                        \
        "  jne 1f\n"                                         \
        "  cmpw $0, %cs:" #wanted "\n"                       \
        "  jne 2f\n"                                         \
        "1: pushfw\n"                                        \
        "  lcallw *%cs:" #prev "\n"                          \
        "  iretw\n"                                          \
        "2:\n"                                               \
        RT_STUB_ENTER_BODY(body, prev)                       \
        ".popsection\n");

// Enters the body only while `quiet` is 0 and the byte read from `port`
// equals the word `member` of `object`, which lies `offset` bytes into it;
// otherwise jumps to `prev` with every register as it came. The port is
// read once, here: the body knows the byte was `member` and must not read
// the port again, nor may reading it change what `prev` reads at once.
#define RT_INT_STUB_IF_PORT(name, body, prev, quiet, port, object, offset, member)                      \
    RT_STUB_EXPECT_PREV(prev)                                                                           \
    RT_STUB_EXPECT_SIZE(quiet, 2)                                                                       \
    RT_STUB_EXPECT_SIZE(object.member, 2)                                                               \
    static_assert(__builtin_offsetof(decltype(object), member) == (offset), #object                     \
                  "." #member " must lie " #offset " bytes into " #object ": the stub reads it there"); \
    RT_STUB_BEGIN(name)                                                                                 \
        "  cmpw $0, %cs:" #quiet "\n"                        \
        "  jne 1f\n"                                         \
        "  pushw %ax\n"                                      \
        "  inb $" #port ", %al\n"                            \
        "  movb $0, %ah\n"                                   \
        "  cmpw %cs:" #object "+" #offset ", %ax\n"           \
        "  popw %ax\n"                                       \
        "  je 2f\n"                                          \
        "1: ljmpw *%cs:" #prev "\n"                          \
        "2:\n"                                               \
        RT_STUB_ENTER_BODY(body, prev)                       \
        ".popsection\n");

// Enters the body only while the word `wanted` is not 0; otherwise jumps to
// `prev` with every register as it came.
#define RT_INT_STUB_IF_SET(name, body, prev, wanted) \
    RT_STUB_EXPECT_PREV(prev)                        \
    RT_STUB_EXPECT_SIZE(wanted, 2)                   \
    RT_STUB_BEGIN(name)                              \
        "  cmpw $0, %cs:" #wanted "\n"                       \
        "  jne 2f\n"                                         \
        "  ljmpw *%cs:" #prev "\n"                           \
        "2:\n"                                               \
        RT_STUB_ENTER_BODY(body, prev)                       \
        ".popsection\n");

// Enters the body only when AH equals the byte `id`; otherwise jumps to
// `prev` with every register as it came (the multiplex convention).
#define RT_INT_STUB_IF_AH(name, body, prev, id) \
    RT_STUB_EXPECT_PREV(prev)                   \
    RT_STUB_EXPECT_SIZE(id, 1)                  \
    RT_STUB_BEGIN(name)                         \
        "  cmpb %cs:" #id ", %ah\n"                          \
        "  je 2f\n"                                          \
        "  ljmpw *%cs:" #prev "\n"                           \
        "2:\n"                                               \
        RT_STUB_ENTER_BODY(body, prev)                       \
        ".popsection\n");

// A service pass-through that counts the calls in progress in the word
// `counter`: +1, the handler at `prev` called as an interrupt, -1, and back
// to the caller with the flags as that handler left them (a carry flag that
// reports an error arrives unchanged; the count itself touches no flag the
// caller sees). The flags image handed to `prev` is the caller's own, so a
// handler that returns with IRET gives the caller back its interrupt flag.
// No register is changed and no segment register is loaded.
#define RT_COUNTING_PASS_STUB(name, counter, prev) \
    RT_STUB_EXPECT_PREV(prev)                      \
    RT_STUB_EXPECT_SIZE(counter, 2)                \
    RT_STUB_BEGIN(name)                            \
        "  incw %cs:" #counter "\n"                          \
        "  pushw %bp\n"                                      \
        "  movw %sp, %bp\n"                                  \
        "  pushw 6(%bp)\n"                                   \
        "  movw (%bp), %bp\n"                                \
        "  lcallw *%cs:" #prev "\n"                          \
        "  pushfw\n"                                         \
        "  decw %cs:" #counter "\n"                          \
        "  popfw\n"                                          \
        "  popw %bp\n"                                       \
        "  lretw $2\n"                                       \
        ".popsection\n");

// An interrupt handler that returns at once and changes nothing.
#define RT_IRET_STUB(name) \
    RT_STUB_BEGIN(name)    \
        "  iretw\n"                                          \
        ".popsection\n");

// An interrupt handler that returns with AX loaded from the word `value`
// and every other register unchanged.
#define RT_IRET_AX_STUB(name, value)   \
    RT_STUB_EXPECT_SIZE(value, 2)      \
    RT_STUB_BEGIN(name)                \
        "  movw %cs:" #value ", %ax\n"                       \
        "  iretw\n"                                          \
        ".popsection\n");
