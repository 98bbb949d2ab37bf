// The test API: a PC a test uses the way a person would.
//
//   emu::TestPC pc;                       // default options, drive C: a temp folder
//   pc.copy_program("TAM-MIX.COM");       // from the build's dos folder
//   ASSERT_TRUE(pc.boot());               // until the first prompt
//   ASSERT_TRUE(pc.run("TAM-MIX"));       // type the line, wait for the prompt
//   pc.press("Alt+1");
//   pc.wait_ms(200);
//   EXPECT_EQ(pc.row_text(0).substr(0, 10), "...");
//   EXPECT_EQ(pc.variable<std::uint16_t>("TAM-MIX", "in_popup"), 1);
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "emu/bios/video.h"
#include "emu/dos/dos.h"
#include "emu/elf_symbols.h"
#include "emu/machine.h"
#include "emu/video/framebuffer.h"

namespace emu {

namespace shell {
class Shell;
}

class TestPC {
  public:
    // Without options.dos.drive_c a fresh temporary folder is made (and
    // removed again by the destructor).
    explicit TestPC(MachineOptions options = {});
    ~TestPC();

    Machine& machine() { return *machine_; }
    const MachineOptions& options() const { return options_; }

    // ---- drive C: ----------------------------------------------------------
    std::filesystem::path drive_c() const { return drive_c_; }
    // Copy a built DOS program (build/dos/NAME) onto drive C:.
    void copy_program(const std::string& file_name);
    void write_file(const std::string& dos_name, const std::string& content);
    std::optional<std::string> read_file(const std::string& dos_name) const;
    // The folder the DOS programs and their .elf files are built into.
    static std::filesystem::path dos_build_dir();

    // ---- running -----------------------------------------------------------
    // Power on and run until the command interpreter shows its first prompt
    // (or `limit_ms` of virtual time passed).
    // A start-up file (AUTOEXEC.BAT) runs to its end however long it is:
    // the limit holds from each of its lines to the next (up to
    // kBootMost in all).
    bool boot(int limit_ms = 5000);
    static constexpr Time kBootMost = 120 * kSecond;
    // Why the last boot did not reach the prompt, in words: the start-up
    // file's line it was on, else empty.
    std::string boot_report() const;
    // Type `line` and Enter at the prompt, then run until the prompt is back.
    bool run(const std::string& line, int limit_ms = 20000);
    // Let virtual time pass.
    bool wait_ms(int ms);
    // Run until `done` is true; false when `limit_ms` passed first or a
    // fault stopped the machine.
    bool run_until(const std::function<bool()>& done, int limit_ms = 5000);
    // Wait until `text` stands on row `row` (anywhere on the screen for -1).
    bool wait_for_text(const std::string& text, int row = -1, int limit_ms = 5000);
    // How often the command interpreter has shown its prompt to wait for a
    // line; at_prompt_since(n) is true once it did after the count n.
    std::uint64_t prompts() const;
    bool at_prompt_since(std::uint64_t prompts) const;
    std::string fault_report() const;

    // ---- keyboard ----------------------------------------------------------
    // Press and release a key or combination ("Alt+1", "Esc", "F1"), then
    // let `after_ms` pass so the guest takes it in.
    void press(const std::string& combo, int after_ms = 50);
    // Several, separated by blanks ("Down Down Enter"), `gap_ms` apart.
    void keys(const std::string& names, int gap_ms = 50);
    // Type text: each character by the key (and Shift) that makes it.
    void type(const std::string& text, int gap_ms = 20);
    // Separate make and break of one key ("Alt", "1").
    void key_down(const std::string& name);
    void key_up(const std::string& name);
    // Raw scan code bytes.
    void send_scan_codes(const std::vector<std::uint8_t>& bytes);

    // ---- screen ------------------------------------------------------------
    Cell cell(int row, int col) const;
    std::string row_text(int row) const;       // 80 characters, as bytes
    std::string screen_text() const;           // 25 rows joined with '\n'
    std::pair<int, int> cursor() const;        // row, column
    std::pair<int, int> cursor_shape() const;  // start, end scan line
    std::uint8_t video_mode() const;

    // ---- mouse, sound card, graphics ------------------------------------------
    // Positions are the mouse driver's units, 8 per text column and row.
    // Buttons are "left" and "right" ("none" does nothing). Each call lets
    // `after_ms` pass so the guest sees it.
    void mouse_move(int x, int y, int after_ms = 50);
    void click(const std::string& button = "left", int times = 1, int after_ms = 50);
    void mouse_down(const std::string& button, int after_ms = 50);
    void mouse_up(const std::string& button, int after_ms = 50);
    // The card's mixer register (FFh without a card).
    std::uint8_t mixer(std::uint8_t reg) const;
    // Every pixel of a graphics screen (empty in the text modes).
    Picture picture() const;
    // The text on a row in any mode; in the graphics modes read from the
    // pixels, against `base` (the picture before the text was drawn) when
    // given.
    std::string screen_row(int row, const Picture* base = nullptr) const;
    // What the screen shows, as a PNG.
    bool screenshot(const std::string& path, std::string* error = nullptr) const;

    // ---- memory, programs, DOS ---------------------------------------------
    std::uint8_t byte(std::uint16_t seg, std::uint16_t off) const { return machine_->rd8(seg, off); }
    std::uint16_t word(std::uint16_t seg, std::uint16_t off) const { return machine_->rd16(seg, off); }
    FarPtr vector(std::uint8_t n) const { return machine_->vector(n); }
    // What was written to the console since power-on, as bytes (the last
    // MiB of it; see DosOptions::transcript_bytes).
    const std::string& transcript() const { return dos_->transcript(); }
    // Every program DOS loaded, oldest first.
    const std::vector<dos::ProgramRecord>& programs() const { return dos_->programs(); }
    // Exit status of the last finished run of `program` ("TAM-MIX" or
    // "TAM-MIX.COM"), -1 when none finished.
    int exit_status(const std::string& program) const;
    // The PSP segment of the resident copy of the program (else the newest
    // running one).
    std::optional<std::uint16_t> program_segment(const std::string& program) const;
    // DOS's chain of memory control blocks, first to last (empty when no
    // intact chain is found in conventional memory).
    struct MemoryBlock {
        std::uint16_t mcb;    // segment of the header
        char kind;            // 'M' or 'Z'
        std::uint16_t owner;  // PSP segment; 0 free, 8 DOS
        std::uint16_t size;   // paragraphs after the header
        std::string name;     // header bytes 8-15 (DOS 4 and later)
    };
    std::vector<MemoryBlock> memory_chain() const;
    // Address of a program's symbol by its ELF file (build/dos/NAME.elf);
    // empty when the program is not in memory or has no such symbol.
    std::optional<FarPtr> symbol(const std::string& program, const std::string& name) const;
    // The same where the symbol must be there: throws `TestPC::Misread`
    // (see variable) when it is not.
    FarPtr address(const std::string& program, const std::string& name) const {
        return variable_address(program, name, 0);
    }
    // A variable of a program in memory, by its ELF symbol. Throws
    // `TestPC::Misread` (so the test fails, saying why) when the program is
    // not in memory, has no symbol of that name, or the symbol's size is not
    // sizeof(T): a renamed or resized variable must not read as zero.
    template <class T>
    T variable(const std::string& program, const std::string& name) const {
        static_assert(std::is_trivially_copyable_v<T>);
        T v;
        machine_->read_linear(variable_address(program, name, sizeof v).linear(), &v, sizeof v);
        return v;
    }
    struct Misread : std::logic_error {
        using std::logic_error::logic_error;
    };

  private:
    // `size` 0: any size.
    FarPtr variable_address(const std::string& program, const std::string& name, std::size_t size) const;
    const ElfSymbols* symbols_of(const std::string& program) const;
    MachineOptions options_;
    std::filesystem::path drive_c_;
    bool own_drive_c_ = false;
    std::unique_ptr<Machine> machine_;
    dos::Dos* dos_ = nullptr;
    shell::Shell* shell_ = nullptr;
    mutable std::vector<std::pair<std::string, std::unique_ptr<ElfSymbols>>> elf_cache_;
};

// "TAM-MIX", "tam-mix.com" -> "TAM-MIX.COM"
std::string program_file_name(const std::string& program);

}  // namespace emu
