// TAM-SET's AUTOEXEC.BAT update on files of growing size: guest
// instructions to read and edit the file (from the command line to the box
// that announces the change) and to save it (from Enter in that box to the
// prompt), with a line added and with a value replaced. Prints figures only.
#include <cstdint>
#include <cstdio>
#include <string>

#include "emu/testpc.h"

namespace {

// CR LF lines of 64 bytes, `bytes` in all.
std::string rem_lines(std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) {
        const std::size_t length = bytes - out.size() < 128 ? bytes - out.size() : 64;
        out += std::string(length - 2, 'r') + "\r\n";
    }
    return out;
}

struct Cost {
    std::uint64_t edit = 0, save = 0;
    bool ok = false;
};

Cost measure(const std::string& file, const char* box) {
    Cost c;
    emu::MachineOptions o;
    o.dos.run_autoexec = false;
    emu::TestPC pc(o);
    pc.copy_program("SETSCR.COM");
    pc.write_file("AUTOEXEC.BAT", file);
    if (!pc.boot()) return c;
    const std::uint64_t prompts = pc.prompts();
    pc.type("SETSCR AUTOEXEC 220 7 1");
    pc.machine().count_instructions(0, emu::kMemorySize);
    pc.press("Enter", 0);
    if (!pc.wait_for_text(box, -1, 60000) || !pc.wait_for_text(" Press [Enter] to continue ", -1, 60000))
        return c;
    c.edit = pc.machine().instructions_counted();
    pc.machine().stop_counting();
    pc.machine().count_instructions(0, emu::kMemorySize);
    pc.press("Enter", 0);
    c.ok = pc.run_until([&] { return pc.at_prompt_since(prompts); }, 60000) && pc.exit_status("SETSCR") == 0;
    c.save = pc.machine().instructions_counted();
    pc.machine().stop_counting();
    return c;
}

}  // namespace

int main() {
    std::printf("%-8s %-16s %14s %14s\n", "bytes", "edit", "read+edit", "save+exit");
    for (const std::size_t size : {1000u, 19000u, 37500u, 60000u, 65534u}) {
        const struct {
            const char* what;
            std::string file;
            const char* box;
        } runs[] = {
            {"line added", rem_lines(size), "Following statement is added"},
            {"value replaced", "SET TAMBREL=A240 I5 D3 T2\r\n" + rem_lines(size - 27),
             "changed to following"},
        };
        for (const auto& r : runs) {
            const Cost c = measure(r.file, r.box);
            if (c.ok)
                std::printf("%-8zu %-16s %14llu %14llu\n", size, r.what, (unsigned long long)c.edit,
                            (unsigned long long)c.save);
            else
                std::printf("%-8zu %-16s %14s\n", size, r.what, "not done");
        }
    }
    return 0;
}
