// What DOS calls cost in the emulated PC, in host time: a call DOS answers
// at once, calls that let the guest run (a write to PRN, a character to the
// screen through the BIOS), starting and ending a program, and the boot to
// the first prompt. Prints figures only.
#include <chrono>
#include <cstdio>
#include <string>

#include "emu/testpc.h"
#include "emu_machine_asm.h"

using namespace emutest;

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A .COM that makes `turns` times the call set up by `setup`, then ends.
std::string loop_program(int turns, void (*setup)(Asm&)) {
    Asm a(0x100);
    a.mov(SI, std::uint16_t(turns)).label("turn");
    setup(a);
    a.int_(0x21).dec(SI).jnz("turn");
    a.mov(AX, 0x4C00).int_(0x21);
    return std::string(a.bytes().begin(), a.bytes().end());
}

void time_calls(const char* what, int turns, void (*setup)(Asm&)) {
    emu::TestPC pc;
    pc.boot();
    pc.write_file("LOOP.COM", loop_program(turns, setup));
    auto t0 = std::chrono::steady_clock::now();
    pc.run("LOOP", 600000);
    double s = seconds_since(t0);
    std::printf("%-40s %9.0f calls/s  (%d calls in %.3f s host)\n", what, turns / s, turns, s);
}

}  // namespace

int main() {
    time_calls("INT 21h AH=30h (answered at once)", 50000, [](Asm& a) { a.mov(AX, 0x3000); });
    time_calls("INT 21h AH=40h, 1 byte to PRN", 20000, [](Asm& a) {
        // handle 4 is PRN, which takes and drops what it gets
        a.mov(AX, 0x4000).mov(BX, 4).mov(CX, 1).mov(DX, 0x100);
    });
    time_calls("INT 21h AH=02h, a character to the screen", 20000,
               [](Asm& a) { a.mov(AX, 0x0200).mov(DX, 0x2E); });
    {
        // A new PC (the CPU library set up, the ROM written) and its boot.
        auto t0 = std::chrono::steady_clock::now();
        emu::TestPC pc;
        pc.boot();
        double s = seconds_since(t0);
        std::printf("%-40s %9.3f ms host, %.1f us virtual\n", "new PC, power-on to the first prompt",
                    s * 1000, double(pc.machine().now()) / 1e3);
        // The boot alone, again and again on the same PC: a few blocks of
        // guest code, so it is timed over many.
        const int boots = 200;
        t0 = std::chrono::steady_clock::now();
        std::uint64_t b0 = pc.machine().blocks_executed();
        emu::Time spent = 0;
        for (int i = 0; i < boots; ++i) {
            emu::Time v = pc.machine().now();
            pc.boot();
            spent += pc.machine().now() - v;
        }
        s = seconds_since(t0);
        std::printf("%-40s %9.3f ms host, %.1f us virtual each (%llu blocks)\n",
                    "power-on to the first prompt", s * 1000 / boots, double(spent) / 1e3 / boots,
                    (unsigned long long)((pc.machine().blocks_executed() - b0) / boots));
        const unsigned char ret[] = {0xC3};
        pc.write_file("NOP.COM", std::string(reinterpret_cast<const char*>(ret), 1));
        const int runs = 200;
        t0 = std::chrono::steady_clock::now();
        emu::Time v0 = pc.machine().now();
        for (int i = 0; i < runs; ++i) pc.run("NOP");
        s = seconds_since(t0);
        std::printf("%-40s %9.3f ms host, %.1f ms virtual each (typing included)\n",
                    "a program started and ended", s * 1000 / runs,
                    double(pc.machine().now() - v0) / 1e6 / runs);
    }
    return 0;
}
