// Guest instructions per second of the emulated PC: a busy loop, and a
// polling loop that asks INT 16h for a key. Prints figures only.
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

void print(const char* what, const Figure& f, GuestRun& g) {
    std::printf("%-34s %8.1f million instructions/s  (%.0f instructions in %.3f s, virtual %.3f s)\n", what,
                f.instructions / f.seconds / 1e6, f.instructions, f.seconds, double(g.m.now()) / 1e9);
}

}  // namespace

int main() {
    {
        // 3 instructions a turn (INC, DEC, JNZ), 65536 turns, 2000 times.
        const int outer = 2000;
        GuestRun g;
        Asm a(0x100);
        a.mov(BX, outer).label("outer").mov(CX, 0).label("inner").inc(AX).dec(CX).jnz("inner");
        a.dec(BX).jnz("outer").int_(0xF1);
        double n = double(outer) * (65536.0 * 3 + 3) + 2;
        print("busy loop", run(g, a, n), g);
    }
    {
        // MOV AH,1; INT 16h (stub: JMP FAR, IRET); JZ; DEC CX; JNZ: 7 a turn.
        const int turns = 300000;
        GuestRun g;
        Asm a(0x100);
        const int outer = turns / 65536 + 1;  // rounds of 65536 turns
        a.mov(CX, 0).mov(SI, outer);
        a.label("poll").mov8(AH, 1).int_(0x16).jz("nokey").label("nokey").dec(CX).jnz("poll");
        a.dec(SI).jnz("poll").int_(0xF1);
        double n = double(outer) * 65536.0 * 7;
        print("polling loop with INT 16h AH=01h", run(g, a, n), g);
    }
    return 0;
}
