// The command line of tam-emu: options and steps are tables that other
// components extend. A file in emu/cli/ adds its own with a registrar:
//
//   static emu::cli::OptionRegistrar card_option({"--card", "BASE,IRQ,DMA",
//       "the sound card's jumpers", [](emu::cli::Config& c, const std::string& v) {
//           ... c.options.card ... ; return true; }});   // false: bad value
//   static emu::cli::StepRegistrar mouse_step({"mouse", "X,Y [left|right|none] [COUNT]",
//       "move the mouse, then click", check, run});
//
// Reports printed at the end (--screen, --mixer, ...) are options whose
// apply adds a function to `Config::reports`.
#pragma once
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "emu/options.h"

namespace emu {
class TestPC;
}

namespace emu::cli {

struct Config {
    MachineOptions options;
    // Steps in the order given: verb and the rest of the text.
    std::vector<std::pair<std::string, std::string>> steps;
    // Printed after the steps, in the order the options were given.
    std::vector<std::function<void(TestPC&, std::ostream&)>> reports;
    // Set by a report that could not be made (it said why): status 1.
    bool report_failed = false;
    // Run after the machine is made, before it boots (files to copy...).
    std::vector<std::function<void(TestPC&)>> before_boot;
    // Why an option's value was refused, when its apply can say more than
    // the option's help (which the message gives otherwise).
    std::string refusal;
    // --clock was given: the clock does not follow the host's on a terminal.
    bool clock_given = false;
};

struct OptionSpec {
    std::string name;        // "--mono"
    std::string value_name;  // empty for a flag
    std::string help;
    std::function<bool(Config&, const std::string& value)> apply;
    // An option that contradicts this one: the two are refused together.
    std::string excludes = {};
};

struct StepSpec {
    std::string verb;  // "run"
    std::string args;  // "LINE"
    std::string help;
    // At parse time; false refuses the step, with `why` set when it can
    // name the fault ("no key is named ...").
    std::function<bool(const std::string& args, std::string& why)> check;
    // Runs the step; false (with `error` set) stops tam-emu with status 1.
    std::function<bool(TestPC&, const std::string& args, std::string& error)> run;
};

std::vector<OptionSpec>& option_table();
std::vector<StepSpec>& step_table();

struct OptionRegistrar {
    explicit OptionRegistrar(OptionSpec s) { option_table().push_back(std::move(s)); }
};
struct StepRegistrar {
    explicit StepRegistrar(StepSpec s) { step_table().push_back(std::move(s)); }
};

// The host's local date and time now, as the machine's clock (false, with
// `clock` untouched, when the host's year is one DOS cannot keep).
bool host_clock(ClockOptions& clock);
// Give the files of `folder` the clock's start as their time (as UTC).
void date_files(const std::filesystem::path& folder, const ClockOptions& clock);

// Parse the arguments (without argv[0]). On failure `error` says why.
bool parse(const std::vector<std::string>& args, Config& config, std::string& error);
std::string usage();

}  // namespace emu::cli
