// The emulated PC while a program waits for a key: virtual seconds per host
// second at the DOS prompt, in TAM-MIX's open window (which polls INT 16h),
// and on TAM-MIX's function line over GFXDEMO in mode 12h. Prints figures
// only; never fails on a time.
#include <chrono>
#include <cstdio>
#include <string>

#include "emu/testpc.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWaitMs = 2000;

// Lets `kWaitMs` of virtual time pass and prints how fast that went.
void measure(const char* what, emu::TestPC& pc) {
    const emu::Time v0 = pc.machine().now();
    const auto t0 = Clock::now();
    pc.wait_ms(kWaitMs);
    const double host = std::chrono::duration<double>(Clock::now() - t0).count();
    const double virt = double(pc.machine().now() - v0) / 1e9;
    std::printf("%-52s %8.1f virtual s per host s  (%.3f s virtual in %.3f s host)%s\n", what, virt / host,
                virt, host, pc.machine().faulted() ? "  FAULT" : "");
}

bool in_popup(const emu::TestPC& pc) { return pc.variable<std::uint16_t>("TAM-MIX", "in_popup") != 0; }
std::uint16_t passes(const emu::TestPC& pc) { return pc.variable<std::uint16_t>("TAM-MIX", "pass_count"); }

}  // namespace

int main() {
    emu::TestPC pc;
    pc.copy_program("TAM-MIX.COM");
    pc.copy_program("GFXDEMO.COM");
    if (!pc.boot() || !pc.run("TAM-MIX")) {
        std::printf("TAM-MIX did not install: %s\n", pc.fault_report().c_str());
        return 0;
    }
    measure("DOS prompt waiting for a key", pc);

    pc.press("Alt+1", 0);
    std::uint16_t before = passes(pc);
    if (!pc.run_until([&] { return in_popup(pc) && passes(pc) != before; }, 3000)) {
        std::printf("the pop-up window did not open\n");
        return 0;
    }
    measure("TAM-MIX window open, waiting for a key", pc);
    pc.keys("Esc Enter");
    pc.run_until([&] { return !in_popup(pc); }, 3000);

    std::uint64_t prompts = pc.prompts();
    pc.type("GFXDEMO 12");
    pc.press("Enter", 0);
    if (!pc.run_until([&] { return pc.video_mode() == 0x12; }, 3000)) {
        std::printf("GFXDEMO 12 did not set its mode\n");
        return 0;
    }
    // Drawn once the picture stands still.
    for (emu::Picture last; last != pc.picture();) {
        last = pc.picture();
        pc.wait_ms(300);
    }
    pc.press("Alt+1", 0);
    if (!pc.run_until([&] { return in_popup(pc); }, 3000)) {
        std::printf("the function line did not open\n");
        return 0;
    }
    pc.wait_ms(200);  // drawn
    measure("TAM-MIX function line over GFXDEMO 12, waiting", pc);
    pc.press("Enter");
    pc.run_until([&] { return !in_popup(pc); }, 3000);
    pc.press("Enter");
    pc.run_until([&] { return pc.at_prompt_since(prompts); }, 5000);
    return 0;
}
