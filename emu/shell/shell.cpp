// The command interpreter's command loop: the resident part in its own
// block, one command line at a time from a batch file or the prompt, and
// external programs and batch files started.
#include "emu/shell/shell.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "emu/shell/shell_text.h"

namespace emu::shell {

using dos::DosCall;

namespace {

// An argument in the 11-byte form of a file control block, with its drive.
void parse_fcb(Machine& m, std::uint16_t seg, std::uint16_t off, const std::string& arg) {
    std::uint8_t f[16] = {};
    std::memset(f + 1, ' ', 11);
    std::string a = upper(arg);
    std::size_t i = 0;
    if (a.size() >= 2 && a[1] == ':') {
        f[0] = std::uint8_t(a[0] - 'A' + 1);
        i = 2;
    }
    auto field = [&](std::uint8_t* out, std::size_t width) {
        std::size_t k = 0;
        while (i < a.size() && a[i] != '.') {
            // A star fills what is left of the field with question marks. Characters beyond the
            // field's width are passed over but still consumed, so that the scan stops at the dot
            // and the extension is found.
            if (a[i] == '*') {
                while (k < width) out[k++] = '?';
            } else if (k < width) {
                out[k++] = std::uint8_t(a[i]);
            }
            ++i;
        }
    };
    field(f + 1, 8);
    if (i < a.size() && a[i] == '.') ++i;
    field(f + 9, 3);
    m.write_linear(linear(seg, off), f, sizeof f);
}

// A batch file's line: what DOS keeps of it, and the time its read takes.
constexpr std::size_t kBatchLineMax = 127;
constexpr Time kBatchLineTime = 1 * kMillisecond;

constexpr const char* kAutoexec = "C:\\AUTOEXEC.BAT";

// Indexed by the low byte of DI in critical_error_prompt, so the order is part of the meaning.
// Codes past the end fall back to "General failure" there.
const char* const kCriticalErrors[] = {
    "Write protect",
    "Invalid unit",
    "Not ready",
    "Invalid device request",
    "Data",
    "Invalid device request parameters",
    "Seek",
    "Invalid media type",
    "Sector not found",
    "Printer out of paper",
    "Write fault",
    "Read fault",
    "General failure",
};

}  // namespace

// Handlers that call DOS or run commands are fibered, because they must let the guest run in the
// middle. The Ctrl-C and bootstrap handlers only change state and answer with a Step, so they need
// no fiber. The lambdas read psp_ when they are called, which is why they can be set up before
// reset() has given it a value.
Shell::Shell(Machine& m, dos::Dos& dos) : m_(m), dos_(dos) {
    // The ROM entries the resident part calls and jumps to.
    m.add_entry("shell_command_entry", dos.fibered([this](DosCall& c) { next_command(c); }));
    int2e_entry_ = m.add_entry("shell_int2e_entry", dos.fibered([this](DosCall& c) {
        // INT 2Eh: run the command line at DS:SI (count byte, text, CR).
        Regs& r = c.regs();
        // The count byte bounds the loop, and a CR before that ends the line early. The offset is
        // cut to 16 bits, so text near the end of the segment wraps as it would for the guest.
        std::uint8_t n = m_.rd8(r.ds, r.si);
        std::string line;
        for (std::uint8_t i = 0; i < n; ++i) {
            char ch = char(m_.rd8(r.ds, std::uint16_t(r.si + 1 + i)));
            if (ch == '\r') break;
            line.push_back(ch);
        }
        execute(c, line);
    }));
    // Ctrl-C: a program is ended; at the prompt the line is only dropped,
    // and a running batch file asks whether to stop.
    m.add_entry("shell_int23_entry", [this](ServiceCall& sc) {
        // Carry tells DOS to end the program. With the shell itself current, carry stays clear and
        // only the flag is left behind, for next_command to find before the next batch line.
        const bool program = dos_.current_psp() != psp_;
        if (!program) break_seen_ = true;
        sc.set_carry(program);
        return Step::done();
    });
    m.add_entry("shell_int24_entry", dos.fibered([this](DosCall& c) { critical_error_prompt(c); }));
    // The bootstrap: DOS is already in memory; start the command loop.
    m.set_service(0x19, [this](ServiceCall& sc) {
        // The loop starts on a fresh stack at the top of the shell's block, with the data segments
        // on its PSP and interrupts enabled (bit 9 of the flags).
        Regs& r = sc.regs();
        r.ss = psp_;
        r.esp = layout::kStackTop;
        r.ds = r.es = psp_;
        r.eflags = 0x0202;
        return Step::jump(psp_, layout::kLoop);
    });
}

// Guest memory is built anew on each reset, so the block and environment segments may differ from
// before. The prompt, batch line and batch start counters are left alone: the first two are
// promised to last across reboots, and batch ids stay unique.
void Shell::reset() {
    booted_ = false;
    echo_ = true;
    errorlevel_ = 0;
    batch_.clear();
    break_seen_ = false;
    const DosOptions& o = m_.options().dos;
    dos::McbChain& mem = dos_.memory();
    std::uint16_t error = 0, largest = 0;
    // The block can only own itself once its segment is known, so it is allocated with owner 0 and
    // given its owner afterwards.
    psp_ = mem.allocate(layout::kParagraphs, 0, &error, &largest);
    mem.set_owner(psp_, psp_);
    // At least 160 bytes, rounded up to whole paragraphs: a setting of 200 gives (200 + 15) / 16 =
    // 13 paragraphs, which is 208 bytes.
    std::uint16_t env_paras = std::uint16_t((std::max<std::uint16_t>(o.environment_size, 160) + 15) / 16);
    env_ = mem.allocate(env_paras, psp_, &error, &largest);
    // The block is cleared before the first set_var, so that no old memory contents can be taken
    // for variables.
    m_.fill_linear(linear(env_, 0), 0, std::size_t(env_paras) * 16);
    set_var("COMSPEC", "C:\\SHELL.COM");
    if (dos_.major() >= 4) mem.set_name(psp_, "SHELL");

    // The resident part, as the ROM holds it: the command loop and the
    // handlers' entries.
    const std::uint16_t from = m_.rom().label("shell_resident");
    std::uint8_t resident[layout::kResidentSize];
    m_.read_linear(linear(kRomSegment, from), resident, sizeof resident);
    m_.write_linear(linear(psp_, layout::kLoop), resident, sizeof resident);
    // Done after the copy and over the whole block up to the stack top, since the code was put
    // there by a host write and not by the guest.
    m_.invalidate_code(linear(psp_, 0), linear(psp_, layout::kStackTop));

    m_.set_vector(0x22, FarPtr{layout::kLoop, psp_});
    m_.set_vector(0x23, FarPtr{layout::kInt23, psp_});
    m_.set_vector(0x24, FarPtr{layout::kInt24, psp_});
    // The vector points either at the jump in the resident part or straight at the ROM entry; both
    // end in the same handler.
    m_.set_vector(0x2E, o.int2e_in_rom ? int2e_entry_ : FarPtr{layout::kInt2E, psp_});
    dos_.build_psp(psp_, psp_, env_, dos::kMemoryTop);
    dos_.open_standard_handles(psp_);
    dos_.set_current_psp(psp_);
    dos_.set_dta(FarPtr{0x80, psp_});
    dos_.register_program(psp_, "SHELL.COM");
}

// ---- the command loop ------------------------------------------------------------

void Shell::next_command(DosCall& c) {
    // Set before the first DOS call, so that the start-up file is tried once per reset even if the
    // guest comes back here during that call. The file is opened only to see whether it is there
    // and closed at once; start_batch then reads it by path.
    if (!booted_) {
        booted_ = true;
        // The start-up file runs when DOS can open it.
        if (m_.options().dos.run_autoexec) {
            const Regs opened = path_call(c, 0x3D00, kAutoexec);
            if (!opened.carry()) {
                handle_call(c, 0x3E00, opened.ax);
                start_batch(kAutoexec, "");
            }
        }
    }
    while (!batch_.empty()) {
        // Each line costs the time of its disk read, so that a batch file
        // that starts itself runs on in virtual time, not only on the host.
        c.wait_until(m_.now() + kBatchLineTime);
        if (batch_.empty()) break;  // a program ended it meanwhile (INT 2Eh)
        // Ctrl-C or Ctrl-Break typed meanwhile (DOS's input status call
        // finds it and calls INT 23h), or one that ended the last program.
        if (!break_seen_) {
            // Input status, AH=0Bh. Its answer is ignored: the call is made for its Ctrl-C check,
            // which sets break_seen_ through the shell's INT 23h.
            Regs s = c.regs();
            s.ah = 0x0B;
            dos_call(c, s);
        }
        if (break_seen_) {
            break_seen_ = false;
            if (ask_terminate_batch(c)) {
                batch_.clear();
                echo_ = true;
                break;
            }
        }
        // The id, not the path, tells one start of a batch file from the next: a file that starts
        // itself has the same path but a new id.
        const std::uint64_t id = batch_.back().id;
        BatchRead read = read_batch_line(c, batch_.back().dos_path, batch_.back().offset);
        // The guest ran during the read: a program may have ended the
        // batch file or started another one meanwhile (INT 2Eh).
        if (batch_.empty() || batch_.back().id != id) continue;
        Batch& b = batch_.back();
        // End of file, a missing file and a failed read all end the batch file, turn echo back on
        // and fall through to the prompt.
        if (read.got != BatchLine::Line) {
            if (read.got == BatchLine::Missing) print(c, "Batch file missing\r\n");
            batch_.pop_back();
            echo_ = true;
            break;
        }
        // The position moves on before the line is carried out, because the line may start another
        // batch file, which destroys this entry. Nothing may use b once execute or print has let
        // the guest run.
        b.offset += read.taken;
        ++b.line;
        b.text = read.line;
        ++batch_lines_;
        std::string line = trim_left(read.line);
        if (line.empty() || line[0] == ':') continue;  // labels
        // The @ only keeps this one line from being shown; it is not part of the command.
        bool quiet = line[0] == '@';
        if (quiet) line.erase(0, 1);
        line = expand(line);
        if (echo_ && !quiet) print(c, "\r\n" + prompt_text() + line + "\r\n");
        execute(c, line);
        // One command per call: the guest's resident loop calls again for the next line. Blank
        // lines and labels do not return, they go round the loop and pay the line time again.
        return;
    }
    // A blank line between a command's output and the next prompt.
    print(c, "\r\n" + prompt_text());
    ++prompts_;
    std::string line = read_line(c);
    execute(c, line);
}

namespace {

// Takes "> FILE" or ">> FILE" out of a command line: the file's name ends
// at a blank or another redirection character, and what follows the name
// stays part of the command.
bool take_output_redirection(std::string& line, std::string& file, bool& append) {
    // Only the first redirection is taken. "ECHO HI > OUT.TXT MORE" gives the file "OUT.TXT" and
    // leaves "ECHO HI  MORE", with both blanks around the removed part. "DIR >" gives an empty
    // name, which execute reports as an error.
    std::size_t at = line.find('>');
    if (at == std::string::npos) return false;
    std::size_t name = at + 1;
    append = name < line.size() && line[name] == '>';
    if (append) ++name;
    while (name < line.size() && blank(line[name])) ++name;
    std::size_t end = name;
    while (end < line.size() && !blank(line[end]) && !std::strchr("<>|", line[end])) ++end;
    file = line.substr(name, end - name);
    line = line.substr(0, at) + line.substr(end);
    return true;
}

}  // namespace

// The redirection lasts exactly as long as run_command. An external program has ended by the time
// that returns, but a batch file has only been noted by start_batch, so its lines run with the old
// output back in place.
void Shell::execute(DosCall& c, const std::string& raw) {
    std::string line = raw;
    std::string file;
    bool append = false;
    if (!take_output_redirection(line, file, append)) return run_command(c, trim(line));
    if (file.empty()) {
        print(c, "File creation error\r\n");
        return;
    }
    int saved = redirect_output(c, file, append);
    if (saved < 0) {
        print(c, "File creation error\r\n");
        return;
    }
    run_command(c, trim(line));
    restore_output(c, saved);
}

int Shell::redirect_output(DosCall& c, const std::string& file, bool append) {
    // Appending opens the file for writing and falls back to creating it when that fails. Without
    // append it is created at once, which cuts an existing file to nothing.
    Regs opened = append ? path_call(c, 0x3D01, file) : Regs{};
    if (!append || opened.carry()) opened = path_call(c, 0x3C00, file);
    if (opened.carry()) return -1;
    const std::uint16_t handle = opened.ax;
    // Seek from the end with offset 0 (CX and DX default to zero), so that output is added behind
    // what is there.
    if (append) handle_call(c, 0x4202, handle);
    // The old standard output is duplicated before handle 1 is replaced; without the copy it could
    // not be brought back. If no handle is free, the new file is closed again and nothing has
    // changed.
    const Regs saved = handle_call(c, 0x4500, 1);
    if (saved.carry()) {
        handle_call(c, 0x3E00, handle);
        return -1;
    }
    // Handle 1 now refers to the file as well, so the handle it was opened with can be closed
    // without closing the file.
    handle_call(c, 0x4600, handle, 1);
    handle_call(c, 0x3E00, handle);
    return saved.ax;
}

void Shell::restore_output(DosCall& c, int saved) {
    // Forcing the saved handle onto handle 1 closes the redirected file there; the saved copy is
    // then no longer needed and is given back.
    handle_call(c, 0x4600, std::uint16_t(saved), 1);
    handle_call(c, 0x3E00, std::uint16_t(saved));
}

void Shell::run_command(DosCall& c, const std::string& line) {
    if (line.empty()) return;
    if (line.size() == 2 && line[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(line[0])) != 'C') print(c, "Invalid drive\r\n");
        return;
    }
    // The upper-case copy is only for comparing names. Arguments are cut from the line as typed,
    // so ECHO and SET see the original case.
    std::string up = upper(line);
    static const char* const kInternal[] = {"REM", "ECHO", "SET", "TYPE", "DIR",
                                            "CLS", "VER",  "MEM", "EXIT", "CD"};
    for (const char* name : kInternal) {
        std::size_t n = std::strlen(name);
        if (up.compare(0, n, name) != 0 || (up.size() > n && !ends_name(up[n]))) continue;
        std::string rest = line.substr(n);
        std::string cmd = name;
        if (cmd == "REM" || cmd == "EXIT") return;  // the first shell cannot be left
        // ECHO loses just the one character after its name, and the rest is kept as typed: "ECHO
        // A" prints " A" with its blank. The other commands get their arguments trimmed.
        if (cmd == "ECHO") return cmd_echo(c, rest.empty() ? rest : rest.substr(1));
        if (cmd == "SET") return cmd_set(c, trim(rest));
        if (cmd == "TYPE") return cmd_type(c, trim(rest));
        if (cmd == "DIR") return cmd_dir(c, trim(rest));
        if (cmd == "CLS") return cmd_cls(c);
        if (cmd == "VER") return cmd_ver(c);
        if (cmd == "MEM") return cmd_mem(c);
        if (cmd == "CD") return cmd_cd(c, trim(rest));
    }
    // A program's name ends at a blank, a switch or one of DOS's other
    // separators ("TAM-MIX,/KALT2"); that separator reaches the program as
    // a blank.
    std::size_t i = 0;
    while (i < line.size() && !blank(line[i]) && !std::strchr("/,;=+", line[i])) ++i;
    std::string tail = line.substr(i);
    // A slash is left in place because it belongs to the switch: "X/A" gives the tail "/A", while
    // "X,/A" gives " /A".
    if (!tail.empty() && std::strchr(",;=+", tail[0])) tail[0] = ' ';
    run_external(c, line.substr(0, i), tail);
}

std::string Shell::find_program(DosCall& c, const std::string& name) {
    const std::string base = upper(name);
    // The colon counts as a separator too, so a name with a drive or a directory is looked for
    // only there and not along PATH. "sub\go" tries SUB\GO.COM, SUB\GO.EXE and SUB\GO.BAT.
    const std::size_t slash = base.find_last_of("\\/:");
    const std::string last = slash == std::string::npos ? base : base.substr(slash + 1);
    const bool has_ext = last.find('.') != std::string::npos;
    std::vector<std::string> dirs{""};
    if (slash == std::string::npos) {
        std::stringstream path(get_var("PATH"));
        std::string d;
        while (std::getline(path, d, ';'))
            if (!d.empty()) dirs.push_back(d.back() == '\\' ? d : d + "\\");
    }
    static const char* const kExts[] = {".COM", ".EXE", ".BAT"};
    // The directory search writes its result to the disk transfer area, so that is moved to the
    // shell's block first. Both ways out of the loops pass restore_dta.
    const FarPtr old_dta = use_own_dta(c);
    std::string found;
    for (const auto& d : dirs) {
        for (const char* ext : kExts) {
            const std::string candidate = d + base + (has_ext ? "" : ext);
            const std::size_t sep = candidate.find_last_of("\\/:");
            const std::size_t from = sep == std::string::npos ? 0 : sep + 1;
            // A name DOS takes, never a wildcard that would find another
            // program, nor a device.
            const auto fcb = dos::to_fcb_name(std::string_view(candidate).substr(from));
            if (fcb && !fcb->wild && dos::device_for_name(dos::fcb_to_name(*fcb)) == dos::Device::None &&
                !path_call(c, 0x4E00, candidate, dos::attr::kHidden | dos::attr::kSystem).carry()) {
                // The full path is put together from the resolved directory and the name DOS
                // found, which stands at offset 1Eh of the search result: at most 12 characters
                // and a zero. It must be read before another search overwrites it.
                const std::string dir = directory_of(c, candidate.substr(0, from));
                found = "C:" + dir + (dir.back() == '\\' ? "" : "\\") +
                        m_.read_string(psp_, std::uint16_t(layout::kDta + 0x1E), 13);
                break;
            }
            // A name with an extension is tried once per directory, as typed.
            if (has_ext) break;
        }
        if (!found.empty()) break;
    }
    restore_dta(c, old_dta);
    return found;
}

void Shell::run_external(DosCall& c, const std::string& name, const std::string& tail) {
    const std::string path = find_program(c, name);
    const std::string file = path.substr(path.find_last_of('\\') + 1);
    // The min keeps substr within the string when there is no dot or no file at all; the extension
    // is then empty and the name is refused below.
    const std::string ext = file.substr(std::min(file.size(), file.find('.')));
    if (path.empty() || (ext != ".COM" && ext != ".EXE" && ext != ".BAT")) {
        print(c, "Bad command or file name\r\n");
        return;
    }
    if (ext == ".BAT") {
        start_batch(path, tail);
        return;
    }
    // 128 bytes are cleared and at most 127 written, so the path always ends in a zero.
    m_.fill_linear(linear(psp_, layout::kPath), 0, 128);
    m_.write_linear(linear(psp_, layout::kPath), path.data(), std::min<std::size_t>(path.size(), 127));
    // The tail area is 128 bytes, 01C0h to 023Fh: a count byte, up to 126 characters and the CR.
    // One character more would put the CR into the first file control block at 0240h.
    std::string t = tail.substr(0, 126);
    m_.wr8(psp_, layout::kTail, std::uint8_t(t.size()));
    m_.write_linear(linear(psp_, layout::kTail + 1), t.data(), t.size());
    m_.wr8(psp_, std::uint16_t(layout::kTail + 1 + t.size()), 0x0D);
    std::stringstream words(t);
    std::string a1, a2;
    words >> a1 >> a2;
    // The first two words of the tail become the program's file control blocks; a missing word or
    // a switch leaves a blank one.
    parse_fcb(m_, psp_, layout::kFcb1, a1.empty() || a1[0] == '/' ? "" : a1);
    parse_fcb(m_, psp_, layout::kFcb2, a2.empty() || a2[0] == '/' ? "" : a2);
    // The parameter block of the load-and-run call: environment 0, meaning a copy of the parent's,
    // then offset and segment of the tail and of the two file control blocks.
    const std::uint16_t block[7] = {0, layout::kTail, psp_, layout::kFcb1, psp_, layout::kFcb2, psp_};
    for (int i = 0; i < 7; ++i) m_.wr16(psp_, std::uint16_t(layout::kExecBlock + 2 * i), block[i]);
    Regs r = c.regs();
    r.ax = 0x4B00;
    r.ds = r.es = psp_;
    r.dx = layout::kPath;
    r.bx = layout::kExecBlock;
    // Comes back only when the program has ended or could not be started. In the second case
    // errorlevel_ keeps its old value.
    Regs out = dos_call(c, r);
    if (out.flags & kFlagCarry) {
        switch (out.ax) {
        case 0x02:
        case 0x03:
            print(c, "Bad command or file name\r\n");
            break;
        case 0x05:
            print(c, "Access denied\r\n");
            break;
        case 0x08:
            print(c, "Program too big to fit in memory\r\n");
            break;
        default:
            print(c, "Cannot execute " + file + "\r\n");
            break;
        }
        return;
    }
    Regs q = c.regs();
    // AH=4Dh gives the exit code in AL and the way the program ended in AH. A program ended by
    // Ctrl-C sets break_seen_, so that a running batch file asks whether to go on.
    q.ah = 0x4D;
    const Regs ended = dos_call(c, q);
    errorlevel_ = ended.al;
    if (ended.ah == std::uint8_t(dos::ExitKind::CtrlC)) break_seen_ = true;
}

// Y or N (either case); other keys are passed over, and Ctrl-C or
// Ctrl-Break asks again.
bool Shell::ask_terminate_batch(DosCall& c) {
    print(c, "Terminate batch job (Y/N)? ");
    for (;;) {
        Regs r = c.regs();
        r.ah = 0x07;  // no echo, no Ctrl-C check
        std::uint8_t ch = dos_call(c, r).al;
        // An extended key arrives as a zero followed by its scan code. The second byte has to be
        // read here, or a scan code equal to a letter's code would be taken for an answer.
        if (ch == 0x00) {
            dos_call(c, r);  // an extended key's scan code
            continue;
        }
        if (ch == 0x03) {
            print(c, "^C\r\nTerminate batch job (Y/N)? ");
            continue;
        }
        ch = std::uint8_t(std::toupper(ch));
        if (ch == 'Y' || ch == 'N') {
            print(c, std::string(1, char(ch)) + "\r\n");
            return ch == 'Y';
        }
    }
}

// Only notes the file; next_command reads and runs its lines. The path becomes %0 and the
// blank-separated words of the tail follow from %1.
void Shell::start_batch(const std::string& dos_path, const std::string& tail) {
    Batch b;
    b.id = ++batches_started_;
    b.dos_path = dos_path;
    b.params.push_back(dos_path);
    std::stringstream words(tail);
    std::string w;
    while (words >> w) b.params.push_back(w);
    // A batch file started from a batch file takes its place.
    batch_.clear();
    batch_.push_back(std::move(b));
    break_seen_ = false;  // a Ctrl-C at the prompt was for the prompt
}

Shell::BatchRead Shell::read_batch_line(DosCall& c, const std::string& dos_path, std::uint64_t offset) {
    BatchRead out;
    const Regs opened = path_call(c, 0x3D00, dos_path);
    if (opened.carry()) {
        // The two cases differ in what the user has seen: after a failed critical error the prompt
        // has already spoken, so only a missing file gets a message from next_command.
        out.got = opened.ax == dos::err::kFailOnInt24 ? BatchLine::Failed : BatchLine::Missing;
        return out;
    }
    const std::uint16_t handle = opened.ax;
    // The file is opened anew for each line, so the position is set from the start each time, high
    // word in CX and low word in DX: offset 12345h gives CX=1 and DX=2345h.
    handle_call(c, 0x4200, handle, std::uint16_t(offset >> 16), std::uint16_t(offset));
    // Pieces of the shell's buffer until the line's end; the rest of a
    // line longer than DOS keeps is passed over.
    bool done = false;
    while (!done) {
        const Regs got = handle_call(c, 0x3F00, handle, layout::kBufferSize, layout::kBuffer);
        if (got.carry()) {
            out.got = BatchLine::Failed;
            break;
        }
        if (got.ax == 0) break;
        std::string piece(got.ax, '\0');
        // Copied to the host at once, since print uses the same guest buffer. Bytes behind the
        // line's end are dropped and read again for the next line.
        m_.read_linear(linear(psp_, layout::kBuffer), piece.data(), piece.size());
        for (char ch : piece) {
            if (ch == '\x1A') {  // Ctrl-Z ends the file; the next read stops there too
                done = true;
                break;
            }
            // Counts every byte passed, also those beyond the 127 kept, so that the next read
            // starts at the next line. With "DIR", CR, LF, "VER" in the file, the first read takes
            // 5 bytes, the second 3, and the third none, which is the end.
            ++out.taken;
            if (ch == '\n') {
                done = true;
                break;
            }
            if (out.line.size() < kBatchLineMax) out.line.push_back(ch);
        }
    }
    handle_call(c, 0x3E00, handle);
    if (out.got == BatchLine::Failed) return out;
    if (out.taken == 0) return out;  // the end
    if (!out.line.empty() && out.line.back() == '\r') out.line.pop_back();
    out.got = BatchLine::Line;
    return out;
}

Shell::BatchPlace Shell::batch_place() const {
    if (batch_.empty()) return {};
    return {batch_.back().dos_path, batch_.back().line, batch_.back().text};
}

// ---- working through DOS -------------------------------------------------------------

Regs Shell::dos_call(DosCall& c, Regs r) { return c.guest_int(0x21, r); }

// There is one path buffer, and each call overwrites it. CX is the attribute for calls that take
// one: 0 creates a plain file, and a search passes the kinds of entries to include.
Regs Shell::path_call(DosCall& c, std::uint16_t ax, const std::string& path, std::uint16_t cx) {
    m_.fill_linear(linear(psp_, layout::kPath), 0, 128);
    m_.write_linear(linear(psp_, layout::kPath), path.data(), std::min<std::size_t>(path.size(), 127));
    Regs r = c.regs();
    r.ax = ax;
    r.cx = cx;
    r.ds = psp_;
    r.dx = layout::kPath;
    return dos_call(c, r);
}

// DS is the shell's segment, so DX can name a place in its own block, as reads into kBuffer do.
Regs Shell::handle_call(DosCall& c, std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
    Regs r = c.regs();
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.ds = psp_;
    return dos_call(c, r);
}

FarPtr Shell::use_own_dta(DosCall& c) {
    Regs g = c.regs();
    g.ah = 0x2F;
    // The old address comes back in ES:BX and has to be asked for before the new one is set.
    const Regs old = dos_call(c, g);
    Regs s = c.regs();
    s.ah = 0x1A;
    s.ds = psp_;
    s.dx = layout::kDta;
    dos_call(c, s);
    return FarPtr{old.bx, old.es};
}

void Shell::restore_dta(DosCall& c, FarPtr old) {
    Regs s = c.regs();
    s.ah = 0x1A;
    s.ds = old.seg;
    s.dx = old.off;
    dos_call(c, s);
}

// With the current directory \SUB\TOOLS, "..\BIN\" starts from SUB and TOOLS, drops TOOLS and adds
// BIN: "\SUB\BIN". A path that begins with a backslash starts from the root instead, and ".." at
// the root changes nothing.
std::string Shell::directory_of(DosCall& c, const std::string& dir_part) {
    std::string p = dir_part;
    if (p.size() >= 2 && p[1] == ':') p.erase(0, 2);
    std::vector<std::string> dirs;
    auto add = [&](const std::string& path) {
        std::stringstream parts(path);
        std::string comp;
        while (std::getline(parts, comp, '\\')) {
            if (comp.empty() || comp == ".") continue;
            if (comp == "..") {
                if (!dirs.empty()) dirs.pop_back();
                continue;
            }
            const auto fcb = dos::to_fcb_name(comp);
            dirs.push_back(fcb ? dos::fcb_to_name(*fcb) : upper(comp));
        }
    };
    std::replace(p.begin(), p.end(), '/', '\\');
    if (p.empty() || p[0] != '\\') {
        // The current directory, as DOS reports it (without the drive and
        // the first backslash).
        m_.fill_linear(linear(psp_, layout::kBuffer), 0, 64);
        Regs r = c.regs();
        r.ah = 0x47;
        r.dl = 0;
        r.ds = psp_;
        r.si = layout::kBuffer;
        dos_call(c, r);
        add(m_.read_string(psp_, layout::kBuffer, 64));
    }
    add(p);
    std::string out;
    for (const auto& d : dirs) out += "\\" + d;
    return out.empty() ? "\\" : out;
}

// Written to handle 1, so the text follows a redirection. It goes out in pieces of the buffer's
// size: 2500 characters make three calls of 1024, 1024 and 452 bytes. Empty text makes no call.
void Shell::print(DosCall& c, const std::string& text) {
    for (std::size_t at = 0; at < text.size(); at += layout::kBufferSize) {
        std::size_t n = std::min<std::size_t>(layout::kBufferSize, text.size() - at);
        m_.write_linear(linear(psp_, layout::kBuffer), text.data() + at, n);
        Regs r = c.regs();
        r.ah = 0x40;
        r.bx = 1;
        r.cx = std::uint16_t(n);
        r.ds = psp_;
        r.dx = layout::kBuffer;
        dos_call(c, r);
    }
}

std::string Shell::read_line(DosCall& c) {
    // The first byte is the room DOS may use, its CR included, so a line has at most 127
    // characters. DOS puts the count, without the CR, into the second byte.
    m_.wr8(psp_, layout::kLineBuffer, 128);
    m_.wr8(psp_, layout::kLineBuffer + 1, 0);
    Regs r = c.regs();
    r.ah = 0x0A;
    r.ds = psp_;
    r.dx = layout::kLineBuffer;
    dos_call(c, r);
    std::uint8_t n = m_.rd8(psp_, layout::kLineBuffer + 1);
    std::string line(n, '\0');
    m_.read_linear(linear(psp_, layout::kLineBuffer + 2), line.data(), n);
    // DOS has echoed the CR that ended the line; only the line feed is left to do.
    print(c, "\n");
    return line;
}

std::string Shell::prompt_text() {
    std::string p = get_var("PROMPT");
    if (p.empty()) p = dos_.major() >= 6 ? "$p$g" : "$n$g";
    std::string out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // A dollar sign at the very end has no code after it and is shown as it is. An unknown
        // code shows nothing, and codes count in either case, so "$n$g" gives "C>".
        if (p[i] != '$' || i + 1 >= p.size()) {
            out.push_back(p[i]);
            continue;
        }
        char k = char(std::toupper(static_cast<unsigned char>(p[++i])));
        switch (k) {
        case 'P':
            out += "C:" + dos_.current_dir();
            break;
        case 'N':
            out += "C";
            break;
        case 'G':
            out += ">";
            break;
        case 'L':
            out += "<";
            break;
        case 'B':
            out += "|";
            break;
        case 'Q':
            out += "=";
            break;
        case '$':
            out += "$";
            break;
        case '_':
            out += "\r\n";
            break;
        case 'E':
            out += "\x1B";
            break;
        case 'H':
            out += "\b";
            break;
        case 'V':
            out += format("DOS Version %d.%02d", dos_.major(), dos_.minor());
            break;
        default:
            break;
        }
    }
    return out;
}

void Shell::critical_error_prompt(DosCall& c) {
    Regs& r = c.regs();
    // DOS's description of the error: bit 0 of AH is set for a write, bit 7 is clear for a disk,
    // whose drive number is in AL, and the low byte of DI is the error code. AH=39h, AL=0 and DI=2
    // under DOS 3.10 give "Not ready error writing drive A" with all four choices.
    std::uint8_t flags = r.ah;
    std::uint8_t code = std::uint8_t(r.di);
    const char* what = code < std::size(kCriticalErrors) ? kCriticalErrors[code] : "General failure";
    std::string msg = std::string("\r\n") + what + " error " + ((flags & 1) ? "writing" : "reading");
    if (!(flags & 0x80)) msg += std::string(" drive ") + char('A' + (r.al & 0x1F));
    bool modern = dos_.at_least(3, 10);
    // Before DOS 3.10 Ignore is always offered and Fail never; from then on the bits in AH decide.
    // Abort and Retry are there in either case.
    bool ignore = !modern || (flags & 0x20);
    bool fail = modern && (flags & 0x08);
    std::string choices = "Abort, Retry";
    if (ignore) choices += ", Ignore";
    if (fail) choices += ", Fail";
    print(c, msg + "\r\n" + choices + "?");
    for (;;) {
        Regs k = c.regs();
        k.ah = 0x01;
        char ch = char(std::toupper(dos_call(c, k).al));
        // The answer DOS expects in AL: 0 ignore, 1 retry, 2 abort, 3 fail. A key that is not
        // among the offered choices leaves FFh, and the next key is read.
        std::uint8_t action = 0xFF;
        if (ch == 'A') action = 2;
        if (ch == 'R') action = 1;
        if (ch == 'I' && ignore) action = 0;
        if (ch == 'F' && fail) action = 3;
        if (action != 0xFF) {
            print(c, "\r\n");
            r.al = action;
            return;
        }
    }
}

}  // namespace emu::shell
