// Guest instructions per second of the emulated PC: a busy loop, a loop
// that stores to memory (PUSH, POP: what every store costs), and a polling
// loop that asks INT 16h for a key, with its ratio to the busy loop from the
// same run. Prints figures only.
#include <chrono>
#include <cstdio>

#include "emu_machine_asm.h"

using namespace emutest;

namespace {

struct Figure {
    double seconds;
    double instructions;
};

Figure run(GuestRun& g, const Asm& a, double instructions) {
    g.start(a);
    auto t0 = std::chrono::steady_clock::now();
    g.run(3600 * emu::kSecond);
    auto t1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(t1 - t0).count(), instructions};
}

double print(const char* what, const Figure& f, GuestRun& g) {
    double rate = f.instructions / f.seconds;
    std::printf("%-34s %8.1f million instructions/s  (%.0f instructions in %.3f s, virtual %.3f s)\n", what,
                rate / 1e6, f.instructions, f.seconds, double(g.m.now()) / 1e9);
    return rate;
}

// MOV AH,1; INT 16h; JZ; DEC CX; JNZ, `rounds` times 65536 turns.
Asm polling_loop(int rounds) {
    Asm a(0x100);
    a.mov(CX, 0).mov(SI, std::uint16_t(rounds));
    a.label("poll").mov8(AH, 1).int_(0x16).jz("nokey").label("nokey").dec(CX).jnz("poll");
    a.dec(SI).jnz("poll").int_(0xF1);
    return a;
}

emu::MachineOptions polling_options() {
    emu::MachineOptions o;
    o.skip_idle_polling = false;  // the polling itself is what is measured
    return o;
}

}  // namespace

int main() {
    double busy = 0;
    {
        // 3 instructions a turn (INC, DEC, JNZ), 65536 turns, 2000 times.
        const int outer = 2000;
        GuestRun g;
        Asm a(0x100);
        a.mov(BX, outer).label("outer").mov(CX, 0).label("inner").inc(AX).dec(CX).jnz("inner");
        a.dec(BX).jnz("outer").int_(0xF1);
        double n = double(outer) * (65536.0 * 3 + 3) + 2;
        busy = print("busy loop", run(g, a, n), g);
    }
    {
        // 4 instructions a turn (PUSH, POP, DEC, JNZ), 65536 turns, 200 times.
        const int outer = 200;
        GuestRun g;
        Asm a(0x100);
        a.mov(BX, outer).label("outer").mov(CX, 0).label("inner").push(AX).pop(AX).dec(CX).jnz("inner");
        a.dec(BX).jnz("outer").int_(0xF1);
        double n = double(outer) * (65536.0 * 4 + 3) + 2;
        print("push/pop loop", run(g, a, n), g);
    }
    {
        // The BIOS's share of a turn is counted once, in a round of its own.
        double per_round = 0;
        {
            GuestRun g(polling_options());
            g.m.count_instructions(0, emu::kMemorySize);
            g.start(polling_loop(1));
            g.run(3600 * emu::kSecond);
            g.m.stop_counting();
            per_round = double(g.m.instructions_counted());
        }
        const int rounds = 20;
        GuestRun g(polling_options());
        double polling =
            print("polling loop with INT 16h AH=01h", run(g, polling_loop(rounds), per_round * rounds), g);
        std::printf("%-34s %8.2f  (instructions %.1f a turn)\n", "polling loop / busy loop", polling / busy,
                    per_round / 65536.0);
    }
    return 0;
}
