// The command interpreter: the first program, whose PSP is its own parent
// and whose environment block is the master environment. Its logic is host
// code, but everything a guest program can see of it is guest state: the
// PSP and memory blocks, the environment that SET changes, the INT 2Eh,
// 22h, 23h and 24h vectors, and its work done through INT 21h like any
// program's, from buffers in its own block: the prompt waits in DOS's
// buffered input, batch files are opened and read by handle, PATH and DIR
// are directory searches, programs are started with the load-and-run
// function. Only what DOS 2.0 already offers is used.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "emu/dos/dos.h"
#include "emu/machine.h"

namespace emu::shell {

// The shell's own block, after its PSP.
namespace layout {
// The resident part, copied from the ROM's shell_resident (emu/rom.S).
constexpr std::uint16_t kLoop = 0x0100;   // PUSHF; CALL FAR next command; JMP loop
constexpr std::uint16_t kInt2E = 0x0108;  // JMP FAR to the INT 2Eh entry
constexpr std::uint16_t kInt23 = 0x0110;  // JMP FAR to the Ctrl-C handler
constexpr std::uint16_t kInt24 = 0x0118;  // JMP FAR to the critical-error handler
constexpr std::uint16_t kResidentSize = kInt24 + 5 - kLoop;
constexpr std::uint16_t kLineBuffer = 0x0120;  // buffered input: max, count, 128 bytes
constexpr std::uint16_t kExecBlock = 0x01B0;
constexpr std::uint16_t kTail = 0x01C0;
constexpr std::uint16_t kFcb1 = 0x0240;
constexpr std::uint16_t kFcb2 = 0x0260;
constexpr std::uint16_t kPath = 0x0280;    // the path a DOS call is given
constexpr std::uint16_t kBuffer = 0x0300;  // text in and out, a batch file's piece; 1 KiB
constexpr std::uint16_t kBufferSize = 0x0400;
constexpr std::uint16_t kDta = 0x0700;  // DIR's and the PATH search's directory search
constexpr std::uint16_t kStackTop = 0x0A00;
constexpr std::uint16_t kParagraphs = kStackTop / 16;
}  // namespace layout

class Shell : public Component {
  public:
    Shell(Machine& m, dos::Dos& dos);
    void reset() override;

    std::uint16_t psp() const { return psp_; }
    std::uint16_t environment() const { return env_; }
    // The master environment's variables, "NAME=value" each.
    std::vector<std::string> variables() const;
    int errorlevel() const { return errorlevel_; }
    // How often the prompt was shown to wait for a line (kept across
    // reboots): the test API waits for it to move.
    std::uint64_t prompts() const { return prompts_; }
    // Lines read from batch files since power-on: a start-up file that
    // reads on is not stuck, however long it is.
    std::uint64_t batch_lines() const { return batch_lines_; }
    // The running batch file, the number of the line last read from it (1
    // for the first) and that line; an empty path when none runs.
    struct BatchPlace {
        std::string dos_path;
        std::uint64_t line = 0;
        std::string text;
    };
    BatchPlace batch_place() const;

  private:
    // A running batch file is read a line at a time from where the last
    // line ended, as DOS reads it: only one line is ever held, and the file
    // may change while it runs.
    struct Batch {
        std::uint64_t id = 0;  // which start of a batch file this is
        std::string dos_path;
        std::uint64_t offset = 0;
        std::vector<std::string> params;  // %0 .. %9
        std::uint64_t line = 0;           // lines read so far
        std::string text;                 // the last of them
    };
    // Missing: the file cannot be opened; Failed: a device error the user
    // did not retry (the critical-error prompt said so already).
    enum class BatchLine { Line, End, Missing, Failed };
    struct BatchRead {
        BatchLine got = BatchLine::End;
        std::uint64_t taken = 0;  // bytes of the file the line took, its end included
        std::string line;
    };
    // The line at `offset` of the file: opened, read by handle and closed
    // again, as DOS's command interpreter does for every line.
    BatchRead read_batch_line(dos::DosCall& c, const std::string& dos_path, std::uint64_t offset);

    // One turn of the command loop: the next line of the running batch
    // file, or the prompt and a line read at it, carried out.
    void next_command(dos::DosCall& c);
    void execute(dos::DosCall& c, const std::string& line);
    void run_command(dos::DosCall& c, const std::string& line);
    // "> FILE" or ">> FILE": the command's standard output goes to the file
    // (made anew, or added to), as DOS's command interpreter does it. Returns
    // the handle that keeps the old standard output, -1 when the file
    // cannot be opened.
    int redirect_output(dos::DosCall& c, const std::string& file, bool append);
    void restore_output(dos::DosCall& c, int saved);
    void run_external(dos::DosCall& c, const std::string& name, const std::string& tail);
    void start_batch(const std::string& dos_path, const std::string& tail);
    // The program or batch file a command names, searched for as DOS's
    // command interpreter does: the current directory, then PATH's, each
    // for .COM, .EXE and .BAT. Its full path ("C:\SUB\X.BAT"), empty when
    // there is none.
    std::string find_program(dos::DosCall& c, const std::string& name);
    // "Terminate batch job (Y/N)?": true for Y.
    bool ask_terminate_batch(dos::DosCall& c);

    // Internal commands (shell_commands.cpp).
    void cmd_echo(dos::DosCall& c, const std::string& args);
    void cmd_set(dos::DosCall& c, const std::string& args);
    void cmd_type(dos::DosCall& c, const std::string& args);
    void cmd_dir(dos::DosCall& c, const std::string& args);
    void cmd_cd(dos::DosCall& c, const std::string& args);
    void cmd_cls(dos::DosCall& c);
    void cmd_ver(dos::DosCall& c);
    void cmd_mem(dos::DosCall& c);

    // Through INT 21h, as a program does it.
    Regs dos_call(dos::DosCall& c, Regs r);
    // A call with a path: the path at DS:DX (the shell's path buffer).
    Regs path_call(dos::DosCall& c, std::uint16_t ax, const std::string& path, std::uint16_t cx = 0);
    Regs handle_call(dos::DosCall& c, std::uint16_t ax, std::uint16_t bx, std::uint16_t cx = 0,
                     std::uint16_t dx = 0);
    // The disk transfer area moved to the shell's own for a directory
    // search, and back to where it was.
    FarPtr use_own_dta(dos::DosCall& c);
    void restore_dta(dos::DosCall& c, FarPtr old);
    // The directory a path's directory part names ("..\SUB\", "C:"), as
    // DOS's current directory is written ("\SUB"): from the current
    // directory DOS reports and the names as DOS takes them. For a path a
    // search has found: it does not look whether the directories are there.
    std::string directory_of(dos::DosCall& c, const std::string& dir_part);
    void print(dos::DosCall& c, const std::string& text);
    std::string read_line(dos::DosCall& c);
    std::string prompt_text();
    void critical_error_prompt(dos::DosCall& c);

    // The master environment in guest memory (shell_environment.cpp).
    std::string get_var(const std::string& name) const;
    bool set_var(const std::string& name, const std::string& value);
    std::string expand(const std::string& line) const;

    Machine& m_;
    dos::Dos& dos_;
    FarPtr int2e_entry_;  // INT 2Eh's ROM entry, for a vector straight to it
    std::uint16_t psp_ = 0;
    std::uint16_t env_ = 0;
    bool booted_ = false;
    bool echo_ = true;
    int errorlevel_ = 0;
    bool break_seen_ = false;  // Ctrl-C reached the shell's INT 23h, or ended a program
    std::uint64_t prompts_ = 0;
    std::uint64_t batch_lines_ = 0;
    std::vector<Batch> batch_;  // the running batch file (at most one level)
    std::uint64_t batches_started_ = 0;
};

}  // namespace emu::shell
