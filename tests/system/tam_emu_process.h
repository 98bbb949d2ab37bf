// Runs this build's tam-emu with a command line, as a user would from a
// shell, with nothing on its standard input, and gives back its exit status
// and all it printed on either output.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace emutest {

struct TamEmuResult {
    int status;  // -1 when it did not exit normally
    std::string out;
};

inline TamEmuResult run_tam_emu(const std::string& args) {
    const std::string cmd = std::string(TAM_EMU_BINARY) + " " + args + " 2>&1 </dev/null";
    TamEmuResult r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace emutest
