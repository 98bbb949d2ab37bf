// Shared steps of the resident core's system tests: a PC at the DOS prompt
// with TAM-MIX and its helper programs on drive C:, commands whose output is
// taken from the console, the resident copy's state words, the pop-up opened
// and closed with the keyboard, the interrupt vectors and the memory chain.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "emu/dos/dos.h"
#include "emu/dos/mcb.h"
#include "emu/elf_symbols.h"
#include "emu/testpc.h"

namespace mixres {

constexpr const char* kMix = "TAM-MIX";
constexpr const char* kProbe = "MIXPROBE";

// Lines as the program writes them, each with its CR LF.
inline std::string lines(std::initializer_list<std::string> ls) {
    std::string s;
    for (const auto& l : ls) s += l + "\r\n";
    return s;
}

inline std::string banner_block() {
    return lines({" ", "TAMBREL PRO Mixer Control   Version 1.00  ",
                  "Resident mixer control for the TAMBREL PRO stereo sound card.",
                  "It stays in memory and opens over any program on its hot key."});
}
inline std::string default_notice() {
    return banner_block() + lines({"Press ALT-1 to activate TAM-MIX ", " "});
}
inline std::string key_notice(const std::string& blanked) {
    return banner_block() + lines({"Press " + blanked + "  to activate TAM-MIX "});
}
inline std::string already_installed() {
    return banner_block() +
           lines({" ", "TAM-MIX already installed. Please un-install it first, ",
                  "then re-install with the new option.", "Use   TAM-MIX /u   command to un-install.", " "});
}
inline std::string usage() {
    return banner_block() + lines({" ", "ERROR : Invalid TAM-MIX parameters ", " ",
                                   "Usage:  TAM-MIX [/U] [/K_shiftselect_keyselect] ", " ",
                                   "                /U will un-install TAM-MIX ", " ",
                                   "                /K will specify the new hot-key",
                                   "                 _shiftselect is one of the following keywords:",
                                   "                      CTRL", "                      ALT",
                                   "                      SHIFTL", "                      SHIFTR",
                                   "                 _keyselect is a character between 1 - 9 ", " "});
}
// What the entry code prints when the memory block cannot hold the file and
// its start-up, whatever the command line.
inline std::string no_memory_to_run() { return lines({"ERROR : Not enough memory to run TAM-MIX.", " "}); }
// What a start that is about to install prints when the block cannot hold
// the resident part with its pop-up stack.
inline std::string no_memory() {
    return lines(
        {"ERROR : Not enough memory for the TAM-MIX pop-up stack.", "TAM-MIX was not installed.", " "});
}
inline std::string uninstall_header() { return banner_block() + lines({" "}); }
inline std::string uninstalled() { return uninstall_header() + lines({"TAM-MIX un-installed"}); }
inline std::string not_installed() { return uninstall_header() + lines({"TAM-MIX was not installed"}); }
inline std::string not_last() {
    return uninstall_header() + lines({"ERROR: TAM-MIX is not the last TSR.",
                                       "Please un-install first all the TSRs loaded after TAM-MIX."});
}

struct Vectors {
    emu::FarPtr v08, v09, v13, v28, v2f;
    bool operator==(const Vectors&) const = default;
};

class MixPC {
  public:
    explicit MixPC(emu::MachineOptions options = {}) : pc_(options) {
        for (const char* p : {"TAM-MIX.COM", "MIXPROBE.COM", "MIXHOOK.COM", "KEYLAG.COM"})
            pc_.copy_program(p);
        booted_ = pc_.boot();
    }

    emu::TestPC& pc() { return pc_; }
    const emu::TestPC& pc() const { return pc_; }
    emu::Machine& machine() { return pc_.machine(); }
    bool booted() const { return booted_; }

    // Types the command at the prompt and returns what it wrote to the
    // console, the echoed command line and the next prompt left out.
    std::string run(const std::string& line) {
        std::size_t mark = pc_.transcript().size();
        EXPECT_TRUE(pc_.run(line)) << line << "\n" << pc_.fault_report();
        return output_after(mark, line);
    }

    // Types the command and comes back as soon as `ready` (a variable of
    // the program started) is non-zero, the program still running.
    bool start(const std::string& line, const char* program, const char* ready) {
        started_line_ = line;
        started_mark_ = pc_.transcript().size();
        started_prompts_ = pc_.prompts();
        pc_.type(line);
        pc_.press("Enter", 0);
        return pc_.run_until([&] { return pc_.program_segment(program) && var(program, ready) != 0; }, 5000);
    }
    // Ends the program start() began by setting its variable `release`, and
    // returns its output once the prompt is back.
    std::string release(const char* program, const char* release) {
        set(program, release, 1);
        EXPECT_TRUE(pc_.run_until([&] { return pc_.at_prompt_since(started_prompts_); }, 3000))
            << pc_.fault_report();
        return output_after(started_mark_, started_line_);
    }
    // Output since `mark`, as run() gives it.
    std::string output_after(std::size_t mark, const std::string& line) const {
        std::string out = pc_.transcript().substr(mark);
        std::size_t echo = out.find(line);
        if (echo != std::string::npos) {
            std::size_t eol = out.find("\r\n", echo);
            out = eol == std::string::npos ? std::string() : out.substr(eol + 2);
        }
        // The prompt stands alone after the interpreter's own line break.
        std::size_t last = out.rfind("\r\n");
        out.erase(last == std::string::npos ? 0 : last);
        return out;
    }
    std::size_t transcript_size() const { return pc_.transcript().size(); }
    int status(const char* program = kMix) const { return pc_.exit_status(program); }

    // ---- the resident copy's variables -------------------------------------
    std::uint16_t var(const char* program, const char* name) const {
        return pc_.variable<std::uint16_t>(program, name);
    }
    std::uint16_t mix(const char* name) const { return var(kMix, name); }
    std::uint8_t mix8(const char* name) const { return pc_.variable<std::uint8_t>(kMix, name); }
    emu::FarPtr mix_ptr(const char* name) const { return pc_.variable<emu::FarPtr>(kMix, name); }
    void set(const char* program, const char* name, std::uint16_t value) {
        auto at = pc_.symbol(program, name);
        ASSERT_TRUE(at.has_value()) << program << " " << name;
        machine().wr16(at->seg, at->off, value);
    }
    bool in_popup() const { return mix("in_popup") != 0; }
    bool mix_is_resident() const {
        for (const auto& p : pc_.programs())
            if (p.resident && p.name == "TAM-MIX.COM") return true;
        return false;
    }

    // ---- keyboard and the pop-up -------------------------------------------
    bool wait_open(int limit_ms = 2000) {
        return pc_.run_until([&] { return in_popup(); }, limit_ms);
    }
    // Closes the window the way its user does: Esc, and Enter on Exit when
    // Esc alone did not close it.
    bool close_popup() {
        pc_.press("Esc", 100);
        if (in_popup()) pc_.press("Enter", 100);
        return pc_.run_until([&] { return !in_popup(); }, 2000);
    }

    // ---- vectors and memory --------------------------------------------------
    Vectors vectors() const {
        return Vectors{pc_.vector(0x08), pc_.vector(0x09), pc_.vector(0x13), pc_.vector(0x28),
                       pc_.vector(0x2F)};
    }
    // The largest block a program could get now (DOS function 48h).
    std::uint16_t largest_free() { return emu::dos::find_dos(machine())->memory().largest_free(); }
    // The memory control blocks, as DOS keeps them.
    std::vector<emu::dos::McbInfo> memory() { return emu::dos::find_dos(machine())->memory().walk(); }

  private:
    emu::TestPC pc_;
    bool booted_ = false;
    std::string started_line_;
    std::size_t started_mark_ = 0;
    std::uint64_t started_prompts_ = 0;
};

// A value the linker script of a program (build/dos/NAME.elf) defines; 0
// when the file cannot be read or lacks it.
inline std::uint32_t linker_value(const std::string& program, const char* name) {
    auto elf = emu::ElfSymbols::load(emu::TestPC::dos_build_dir() / (program + ".elf"));
    return elf ? elf->value(name).value_or(0) : 0;
}

// The smallest block, in paragraphs, in which the entry code of a program
// lets it start: everything up to _mem_end and the stack reserve
// (_mem_paragraphs). For TAM-MIX that is what its checks and /U need.
inline std::uint32_t memory_paragraphs(const std::string& program) {
    return linker_value(program, "_mem_paragraphs");
}

// The smallest block in which TAM-MIX installs: the resident part with its
// pop-up stack, and the stack reserve (_install_paragraphs).
inline std::uint32_t install_paragraphs() { return linker_value(kMix, "_install_paragraphs"); }

// The paragraphs of the PSP and the program's file: the block in which DOS
// loads it without room for anything else.
inline std::uint32_t image_paragraphs(const std::string& program) {
    std::error_code error;
    const auto size = std::filesystem::file_size(emu::TestPC::dos_build_dir() / (program + ".COM"), error);
    return error ? 0 : std::uint32_t((0x100 + size + 15) / 16);
}

// Free paragraphs in the memory chain, counting the headers between free
// neighbours (DOS joins them when it next allocates), and the paragraphs a
// PSP owns.
inline std::uint32_t free_paragraphs(const std::vector<emu::dos::McbInfo>& chain) {
    std::uint32_t n = 0;
    bool after_free = false;
    for (const auto& b : chain) {
        bool is_free = b.owner == emu::dos::kOwnerFree;
        if (is_free) n += b.size + (after_free ? 1 : 0);
        after_free = is_free;
    }
    return n;
}
inline std::uint32_t owned_paragraphs(const std::vector<emu::dos::McbInfo>& chain, std::uint16_t psp) {
    std::uint32_t n = 0;
    for (const auto& b : chain)
        if (b.owner == psp) n += b.size;
    return n;
}

}  // namespace mixres
