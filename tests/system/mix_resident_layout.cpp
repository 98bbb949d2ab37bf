// Where the linker put TAM-MIX's routines. What only the start-up and the /U
// command run lies in the part given back on going resident, from
// _transient_start on; everything the hooks and the pop-up run lies below
// it. The split is made by section names (the start-up library's, crt0.S's,
// RT_TRANSIENT), so a build change that loses one shows here, not as a
// resident copy that calls into memory DOS has handed out again.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "emu/elf_symbols.h"
#include "emu/testpc.h"

namespace {

// "(anonymous namespace)::print_usage()" -> "print_usage"; C names as they are.
std::string routine_name(const std::string& symbol) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> d(
        abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && d ? d.get() : symbol;
    const std::string anonymous = "(anonymous namespace)::";
    if (name.rfind(anonymous, 0) == 0) name = name.substr(anonymous.size());
    return name.substr(0, name.find('('));
}

struct Layout {
    std::map<std::string, std::uint32_t> at;  // routine name -> address
    std::uint32_t transient_start = 0, transient_end = 0;
};

Layout tam_mix_layout() {
    Layout l;
    auto elf = emu::ElfSymbols::load(emu::TestPC::dos_build_dir() / "TAM-MIX.elf");
    if (!elf) return l;
    for (const std::string& symbol : elf->names()) l.at.emplace(routine_name(symbol), *elf->value(symbol));
    l.transient_start = elf->value("_transient_start").value_or(0);
    l.transient_end = l.transient_start + elf->value("_transient_size").value_or(0);
    return l;
}

}  // namespace

TEST(ResidentLayout, StartUpRoutinesLieInThePartGivenBackAndResidentOnesBelowIt) {
    Layout l = tam_mix_layout();
    ASSERT_NE(0u, l.transient_start) << "TAM-MIX.elf or its _transient_start missing";
    ASSERT_LT(l.transient_start, l.transient_end);

    // The formatter is not among them: nothing in TAM-MIX uses it, and the
    // link leaves it out.
    const char* start_up[] = {
        "rt_check_cpu",
        "rt_start_c",
        "dos_main",
        "match_hot_key_option",
        "read_offset_number",
        "split_args",
        "heap_setup",
        "rt_alloc",
        "print_banner_block",
        "print_usage",
        "BANNER",
        "NOTICE_1",
        "uninstall_command",
        "request_uninstall",
        "rt_int2f_resumable",
        "find_dos_flags",
        "rt_no_memory_text",
    };
    for (const char* name : start_up) {
        auto it = l.at.find(name);
        ASSERT_NE(l.at.end(), it) << name << " not in TAM-MIX.elf";
        EXPECT_GE(it->second, l.transient_start) << name << " is kept resident";
        EXPECT_LT(it->second, l.transient_end) << name << " lies past the start-up part";
    }

    const char* resident[] = {
        "_start",
        "timer_hook",
        "kbd_hook",
        "disk_hook",
        "idle_hook",
        "mux_hook",
        "timer_body",
        "kbd_body",
        "idle_body",
        "mux_body",
        "popup",
        "main_window",
        "function_line",
        "select_card_ports",
        "mixer_read",
        "mixer_write",
        "volume_panel",
        "run_option_panel",
        "card_reset_dialog",
        "save_rect",
        "intcall",
        "rt_regswap",
        "rt_call_far_int",
        "rt_int_common",
        "regs_init",
        "uninstall_resident",
        "memset",
        "hot_key",
        "in_popup",
        "popup_stack_top",
    };
    for (const char* name : resident) {
        auto it = l.at.find(name);
        ASSERT_NE(l.at.end(), it) << name << " not in TAM-MIX.elf";
        EXPECT_GE(it->second, 0x100u) << name;
        EXPECT_LT(it->second, l.transient_start) << name << " lies in the part given back";
    }
}
