// The register soak (stress_regs_soak.S): every register filled from a plan
// and checked round after round while interrupts come and go.
#pragma once
#include <stdint.h>

struct SoakPlan {
    uint32_t eax, ebx, ecx, edx, esi, edi, ebp;
    uint16_t esp_high;  // upper half of ESP during the soak
    uint16_t ds, es, fs, gs;
    uint16_t flags;    // CF PF AF ZF SF DF OF as wanted; IF is always on
    uint32_t pattern;  // first of the 64 double words pushed above SP
    uint32_t limit;    // rounds before it ends by itself; 0: until soak_stop
    uint16_t mux_ax;   // AX of the un-install request (mux id, 01h)
    uint16_t unused;
} __attribute__((packed));
static_assert(sizeof(SoakPlan) == 52, "the soak copies the plan as 26 words");

// What differed (soak_failure).
enum SoakFailure : uint16_t {
    SOAK_KEPT = 0,
    SOAK_EAX,
    SOAK_EBX,
    SOAK_ECX,
    SOAK_EDX,
    SOAK_ESI,
    SOAK_EDI,
    SOAK_EBP,
    SOAK_ESP,
    SOAK_DS,
    SOAK_ES,
    SOAK_FS,
    SOAK_GS,
    SOAK_SS,
    SOAK_FLAGS,
    SOAK_STACK,
};

extern "C" {
// The plan is read from the stack.
__attribute__((regparm(0))) void stress_soak(const SoakPlan* plan);
extern volatile uint32_t soak_rounds;
extern volatile uint32_t soak_seen, soak_expected;
extern volatile uint16_t soak_stop, soak_request, soak_running, soak_failure, soak_where;
extern volatile int16_t soak_request_result;
extern volatile uint16_t soak_requests_done;
}

// A plan from a seed: distinct values in every register, ESP's upper half,
// the segment registers and the pattern words; `flags` as given.
inline SoakPlan soak_plan(uint32_t seed, uint16_t flags) {
    uint32_t x = seed ? seed : 0x9E3779B9u;
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    SoakPlan p{};
    p.eax = next(), p.ebx = next(), p.ecx = next(), p.edx = next();
    p.esi = next(), p.edi = next(), p.ebp = next();
    p.esp_high = (uint16_t)(next() | 1);
    p.ds = (uint16_t)next(), p.es = (uint16_t)next(), p.fs = (uint16_t)next(), p.gs = (uint16_t)next();
    p.flags = flags;
    p.pattern = next();
    p.mux_ax = 0xC001;
    return p;
}

// Flags for the plans: every arithmetic flag and DF set, or all clear.
constexpr uint16_t SOAK_FLAGS_SET = 0x0ED5;  // CF PF AF ZF SF DF OF (and IF)
constexpr uint16_t SOAK_FLAGS_CLEAR = 0x0000;
