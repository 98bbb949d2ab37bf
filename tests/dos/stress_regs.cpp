// STRESREG: the register soak under a resident TAM-MIX.
//
//   STRESREG seed
//
// Two soaks, one with every arithmetic flag and DF set, one with them all
// clear, each with the registers drawn from the seed. Each runs until the
// test sets soak_stop; the test presses keys, opens and closes the pop-up
// and lets the timer tick meanwhile, and during the second one sets
// soak_request, so that the soak itself asks TAM-MIX to un-install. Prints
// one line per soak and one for the request; exit status 0 when every
// register and stack word stayed as it was.
#include "tests/dos/stress_regs.h"
#include "runtime/dos.h"

namespace {

const char* const names[] = {"nothing", "EAX", "EBX", "ECX", "EDX", "ESI", "EDI",   "EBP",
                             "ESP",     "DS",  "ES",  "FS",  "GS",  "SS",  "flags", "stack word"};

uint32_t parse_seed(const char* s) {
    uint32_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) v = v * 10 + (uint32_t)(*s - '0');
    return v;
}

bool soak(int number, const SoakPlan& plan) {
    soak_stop = 0;
    stress_soak(&plan);
    if (soak_failure == SOAK_KEPT) {
        put_linef("soak %d: %X rounds, every register kept", number, (unsigned)soak_rounds);
        return true;
    }
    // The soak knows the expected value of a segment register only by the plan.
    const uint16_t segments[] = {plan.ds, plan.es, plan.fs, plan.gs};
    const uint32_t expected =
        soak_failure >= SOAK_DS && soak_failure <= SOAK_GS ? segments[soak_failure - SOAK_DS] : soak_expected;
    put_linef("soak %d: %s %08X, expected %08X (offset %04X), after %X rounds", number,
              soak_failure < sizeof names / sizeof names[0] ? names[soak_failure] : "?", (unsigned)soak_seen,
              (unsigned)expected, soak_where, (unsigned)soak_rounds);
    return false;
}

}  // namespace

int dos_main(int argc, char** argv) {
    const uint32_t seed = argc > 0 ? parse_seed(argv[0]) : 1;
    // A difference ends the run: what differed stays in soak_failure.
    const bool kept = soak(1, soak_plan(seed, SOAK_FLAGS_SET)) &&
                      soak(2, soak_plan(seed * 2654435761u + 1, SOAK_FLAGS_CLEAR));
    if (soak_requests_done) put_linef("request: %d", soak_request_result);
    return kept ? 0 : 1;
}
