// Figures for the emulator's devices: how long GFXDEMO takes to draw its
// picture through INT 10h in each graphics mode (host and virtual time),
// and what a screenshot costs. Prints only; never fails on a time.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "emu/board.h"
#include "emu/testpc.h"

int main() {
    using clock = std::chrono::steady_clock;
    emu::TestPC pc;
    pc.copy_program("GFXDEMO.COM");
    if (!pc.boot()) {
        std::printf("the machine did not boot\n");
        return 1;
    }
    std::printf("%-6s %12s %12s %14s\n", "mode", "host ms", "virtual ms", "screenshot ms");
    for (const char* mode : {"4", "6", "D", "10", "12", "13"}) {
        std::uint64_t prompts = pc.prompts();
        pc.type(std::string("GFXDEMO ") + mode);
        const emu::Time v0 = pc.machine().now();
        const auto t0 = clock::now();
        pc.press("Enter", 0);
        // Drawn when the program waits for its key in INT 16h.
        emu::GraphicsBios& g = emu::graphics(pc.machine());
        pc.run_until([&] { return g.mode() && pc.machine().halted(); }, 10000);
        const auto t1 = clock::now();
        const emu::Time v1 = pc.machine().now();
        const std::string file = (pc.drive_c() / "bench.png").string();
        const auto s0 = clock::now();
        std::string error;
        bool ok = pc.screenshot(file, &error);
        const auto s1 = clock::now();
        auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
        std::printf("%-6s %12.1f %12.1f %14.2f%s\n", mode, ms(t1 - t0), double(v1 - v0) / 1e6, ms(s1 - s0),
                    ok ? "" : (" (" + error + ")").c_str());
        pc.press("Enter");
        pc.run_until([&] { return pc.at_prompt_since(prompts); }, 5000);
    }
    return 0;
}
