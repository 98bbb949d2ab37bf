/*
 * Turns tam-emu's arguments into a Config and builds the help text, both from two tables that
 * static registrar objects fill during static initialisation. parse looks an argument up in the
 * option table and calls that entry's apply, which changes the machine options, queues a step or
 * adds a report function. A step's check runs while arguments are parsed, so a bad step is refused
 * before its run function gets a TestPC. The reason for a refusal travels through Config::refusal,
 * which parse puts into its error message. The step functions report a machine fault by returning
 * false with the fault report as the error.
 */
#include "emu/cli/cli.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "emu/bios/video.h"
#include "emu/cp437.h"
#include "emu/key_names.h"
#include "emu/testpc.h"

namespace emu::cli {

// The table is a local static, made on the first call, so a registrar in another source file can
// add to it whichever file is initialised first. The order of entries from different files is
// therefore not fixed, and usage lists them as they come.
std::vector<OptionSpec>& option_table() {
    static std::vector<OptionSpec> t;
    return t;
}

// Made on first use for the same reason as the option table. The --step option takes the first
// entry whose verb matches, so a second registration of a verb would not be reached.
std::vector<StepSpec>& step_table() {
    static std::vector<StepSpec> t;
    return t;
}

namespace {

// strtol stops at the first character it cannot use, so the whole text is a number only if the end
// pointer reached the terminator: "12x" is refused. Leading blanks and a sign pass, and a number
// too large comes back as the limit of long, so callers must check the range themselves.
bool parse_int(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return end && *end == '\0';
}

// Splits at the first run of spaces: "  run  dir /w" gives "run" and "dir /w". Spaces inside and
// after the rest are kept, since they may be text to type. Blank text gives two empty strings.
std::pair<std::string, std::string> split_verb(const std::string& text) {
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos) return {"", ""};
    std::size_t e = text.find(' ', b);
    if (e == std::string::npos) return {text.substr(b), ""};
    std::size_t a = text.find_first_not_of(' ', e);
    return {text.substr(b, e - b), a == std::string::npos ? "" : text.substr(a)};
}

// --clock: "now", or YYYY-MM-DD with THH:MM or THH:MM:SS after it.
constexpr const char* kClockForm = "now, or YYYY-MM-DD[THH:MM[:SS]] such as 2026-12-31T23:59";

// The length test comes first, so s[at] and s[at + 1] are read only inside the string. The casts
// are needed because isdigit is undefined for negative char values. On failure `out` keeps its
// value.
bool two_digits(const std::string& s, std::size_t at, int& out) {
    if (at + 2 > s.size() || !std::isdigit(static_cast<unsigned char>(s[at])) ||
        !std::isdigit(static_cast<unsigned char>(s[at + 1])))
        return false;
    out = (s[at] - '0') * 10 + (s[at + 1] - '0');
    return true;
}

// Fills `ck` only once the whole value has been accepted, so a refused one leaves the clock
// settings alone. `why` may hold text even on success and means something only when the result is
// false.
bool parse_clock(const std::string& v, ClockOptions& ck, std::string& why) {
    if (v == "now") {
        if (host_clock(ck)) return true;
        why = "the host's year is not one of 1980 to 2099, which DOS keeps";
        return false;
    }
    // Set in advance as the reason for every malformed value; the later checks replace it when
    // they can be more exact.
    why = std::string("WHEN is ") + kClockForm;
    int century = 0, year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const std::size_t n = v.size();
    // The three lengths are a date, a date with THH:MM and a date with THH:MM:SS. Past this line
    // the fixed positions read below lie inside the string, as long as the time parts stay behind
    // their length tests.
    if (n != 10 && n != 16 && n != 19) return false;
    if (!two_digits(v, 0, century) || !two_digits(v, 2, year) || v[4] != '-' || !two_digits(v, 5, month) ||
        v[7] != '-' || !two_digits(v, 8, day))
        return false;
    if (n >= 16 && (v[10] != 'T' || !two_digits(v, 11, hour) || v[13] != ':' || !two_digits(v, 14, minute)))
        return false;
    if (n == 19 && (v[16] != ':' || !two_digits(v, 17, second))) return false;
    // The year was read as two pairs: 1994 is 19 and 94, so 94 + 19 * 100.
    year += century * 100;
    if (year < 1980 || year > 2099) {
        why = "the year must be one of 1980 to 2099, which DOS keeps";
        return false;
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // The month is tested before it indexes kDays; swapping the order would read outside the array
    // for month 0 or 13. For 2023-02-29 the limit is 28 and the date is refused, for 2024-02-29 it
    // is 28 + 1 and the date passes.
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) {
        why = "no such date (" + v.substr(0, 10) + ")";
        return false;
    }
    if (hour > 23 || minute > 59 || second > 59) {
        // A value with a date alone has a time of 0:00:00 and cannot get here, so the string has
        // at least 16 characters and substr(11) is in range.
        why = "no such time of day (" + v.substr(11) + ")";
        return false;
    }
    ck = ClockOptions{year, month, day, hour, minute, second, false};
    return true;
}

// The core's options and steps.
OptionRegistrar o_drive({"--drive-c", "DIR",
                         "host folder to use as drive C: (default: a fresh temporary folder holding "
                         "TAM-MIX.COM, TAM-SET.COM, TAM-VOL.COM and GFXDEMO.COM)",
                         [](Config& c, const std::string& v) {
                             // "--drive-c=" reaches this with an empty value, which parse itself
                             // lets through.
                             if (v.empty()) return false;
                             c.options.dos.drive_c = v;
                             return true;
                         }});
OptionRegistrar o_no_autoexec({"--no-autoexec", "", "start without running C:\\AUTOEXEC.BAT",
                               [](Config& c, const std::string&) {
                                   c.options.dos.run_autoexec = false;
                                   return true;
                               }});
OptionRegistrar o_dos({"--dos", "VERSION", "DOS version to emulate: " + dos_version_list(),
                       [](Config& c, const std::string& v) {
                           // "3.1" is 3.10 and "5" is 5.00, as DOS versions are written.
                           std::size_t dot = v.find('.');
                           std::string maj = v.substr(0, dot);
                           std::string min = dot == std::string::npos ? "0" : v.substr(dot + 1);
                           // Limits the length as well as the characters, so the std::stoi calls
                           // below cannot throw on empty or oversized text. "3." is refused
                           // because its minor part is empty.
                           auto digits = [](const std::string& s, std::size_t most) {
                               return !s.empty() && s.size() <= most &&
                                      s.find_first_not_of("0123456789") == std::string::npos;
                           };
                           if (!digits(maj, 1) || !digits(min, 2)) return false;
                           // A single minor digit counts tens: "3.1" gives 1 * 10 = 10, while
                           // "3.31" gives 31 and "3.05" gives 5. A version without a dot has the
                           // minor "0", which stays 0.
                           int minor = std::stoi(min) * (min.size() == 1 ? 10 : 1);
                           if (!dos_version_supported(std::stoi(maj), minor)) return false;
                           c.options.dos.major = std::stoi(maj);
                           c.options.dos.minor = minor;
                           return true;
                       }});
OptionRegistrar o_clock({"--clock", "WHEN",
                         std::string("the date and time the PC's clock starts at: ") + kClockForm +
                             "; now is the host's local time (the default on a terminal without steps), "
                             "else 1994-06-01T09:00, so that runs repeat exactly",
                         [](Config& c, const std::string& v) {
                             // The refusal string is passed as `why`, so parse_clock's reason goes
                             // straight into the error message.
                             if (!parse_clock(v, c.options.clock, c.refusal)) return false;
                             c.clock_given = true;
                             return true;
                         }});
OptionRegistrar o_mono({"--mono", "", "monochrome display adapter (mode 7, B000h)",
                        [](Config& c, const std::string&) {
                            c.options.video.mono = true;
                            return true;
                        }});
OptionRegistrar o_step({"--step", "STEP", "a step to run after boot (see below); repeatable",
                        [](Config& c, const std::string& v) {
                            auto [verb, rest] = split_verb(v);
                            std::string verbs;
                            for (const auto& s : step_table()) {
                                if (s.verb == verb) {
                                    // A step without a check function takes any text here. With
                                    // one, its reason lands in c.refusal, and the step is not
                                    // queued when it is refused.
                                    if (s.check && !s.check(rest, c.refusal)) return false;
                                    c.steps.emplace_back(verb, rest);
                                    return true;
                                }
                                // Collects the verbs passed over; the list is complete, and used,
                                // only when the loop ends without a match.
                                verbs += (verbs.empty() ? "" : ", ") + s.verb;
                            }
                            c.refusal = "no step is named \"" + verb + "\" (steps: " + verbs + ")";
                            return false;
                        }});
OptionRegistrar o_screen({"--screen", "", "print the final text screen (UTF-8), one line a row",
                          [](Config& c, const std::string&) {
                              // Adds a function to be called later rather than printing now,
                              // because the machine does not exist while options are parsed. It
                              // captures nothing and reads the screen as it stands when it is
                              // called.
                              c.reports.push_back([](TestPC& pc, std::ostream& out) {
                                  // One screen row a line, in 40-column modes as well.
                                  const int rows = pc.machine().video().shown_rows();
                                  const int columns = pc.machine().video().shown_columns();
                                  for (int r = 0; r < rows; ++r) {
                                      std::string line;
                                      for (int col = 0; col < columns; ++col)
                                          line += cp437_to_utf8(pc.cell(r, col).ch);
                                      out << line << "\n";
                                  }
                              });
                              return true;
                          }});
OptionRegistrar o_attrs({"--attrs", "", "print the final screen's attribute bytes as a hex grid",
                         [](Config& c, const std::string&) {
                             c.reports.push_back([](TestPC& pc, std::ostream& out) {
                                 const int rows = pc.machine().video().shown_rows();
                                 const int columns = pc.machine().video().shown_columns();
                                 for (int r = 0; r < rows; ++r) {
                                     // Room for two hex digits and the terminator; an attribute is
                                     // one byte, so it never needs more.
                                     char buf[4];
                                     std::string line;
                                     for (int col = 0; col < columns; ++col) {
                                         std::snprintf(buf, sizeof buf, "%02X", pc.cell(r, col).attr);
                                         if (col) line += ' ';
                                         line += buf;
                                     }
                                     out << line << "\n";
                                 }
                             });
                             return true;
                         }});
OptionRegistrar o_status({"--status", "", "print each program's exit status, one line each",
                          [](Config& c, const std::string&) {
                              c.reports.push_back([](TestPC& pc, std::ostream& out) {
                                  for (const auto& p : pc.programs()) {
                                      out << p.name << " ";
                                      // The order of the tests matters. A resident program skips
                                      // "running" and shows its exit status with " resident" after
                                      // it, as in "NAME 0 resident". A negative status means there
                                      // was none to record, so it must be caught before the number
                                      // is printed.
                                      if (p.running && !p.resident)
                                          out << "running";
                                      else if (p.exit_status < 0)
                                          out << "ended by a restart";
                                      else
                                          out << p.exit_status;
                                      if (p.resident) out << " resident";
                                      if (p.ended_by_restart && p.exit_status >= 0)
                                          out << " resident until a restart";
                                      out << "\n";
                                  }
                              });
                              return true;
                          }});

// The characters of `text` no key makes ("é", tabs...), each once; empty
// when every one can be typed.
std::string untypeable(const std::string& text) {
    // Walks the text one character at a time, not one byte, so that the error message quotes whole
    // characters.
    std::string bad;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        std::size_t n = 1;  // a UTF-8 sequence counts as one character
        // Bytes of the form 10xxxxxx continue a UTF-8 sequence. "é" is C3 A9, so n becomes 2; the
        // bound on i + n stops a sequence cut off at the end of the text.
        if (ch >= 0x80)
            while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        std::string one = text.substr(i, n);
        // A sequence of several bytes is refused without asking for a key, since combo_for_char
        // gets a single char. The find keeps a repeated character from being listed twice.
        if ((n > 1 || !combo_for_char(text[i])) && bad.find(one) == std::string::npos) bad += one;
        // The loop's own ++i makes up the last byte of the step.
        i += n - 1;
    }
    return bad;
}

// Tests the whole text before the caller sends any key, so a line is not left half typed at the
// prompt.
bool typeable(const std::string& text, std::string& err) {
    std::string bad = untypeable(text);
    if (bad.empty()) return true;
    err = "no key types \"" + bad + "\" (nothing was typed)";
    return false;
}

StepRegistrar s_run({"run", "LINE", "type LINE and Enter at the prompt, wait for the prompt to come back",
                     nullptr, [](TestPC& pc, const std::string& a, std::string& err) {
                         if (!typeable(a, err)) return false;
                         if (pc.run(a)) return true;
                         // pc.run can fail in two ways, and the fault state tells them apart: a
                         // faulted machine has its own report, otherwise the wait for the prompt
                         // ran out.
                         err = pc.machine().faulted()
                                   ? pc.fault_report()
                                   : "the prompt did not come back within 20 s of virtual time after \"" + a +
                                         "\"";
                         return false;
                     }});
StepRegistrar s_keys({"keys", "NAMES", "press and release each named key (Esc, Alt+1, F1, Up...) 50 ms apart",
                      [](const std::string& a, std::string& why) {
                          std::istringstream in(a);
                          std::string k;
                          int n = 0;
                          while (in >> k) {
                              // combo_error gives empty text for a key it accepts, so `why` is
                              // still empty after a good list. Checking all names at parse time
                              // means a misspelt last key is found before the first is pressed.
                              why = combo_error(k);
                              if (!why.empty()) {
                                  why += "; tam-emu --help lists the key names";
                                  return false;
                              }
                              ++n;
                          }
                          // Blank text never enters the loop and would otherwise pass as a list
                          // without faults.
                          if (n == 0) why = "no key named (e.g. keys Alt+1 Enter)";
                          return n > 0;
                      },
                      [](TestPC& pc, const std::string& a, std::string& err) {
                          pc.keys(a, 50);
                          if (!pc.machine().faulted()) return true;
                          err = pc.fault_report();
                          return false;
                      }});
StepRegistrar s_type({"type", "TEXT", "type TEXT", nullptr,
                      [](TestPC& pc, const std::string& a, std::string& err) {
                          if (!typeable(a, err)) return false;
                          pc.type(a);
                          // Typing gives no result to test here, so the machine's fault state
                          // decides whether the step succeeded.
                          if (!pc.machine().faulted()) return true;
                          err = pc.fault_report();
                          return false;
                      }});
StepRegistrar s_wait({"wait", "MS", "let MS virtual milliseconds pass",
                      [](const std::string& a, std::string&) {
                          long v;
                          // The upper limit is one hour. It also refuses the clamped value that
                          // strtol gives for a number too large.
                          return parse_int(a, v) && v >= 0 && v <= 3600000;
                      },
                      [](TestPC& pc, const std::string& a, std::string& err) {
                          // atoi is enough because the check has already accepted this text as a
                          // number from 0 to 3600000, which fits an int.
                          if (pc.wait_ms(std::atoi(a.c_str()))) return true;
                          err = pc.fault_report();
                          return false;
                      }});

}  // namespace

// Writes `clock` in a single assignment after the year has been tested. The last field is true
// here and false for a date written out in --clock, which is how the two kinds of start are told
// apart.
bool host_clock(ClockOptions& clock) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (!localtime_r(&now, &tm)) return false;
    // std::tm counts years from 1900 and months from 0, hence the additions here and below;
    // date_files undoes both.
    const int year = tm.tm_year + 1900;
    if (year < 1980 || year > 2099) return false;
    // A leap second shows as the second before it.
    clock =
        ClockOptions{year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), true};
    return true;
}

void date_files(const std::filesystem::path& folder, const ClockOptions& clock) {
    namespace fs = std::filesystem;
    std::tm tm{};
    tm.tm_year = clock.year - 1900;
    tm.tm_mon = clock.month - 1;
    tm.tm_mday = clock.day;
    tm.tm_hour = clock.hour;
    tm.tm_min = clock.minute;
    tm.tm_sec = clock.second;
    // timegm reads the fields as UTC, so the files get the same time whatever the host's time
    // zone. last_write_time takes a file_clock time, whose epoch may differ from the system
    // clock's, so the value has to be converted.
    const auto when = std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(timegm(&tm)));
    std::error_code ec;
    // The error code keeps a failure to open the folder from throwing: the loop is then empty. A
    // file whose time cannot be set is passed over. Subfolders are not entered.
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec)) fs::last_write_time(e.path(), when, ec);
}

// Applies options from left to right and stops at the first error, so on failure `config` keeps
// what the earlier arguments set. A repeated option is applied again.
bool parse(const std::vector<std::string>& args, Config& config, std::string& error) {
    std::vector<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string name = a, value;
        bool inline_value = false;
        // Splits only arguments that start with "--", at the first '='; a value may hold more of
        // them. "--clock=now" becomes "--clock" and "now".
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inline_value = true;
        }
        const OptionSpec* spec = nullptr;
        for (const auto& o : option_table())
            if (o.name == name) spec = &o;
        if (!spec) {
            error = "unknown argument \"" + a + "\"";
            return false;
        }
        // Looks back only at the options already given, so a pair must name each other in
        // `excludes` to be refused in either order.
        if (!spec->excludes.empty() && std::find(given.begin(), given.end(), spec->excludes) != given.end()) {
            error = spec->excludes + " and " + name + " contradict each other: give one of them";
            return false;
        }
        given.push_back(name);
        if (!spec->value_name.empty() && !inline_value) {
            if (i + 1 >= args.size()) {
                error = name + " needs " + spec->value_name;
                return false;
            }
            // Takes the next argument whatever it looks like, even one starting with "--", and
            // moves i past it.
            value = args[++i];
        } else if (spec->value_name.empty() && inline_value) {
            error = name + " takes no value";
            return false;
        }
        // parse_clock leaves its text here even after accepting a date; without this line a later
        // option's error could show that old reason.
        config.refusal.clear();
        if (!spec->apply(config, value)) {
            error = "bad value for " + name + ": \"" + value + "\"" +
                    (config.refusal.empty() ? " (" + spec->value_name + ": " + spec->help + ")"
                                            : ": " + config.refusal);
            return false;
        }
    }
    return true;
}

// Built from the same tables parse uses, so a newly registered option or step appears without a
// change here.
std::string usage() {
    std::string u = "usage: tam-emu [options]\n\nOptions:\n";
    for (const auto& o : option_table()) {
        std::string left = "  " + o.name + (o.value_name.empty() ? "" : " " + o.value_name);
        // Help starts in column 24. "  --drive-c DIR" has 15 characters and is padded with 9
        // spaces; a left part of 24 or more gets its own line, with the help indented below it.
        if (left.size() < 24)
            left.resize(24, ' ');
        else
            left += "\n" + std::string(24, ' ');
        u += left + o.help + "\n";
    }
    u += "\nSteps (--step \"VERB ARGS\"), run in order after boot:\n";
    for (const auto& s : step_table()) {
        std::string left = "  " + s.verb + " " + s.args;
        if (left.size() < 24)
            left.resize(24, ' ');
        else
            left += "\n" + std::string(24, ' ');
        u += left + s.help + "\n";
    }
    u +=
        "\nWithout steps and reports, on a terminal, the PC runs in the terminal (80 x 27 shows all of it).\n"
        "There Ctrl-] opens a prompt below the screen: a key name and Enter press that key on the PC\n"
        "(Ctrl+3, Ctrl+Alt+1: what the terminal cannot send); Ctrl-] again quits.\n";
    u += "\nKey names (the keys step and the terminal's Ctrl-] prompt):\n";
    // Read line by line so that every line of the key help gets the indent.
    std::istringstream names(key_name_help());
    for (std::string line; std::getline(names, line);) u += "  " + line + "\n";
    return u;
}

}  // namespace emu::cli
