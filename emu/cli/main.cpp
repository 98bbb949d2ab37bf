// tam-emu: the emulated PC from the command line.
#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "emu/cli/cli.h"
#include "emu/terminal/terminal.h"
#include "emu/testpc.h"

namespace {

// Ended by SIGINT, SIGTERM or SIGHUP, tam-emu still removes the drive C:
// folder it made: a thread takes the signals, removes the folder and then
// lets the signal end the process as it would have.
void remove_on_signal(const std::filesystem::path& folder) {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set, folder] {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) return;
        // The machine may still be writing there: try again while it does.
        std::error_code ec;
        for (int i = 0; i < 5 && std::filesystem::exists(folder, ec); ++i)
            std::filesystem::remove_all(folder, ec);
        std::signal(sig, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        std::raise(sig);
        std::_Exit(128 + sig);
    }).detach();
}

// tam-emu runs on the terminal when it was given nothing to do and print
// (no steps, no reports) and standard input and output are a terminal.
bool on_terminal(const emu::cli::Config& config) {
    return config.steps.empty() && config.reports.empty() && emu::terminal::available();
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::cout << emu::cli::usage();
            return 0;
        }
    emu::cli::Config config;
    std::string error;
    if (!emu::cli::parse(args, config, error)) {
        std::cerr << "tam-emu: " << error << "\n\n" << emu::cli::usage();
        return 2;
    }
    // On the terminal the PC's clock is the host's, as a user's PC would
    // be; a scripted run keeps the fixed moment, so that it repeats.
    if (!config.clock_given && on_terminal(config)) emu::cli::host_clock(config.options.clock);
    const bool own_drive = config.options.dos.drive_c.empty();
    if (!own_drive && !fs::is_directory(config.options.dos.drive_c)) {
        std::cerr << "tam-emu: --drive-c: \"" << config.options.dos.drive_c << "\" is not a folder\n";
        return 2;
    }
    emu::TestPC pc(config.options);
    if (own_drive) {
        for (const char* p : {"TAM-MIX.COM", "TAM-SET.COM", "TAM-VOL.COM"}) {
            if (!fs::exists(emu::TestPC::dos_build_dir() / p)) {
                std::cerr << "tam-emu: " << (emu::TestPC::dos_build_dir() / p).string()
                          << " is missing (build it first)\n";
                return 1;
            }
            pc.copy_program(p);
        }
        // The demonstration program the README's examples run, when it was built.
        if (fs::exists(emu::TestPC::dos_build_dir() / "GFXDEMO.COM")) pc.copy_program("GFXDEMO.COM");
        // On a fixed clock the programs date from its start, so that DIR
        // shows the same on every run, whenever they were built.
        if (!config.options.clock.host_zone) emu::cli::date_files(pc.drive_c(), config.options.clock);
    }
    for (auto& f : config.before_boot) f(pc);
    // Nothing to do and print, on a terminal: the machine runs there.
    if (on_terminal(config)) return emu::terminal::run(pc, own_drive);
    // Elsewhere a run without steps and reports would boot and end unseen.
    if (config.steps.empty() && config.reports.empty()) {
        std::cerr << "tam-emu: not on a terminal and nothing to do: give --step and --screen options (see "
                     "--help)\n";
        return 2;
    }
    if (own_drive) remove_on_signal(pc.drive_c());
    int status = 0;
    if (!pc.boot()) {
        const std::string where = pc.boot_report();
        std::cerr << "tam-emu: the machine did not reach the prompt" << (where.empty() ? "" : ": " + where)
                  << "\n";
        if (pc.machine().faulted()) std::cerr << pc.fault_report();
        status = 1;
    } else {
        for (const auto& [verb, rest] : config.steps) {
            for (const auto& s : emu::cli::step_table()) {
                if (s.verb != verb) continue;
                if (!s.run(pc, rest, error)) {
                    std::cerr << "tam-emu: step \"" << verb << (rest.empty() ? "" : " " + rest)
                              << "\": " << error << "\n";
                    status = 1;
                }
                break;
            }
            if (status) break;
        }
    }
    for (auto& r : config.reports) r(pc, std::cout);
    if (config.report_failed) status = 1;
    return status;
}
