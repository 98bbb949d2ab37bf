// The emulated PC's speed on small loops, each figure saying what it counts:
//
// - the busy loop (INC, DEC, JNZ) in guest instructions per host second, and
//   the same loop bytes on the bare CPU library in the same run: unhooked,
//   and with nothing but a block hook that counts (what virtual time needs:
//   the ceiling for the emulator). Run by turns; the ratios are medians of
//   the turns' ratios.
// - a loop that stores (PUSH, POP): every guest store is dear in this CPU
//   library.
// - the polling loop (MOV AH,1; INT 16h; JZ; DEC CX; JNZ) in host
//   nanoseconds a turn, through an INT instruction and through a far call
//   of the vector (PUSHF; CALL FAR), which runs the BIOS's code.
//
// Prints figures only; host times on a shared machine are noisy.
#include <unicorn/unicorn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "emu_machine_asm.h"

using namespace emutest;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// 3 instructions a turn (INC, DEC, JNZ), 65536 turns, `outer` times.
Asm busy_loop(int outer) {
    Asm a(0x100);
    a.mov(BX, std::uint16_t(outer)).label("outer").mov(CX, 0).label("inner").inc(AX).dec(CX).jnz("inner");
    return a.dec(BX).jnz("outer").int_(0xF1);
}
double busy_instructions(int outer) { return double(outer) * (65536.0 * 3 + 3) + 2; }

// The busy loop on the bare CPU library: the same bytes at 1000:0100 in
// 1 MiB, ending at a HLT in place of the INT F1h. Host seconds.
double raw_busy(int outer, bool count_blocks) {
    std::vector<std::uint8_t> mem(0x100000);
    std::vector<std::uint8_t> code = busy_loop(outer).bytes();
    code[code.size() - 2] = 0xF4;  // INT F1h: HLT twice
    code.back() = 0xF4;
    std::memcpy(&mem[0x10100], code.data(), code.size());
    uc_engine* uc = nullptr;
    uc_open(UC_ARCH_X86, UC_MODE_16, &uc);
    uc_mem_map_ptr(uc, 0, mem.size(), UC_PROT_ALL, mem.data());
    std::uint64_t blocks = 0;
    uc_hook h = 0;
    if (count_blocks) {
        auto count = +[](uc_engine*, std::uint64_t, std::uint32_t, void* user) {
            ++*static_cast<std::uint64_t*>(user);
        };
        uc_hook_add(uc, &h, UC_HOOK_BLOCK, reinterpret_cast<void*>(count), &blocks, 1, 0);
    }
    std::uint16_t cs = 0x1000;
    uc_reg_write(uc, UC_X86_REG_CS, &cs);
    auto t0 = Clock::now();
    uc_emu_start(uc, 0x10100, 0xFFFFFFFF, 0, 0);
    double s = seconds_since(t0);
    uc_close(uc);
    return s;
}

double emulator_run(const Asm& a, emu::MachineOptions o = {}) {
    GuestRun g(o);
    g.start(a);
    auto t0 = Clock::now();
    g.run(3600 * emu::kSecond);
    return seconds_since(t0);
}

// MOV AH,1; poll; JZ; DEC CX; JNZ, `rounds` times 65536 turns. The poll is
// INT 16h or PUSHF; CALL FAR [ES:0058h] (ES = 0).
Asm polling_loop(int rounds, bool far_call) {
    Asm a(0x100);
    a.mov(AX, 0).mov_sreg(ES, AX).mov(CX, 0).mov(SI, std::uint16_t(rounds));
    a.label("poll").mov8(AH, 1);
    if (far_call)
        a.pushf().db({0x26, 0xFF, 0x1E, 0x58, 0x00});
    else
        a.int_(0x16);
    a.jz("nokey").label("nokey").dec(CX).jnz("poll");
    return a.dec(SI).jnz("poll").int_(0xF1);
}

emu::MachineOptions polling_options() {
    emu::MachineOptions o;
    o.skip_idle_polling = false;  // the polling itself is what is measured
    return o;
}

}  // namespace

int main() {
    constexpr int kTurns = 5;
    {
        const int outer = 600;
        const double n = busy_instructions(outer);
        std::vector<double> raw, hooked, emul, of_raw, of_ceiling;
        for (int t = 0; t < kTurns; ++t) {
            raw.push_back(raw_busy(outer, false));
            hooked.push_back(raw_busy(outer, true));
            emul.push_back(emulator_run(busy_loop(outer)));
            of_raw.push_back(raw.back() / emul.back());
            of_ceiling.push_back(hooked.back() / emul.back());
        }
        std::printf("busy loop, million guest instructions a host second (median of %d turns):\n", kTurns);
        std::printf("  %-44s %8.1f\n", "CPU library alone", n / median(raw) / 1e6);
        std::printf("  %-44s %8.1f\n", "CPU library with a counting block hook", n / median(hooked) / 1e6);
        std::printf("  %-44s %8.1f\n", "the emulated PC", n / median(emul) / 1e6);
        std::printf("  %-44s %8.2f\n", "emulated PC / counting-hook ceiling", median(of_ceiling));
        std::printf("  %-44s %8.2f\n", "emulated PC / CPU library alone", median(of_raw));
    }
    {
        // 4 instructions a turn (PUSH, POP, DEC, JNZ), 65536 turns, 100 times.
        const int outer = 100;
        Asm a(0x100);
        a.mov(BX, outer).label("outer").mov(CX, 0).label("inner").push(AX).pop(AX).dec(CX).jnz("inner");
        a.dec(BX).jnz("outer").int_(0xF1);
        double n = double(outer) * (65536.0 * 4 + 3) + 2;
        double s = emulator_run(a);
        std::printf("%-46s %8.1f million guest instructions a host second (%.0f ns a store)\n",
                    "push/pop loop", n / s / 1e6, s * 1e9 / (double(outer) * 65536.0));
    }
    {
        const int rounds = 20;
        const double turns = rounds * 65536.0;
        for (bool far_call : {false, true}) {
            std::vector<double> ns;
            for (int t = 0; t < kTurns; ++t)
                ns.push_back(emulator_run(polling_loop(rounds, far_call), polling_options()) * 1e9 / turns);
            // Guest instructions a turn, counted in a round of their own.
            GuestRun g(polling_options());
            g.m.count_instructions(0, emu::kMemorySize);
            g.start(polling_loop(1, far_call));
            g.run(3600 * emu::kSecond);
            g.m.stop_counting();
            std::printf(
                "%-46s %8.0f host ns a turn (median of %d; %.1f guest instructions a turn)\n",
                far_call ? "polling turn, PUSHF; CALL FAR to INT 16h 01h" : "polling turn, INT 16h AH=01h",
                median(ns), kTurns, double(g.m.instructions_counted()) / 65536.0);
        }
    }
    return 0;
}
