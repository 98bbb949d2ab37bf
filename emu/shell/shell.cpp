#include "emu/shell/shell.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace emu::shell {

using dos::DosCall;

namespace {

std::string upper(std::string s) {
    for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

bool blank(char ch) { return ch == ' ' || ch == '\t'; }

std::string trim_left(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    return s.substr(i);
}

std::string trim(const std::string& s) {
    std::string t = trim_left(s);
    while (!t.empty() && (blank(t.back()) || t.back() == '\r' || t.back() == '\n')) t.pop_back();
    return t;
}

// Characters that end an internal command's name ("ECHO.", "DIR/W").
bool ends_name(char ch) { return std::strchr(" \t/.,;=+:[]\"<>|", ch) != nullptr; }

// "D:..." on this machine of one drive.
bool names_another_drive(const std::string& arg) {
    return arg.size() >= 2 && arg[1] == ':' && std::toupper(static_cast<unsigned char>(arg[0])) != 'C';
}
constexpr const char* kInvalidDrive = "Invalid drive specification\r\n";

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// An argument in the 11-byte form of a file control block, with its drive.
void parse_fcb(Machine& m, std::uint16_t seg, std::uint16_t off, const std::string& arg) {
    std::uint8_t* f = m.ptr(seg, off);
    std::memset(f, 0, 16);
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
}

// A batch file's line: what DOS keeps of it, and the time its read takes.
constexpr std::size_t kBatchLineMax = 127;
constexpr Time kBatchLineTime = 1 * kMillisecond;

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

Shell::Shell(Machine& m, dos::Dos& dos) : m_(m), dos_(dos) {
    turn_entry_ = m.add_entry(dos.fibered([this](DosCall& c) { turn(c); }));
    int2e_entry_ = m.add_entry(dos.fibered([this](DosCall& c) {
        // INT 2Eh: run the command line at DS:SI (count byte, text, CR).
        Regs& r = c.regs();
        std::uint8_t n = m_.rd8(r.ds, r.si);
        std::string line;
        for (std::uint8_t i = 0; i < n; ++i) {
            char ch = char(m_.rd8(r.ds, std::uint16_t(r.si + 1 + i)));
            if (ch == '\r') break;
            line.push_back(ch);
        }
        execute(c, line);
    }));
    // Ctrl-C: a program is ended; at the prompt the line is only dropped.
    int23_entry_ = m.add_entry([this](ServiceCall& sc) {
        sc.set_carry(dos_.current_psp() != psp_);
        return Step::done();
    });
    int24_entry_ = m.add_entry(dos.fibered([this](DosCall& c) { critical_error_prompt(c); }));
    // The bootstrap: DOS is already in memory; start the command loop.
    m.set_service(0x19, [this](ServiceCall& sc) {
        Regs& r = sc.regs();
        r.ss = psp_;
        r.esp = layout::kStackTop;
        r.ds = r.es = psp_;
        r.eflags = 0x0202;
        return Step::jump(psp_, layout::kLoop);
    });
}

void Shell::reset() {
    booted_ = false;
    echo_ = true;
    errorlevel_ = 0;
    batch_.clear();
    const DosOptions& o = m_.options().dos;
    dos::McbChain& mem = dos_.memory();
    std::uint16_t error = 0, largest = 0;
    psp_ = mem.allocate(layout::kParagraphs, 0, &error, &largest);
    mem.set_owner(psp_, psp_);
    std::uint16_t env_paras = std::uint16_t((std::max<std::uint16_t>(o.environment_size, 160) + 15) / 16);
    env_ = mem.allocate(env_paras, psp_, &error, &largest);
    std::memset(m_.ptr(env_, 0), 0, std::size_t(env_paras) * 16);
    set_var("COMSPEC", "C:\\SHELL.COM");
    if (dos_.major() >= 4) mem.set_name(psp_, "SHELL");

    // The resident part: the command loop and the handlers' entries.
    auto far_op = [&](std::uint16_t off, std::uint8_t op, FarPtr to) {
        std::uint8_t* p = m_.ptr(psp_, off);
        p[0] = op;
        p[1] = std::uint8_t(to.off);
        p[2] = std::uint8_t(to.off >> 8);
        p[3] = std::uint8_t(to.seg);
        p[4] = std::uint8_t(to.seg >> 8);
    };
    m_.wr8(psp_, layout::kLoop, 0x9C);             // PUSHF
    far_op(layout::kLoop + 1, 0x9A, turn_entry_);  // CALL FAR turn
    m_.wr8(psp_, layout::kLoop + 6, 0xEB);         // JMP loop
    m_.wr8(psp_, layout::kLoop + 7, 0xF8);
    far_op(layout::kInt2E, 0xEA, int2e_entry_);
    far_op(layout::kInt23, 0xEA, int23_entry_);
    far_op(layout::kInt24, 0xEA, int24_entry_);
    m_.invalidate_code(linear(psp_, 0), linear(psp_, layout::kStackTop));

    m_.set_vector(0x22, FarPtr{layout::kLoop, psp_});
    m_.set_vector(0x23, FarPtr{layout::kInt23, psp_});
    m_.set_vector(0x24, FarPtr{layout::kInt24, psp_});
    m_.set_vector(0x2E, o.int2e_in_rom ? int2e_entry_ : FarPtr{layout::kInt2E, psp_});
    dos_.build_psp(psp_, psp_, env_, dos::kMemoryTop);
    dos_.open_standard_handles(psp_);
    dos_.set_current_psp(psp_);
    dos_.set_dta(FarPtr{0x80, psp_});
    dos_.register_program(psp_, "SHELL.COM");
}

// ---- the command loop ------------------------------------------------------------

void Shell::turn(DosCall& c) {
    if (!booted_) {
        booted_ = true;
        const DosOptions& o = m_.options().dos;
        dos::DosFs* fs = dos_.drive_c();
        if (o.run_autoexec && fs) {
            dos::Resolved a = fs->resolve("C:\\AUTOEXEC.BAT", "\\");
            if (a.exists && !a.is_dir) start_batch(c, a.dos_path(), "");
        }
    }
    while (!batch_.empty()) {
        // Each line costs the time of its disk read, so that a batch file
        // that starts itself runs on in virtual time, not only on the host.
        c.wait_until(m_.now() + kBatchLineTime);
        if (batch_.empty()) break;  // a program ended it meanwhile (INT 2Eh)
        std::string raw;
        BatchLine got = read_batch_line(batch_.back(), raw);
        if (got != BatchLine::Line) {
            if (got == BatchLine::Missing) print(c, "Batch file missing\r\n");
            batch_.pop_back();
            echo_ = true;
            break;
        }
        std::string line = trim_left(raw);
        if (line.empty() || line[0] == ':') continue;  // labels
        bool quiet = line[0] == '@';
        if (quiet) line.erase(0, 1);
        line = expand(line);
        if (echo_ && !quiet) print(c, "\r\n" + prompt_text() + line + "\r\n");
        execute(c, line);
        return;
    }
    // A blank line between a command's output and the next prompt.
    print(c, "\r\n" + prompt_text());
    ++prompts_;
    std::string line = read_line(c);
    execute(c, line);
}

void Shell::execute(DosCall& c, const std::string& raw) {
    std::string line = trim(raw);
    if (line.empty()) return;
    if (line.size() == 2 && line[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(line[0])) != 'C') print(c, "Invalid drive\r\n");
        return;
    }
    std::string up = upper(line);
    static const char* const kInternal[] = {"REM", "ECHO", "SET", "TYPE", "DIR",
                                            "CLS", "VER",  "MEM", "EXIT", "CD"};
    for (const char* name : kInternal) {
        std::size_t n = std::strlen(name);
        if (up.compare(0, n, name) != 0 || (up.size() > n && !ends_name(up[n]))) continue;
        std::string rest = line.substr(n);
        std::string cmd = name;
        if (cmd == "REM" || cmd == "EXIT") return;  // the first shell cannot be left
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
    if (!tail.empty() && std::strchr(",;=+", tail[0])) tail[0] = ' ';
    run_external(c, line.substr(0, i), tail);
}

void Shell::run_external(DosCall& c, const std::string& name, const std::string& tail) {
    dos::DosFs* fs = dos_.drive_c();
    std::string base = upper(name);
    std::size_t slash = base.find_last_of("\\/:");
    std::string last = slash == std::string::npos ? base : base.substr(slash + 1);
    bool has_ext = last.find('.') != std::string::npos;
    std::vector<std::string> dirs{""};
    if (slash == std::string::npos) {
        std::stringstream path(get_var("PATH"));
        std::string d;
        while (std::getline(path, d, ';'))
            if (!d.empty()) dirs.push_back(d.back() == '\\' ? d : d + "\\");
    }
    static const char* const kExts[] = {".COM", ".EXE", ".BAT"};
    dos::Resolved found;
    bool have = false;
    for (const auto& d : dirs) {
        for (const char* ext : kExts) {
            std::string candidate = d + base + (has_ext ? "" : ext);
            if (!fs) break;
            dos::Resolved r = fs->resolve(candidate, dos_.current_dir());
            if (!r.error && r.exists && !r.is_dir && r.device == dos::Device::None) {
                found = r;
                have = true;
                break;
            }
            if (has_ext) break;
        }
        if (have) break;
    }
    std::string ext = have ? found.name.substr(std::min(found.name.size(), found.name.find('.'))) : "";
    if (!have || (ext != ".COM" && ext != ".EXE" && ext != ".BAT")) {
        print(c, "Bad command or file name\r\n");
        return;
    }
    if (ext == ".BAT") {
        start_batch(c, found.dos_path(), tail);
        return;
    }
    std::string path = found.dos_path();
    std::memset(m_.ptr(psp_, layout::kPath), 0, 128);
    std::memcpy(m_.ptr(psp_, layout::kPath), path.data(), std::min<std::size_t>(path.size(), 127));
    std::string t = tail.substr(0, 126);
    m_.wr8(psp_, layout::kTail, std::uint8_t(t.size()));
    std::memcpy(m_.ptr(psp_, layout::kTail + 1), t.data(), t.size());
    m_.wr8(psp_, std::uint16_t(layout::kTail + 1 + t.size()), 0x0D);
    std::stringstream words(t);
    std::string a1, a2;
    words >> a1 >> a2;
    parse_fcb(m_, psp_, layout::kFcb1, a1.empty() || a1[0] == '/' ? "" : a1);
    parse_fcb(m_, psp_, layout::kFcb2, a2.empty() || a2[0] == '/' ? "" : a2);
    const std::uint16_t block[7] = {0, layout::kTail, psp_, layout::kFcb1, psp_, layout::kFcb2, psp_};
    for (int i = 0; i < 7; ++i) m_.wr16(psp_, std::uint16_t(layout::kExecBlock + 2 * i), block[i]);
    Regs r = c.regs();
    r.ax = 0x4B00;
    r.ds = r.es = psp_;
    r.dx = layout::kPath;
    r.bx = layout::kExecBlock;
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
            print(c, "Cannot execute " + found.name + "\r\n");
            break;
        }
        return;
    }
    Regs q = c.regs();
    q.ah = 0x4D;
    errorlevel_ = dos_call(c, q).al;
}

bool Shell::start_batch(DosCall& c, const std::string& dos_path, const std::string& tail) {
    (void)c;
    dos::DosFs* fs = dos_.drive_c();
    if (!fs) return false;
    dos::Resolved r = fs->resolve(dos_path, "\\");
    if (r.error || !r.exists) return false;
    Batch b;
    b.dos_path = dos_path;
    b.params.push_back(dos_path);
    std::stringstream words(tail);
    std::string w;
    while (words >> w) b.params.push_back(w);
    // A batch file started from a batch file takes its place.
    batch_.clear();
    batch_.push_back(std::move(b));
    return true;
}

Shell::BatchLine Shell::read_batch_line(Batch& b, std::string& line) {
    line.clear();
    dos::DosFs* fs = dos_.drive_c();
    dos::Resolved r = fs ? fs->resolve(b.dos_path, "\\") : dos::Resolved{};
    if (!fs || r.error || !r.exists || r.is_dir) return BatchLine::Missing;
    int fd = ::open(r.host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return BatchLine::Missing;
    std::uint64_t taken = 0;
    bool done = false;
    std::vector<char> buf(64 * 1024);
    while (!done) {
        ssize_t n = ::pread(fd, buf.data(), buf.size(), off_t(b.offset + taken));
        if (n <= 0) break;
        for (ssize_t i = 0; i < n && !done; ++i) {
            if (buf[i] == '\x1A') {  // Ctrl-Z ends the file; the next read stops there too
                done = true;
                break;
            }
            ++taken;
            if (buf[i] == '\n')
                done = true;
            else if (line.size() < kBatchLineMax)  // the rest of a longer line is passed over
                line.push_back(buf[i]);
        }
    }
    ::close(fd);
    b.offset += taken;
    if (taken == 0) return BatchLine::End;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return BatchLine::Line;
}

// ---- internal commands ---------------------------------------------------------------

void Shell::cmd_echo(DosCall& c, const std::string& args) {
    std::string a = trim(args);
    std::string u = upper(a);
    if (a.empty() && args.empty()) {
        print(c, echo_ ? "ECHO is on\r\n" : "ECHO is off\r\n");
    } else if (u == "ON") {
        echo_ = true;
    } else if (u == "OFF") {
        echo_ = false;
    } else {
        print(c, args + "\r\n");
    }
}

void Shell::cmd_set(DosCall& c, const std::string& args) {
    if (args.empty()) {
        std::string out;
        for (const auto& v : variables()) out += v + "\r\n";
        print(c, out);
        return;
    }
    std::size_t eq = args.find('=');
    if (eq == std::string::npos || eq == 0) {
        print(c, "Syntax error\r\n");
        return;
    }
    std::string name = upper(trim(args.substr(0, eq)));
    if (!set_var(name, args.substr(eq + 1))) print(c, "Out of environment space\r\n");
}

void Shell::cmd_type(DosCall& c, const std::string& args) {
    std::string name = args.substr(0, args.find_first_of(" \t"));
    if (name.empty()) {
        print(c, "Required parameter missing\r\n");
        return;
    }
    if (names_another_drive(name)) return print(c, kInvalidDrive);
    std::memset(m_.ptr(psp_, layout::kPath), 0, 128);
    std::memcpy(m_.ptr(psp_, layout::kPath), name.data(), std::min<std::size_t>(name.size(), 127));
    Regs r = c.regs();
    r.ax = 0x3D00;
    r.ds = psp_;
    r.dx = layout::kPath;
    Regs out = dos_call(c, r);
    if (out.flags & kFlagCarry) {
        print(c, dos_.major() >= 5 ? "File not found - " + upper(name) + "\r\n" : "File not found\r\n");
        return;
    }
    std::uint16_t handle = out.ax;
    for (;;) {
        Regs rd = c.regs();
        rd.ah = 0x3F;
        rd.bx = handle;
        rd.cx = layout::kBufferSize;
        rd.ds = psp_;
        rd.dx = layout::kBuffer;
        Regs got = dos_call(c, rd);
        if ((got.flags & kFlagCarry) || got.ax == 0) break;
        std::string data(reinterpret_cast<const char*>(m_.ptr(psp_, layout::kBuffer)), got.ax);
        std::size_t eof = data.find('\x1A');
        if (eof != std::string::npos) {
            print(c, data.substr(0, eof));
            break;
        }
        print(c, data);
    }
    Regs cl = c.regs();
    cl.ah = 0x3E;
    cl.bx = handle;
    dos_call(c, cl);
}

void Shell::cmd_dir(DosCall& c, const std::string& args) {
    dos::DosFs* fs = dos_.drive_c();
    std::string pattern = upper(args.substr(0, args.find_first_of(" \t/")));
    if (names_another_drive(pattern)) return print(c, kInvalidDrive);
    if (pattern.empty()) pattern = "*.*";
    if (fs) {
        dos::Resolved r = fs->resolve(pattern, dos_.current_dir());
        if (!r.error && r.exists && r.is_dir)
            pattern += pattern.back() == '\\' ? "*.*" : "\\*.*";
        else if (!r.wild && pattern.find('.', pattern.find_last_of("\\:") == std::string::npos
                                                  ? 0
                                                  : pattern.find_last_of("\\:")) == std::string::npos)
            pattern += ".*";
    }
    dos::Resolved where = fs ? fs->resolve(pattern, dos_.current_dir(), true) : dos::Resolved{};
    std::string dir = where.error ? std::string("\\") : where.dos_dir;
    print(c, " Volume in drive C has no label\r\n Directory of C:" + dir + "\r\n\r\n");

    Regs g = c.regs();
    g.ah = 0x2F;
    Regs old = dos_call(c, g);
    Regs s = c.regs();
    s.ah = 0x1A;
    s.ds = psp_;
    s.dx = layout::kDta;
    dos_call(c, s);
    std::memset(m_.ptr(psp_, layout::kPath), 0, 128);
    std::memcpy(m_.ptr(psp_, layout::kPath), pattern.data(), std::min<std::size_t>(pattern.size(), 127));
    Regs f = c.regs();
    f.ah = 0x4E;
    f.cx = 0x0010;
    f.ds = psp_;
    f.dx = layout::kPath;
    Regs got = dos_call(c, f);
    unsigned files = 0;
    std::uint64_t bytes = 0;
    std::string out;
    while (!(got.flags & kFlagCarry)) {
        std::uint16_t d = layout::kDta;
        std::uint8_t at = m_.rd8(psp_, std::uint16_t(d + 0x15));
        std::uint16_t time = m_.rd16(psp_, std::uint16_t(d + 0x16));
        std::uint16_t date = m_.rd16(psp_, std::uint16_t(d + 0x18));
        std::uint32_t size = m_.rd32(psp_, std::uint16_t(d + 0x1A));
        std::string name = m_.read_string(psp_, std::uint16_t(d + 0x1E), 13);
        std::string b = name, e;
        std::size_t dot = name.find('.');
        if (dot != std::string::npos && name != "." && name != "..") {
            b = name.substr(0, dot);
            e = name.substr(dot + 1);
        }
        int hour = time >> 11, minute = (time >> 5) & 63;
        std::string when =
            format("%02d-%02d-%02d  %2d:%02d%c", (date >> 5) & 15, date & 31, ((date >> 9) + 80) % 100,
                   hour % 12 == 0 ? 12 : hour % 12, minute, hour < 12 ? 'a' : 'p');
        if (at & dos::attr::kDirectory) {
            out += format("%-8s %-3s   <DIR>      %s\r\n", b.c_str(), e.c_str(), when.c_str());
        } else {
            out += format("%-8s %-3s %10u %s\r\n", b.c_str(), e.c_str(), unsigned(size), when.c_str());
            bytes += size;
        }
        ++files;
        Regs n = c.regs();
        n.ah = 0x4F;
        got = dos_call(c, n);
    }
    Regs back = c.regs();
    back.ah = 0x1A;
    back.ds = old.es;
    back.dx = old.bx;
    dos_call(c, back);
    if (files == 0) {
        print(c, "File not found\r\n");
        return;
    }
    out += format("%9u file(s) %14llu bytes\r\n", files, static_cast<unsigned long long>(bytes));
    print(c, out);
}

void Shell::cmd_cd(DosCall& c, const std::string& args) {
    if (args.empty()) {
        print(c, "C:" + dos_.current_dir() + "\r\n");
        return;
    }
    if (names_another_drive(args)) return print(c, kInvalidDrive);
    std::memset(m_.ptr(psp_, layout::kPath), 0, 128);
    std::memcpy(m_.ptr(psp_, layout::kPath), args.data(), std::min<std::size_t>(args.size(), 127));
    Regs r = c.regs();
    r.ah = 0x3B;
    r.ds = psp_;
    r.dx = layout::kPath;
    if (dos_call(c, r).flags & kFlagCarry) print(c, "Invalid directory\r\n");
}

void Shell::cmd_cls(DosCall& c) {
    Regs q = c.regs();
    q.ah = 0x0F;
    Regs mode = c.guest_int(0x10, q);
    std::uint8_t rows = m_.rd8(0x40, 0x84);
    if (rows == 0) rows = 24;
    Regs s = c.regs();
    s.ax = 0x0600;
    s.bh = 0x07;
    s.cx = 0;
    s.dh = rows;
    s.dl = std::uint8_t(mode.ah - 1);
    c.guest_int(0x10, s);
    Regs p = c.regs();
    p.ah = 0x02;
    p.bh = mode.bh;
    p.dx = 0;
    c.guest_int(0x10, p);
}

void Shell::cmd_ver(DosCall& c) {
    print(c, format("\r\nDOS Version %d.%02d\r\n", dos_.major(), dos_.minor()));
}

void Shell::cmd_mem(DosCall& c) {
    std::string out = "\r\nSegment  Paragraphs  Owner  Name\r\n";
    std::uint32_t free_total = 0, largest = 0;
    for (const auto& b : dos_.memory().walk()) {
        std::uint16_t seg = std::uint16_t(b.mcb + 1);
        std::string who;
        if (b.owner == dos::kOwnerFree) {
            who = "(free)";
            free_total += b.size;
            largest = std::max<std::uint32_t>(largest, b.size);
        } else if (b.owner == dos::kOwnerDos) {
            who = "DOS";
        } else {
            std::string prog = dos_.program_name(b.owner);
            if (prog.empty()) prog = b.name.empty() ? "?" : b.name;
            if (seg == b.owner)
                who = prog;
            else if (m_.rd16(b.owner, 0x2C) == seg)
                who = prog + " (environment)";
            else
                who = prog + " (data)";
        }
        out += format(" %04X      %6u     %04X   %s\r\n", b.mcb, unsigned(b.size), b.owner, who.c_str());
    }
    out += format("\r\n%7u bytes total conventional memory\r\n", unsigned(dos::kMemoryTop) * 16);
    out += format("%7u bytes free\r\n", unsigned(free_total * 16));
    out += format("%7u bytes in the largest free block\r\n", unsigned(largest * 16));
    print(c, out);
}

// ---- working through DOS -------------------------------------------------------------

Regs Shell::dos_call(DosCall& c, Regs r) { return c.guest_int(0x21, r); }

void Shell::print(DosCall& c, const std::string& text) {
    for (std::size_t at = 0; at < text.size(); at += layout::kBufferSize) {
        std::size_t n = std::min<std::size_t>(layout::kBufferSize, text.size() - at);
        std::memcpy(m_.ptr(psp_, layout::kBuffer), text.data() + at, n);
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
    m_.wr8(psp_, layout::kLineBuffer, 128);
    m_.wr8(psp_, layout::kLineBuffer + 1, 0);
    Regs r = c.regs();
    r.ah = 0x0A;
    r.ds = psp_;
    r.dx = layout::kLineBuffer;
    dos_call(c, r);
    std::uint8_t n = m_.rd8(psp_, layout::kLineBuffer + 1);
    std::string line(reinterpret_cast<const char*>(m_.ptr(psp_, layout::kLineBuffer + 2)), n);
    print(c, "\n");
    return line;
}

std::string Shell::prompt_text() {
    std::string p = get_var("PROMPT");
    if (p.empty()) p = dos_.major() >= 6 ? "$p$g" : "$n$g";
    std::string out;
    for (std::size_t i = 0; i < p.size(); ++i) {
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
    std::uint8_t flags = r.ah;
    std::uint8_t code = std::uint8_t(r.di);
    const char* what = code < std::size(kCriticalErrors) ? kCriticalErrors[code] : "General failure";
    std::string msg = std::string("\r\n") + what + " error " + ((flags & 1) ? "writing" : "reading");
    if (!(flags & 0x80)) msg += std::string(" drive ") + char('A' + (r.al & 0x1F));
    bool modern = dos_.at_least(3, 10);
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

// ---- the master environment -------------------------------------------------------------

std::vector<std::string> Shell::variables() const {
    std::vector<std::string> vars;
    std::uint32_t size = std::uint32_t(m_.rd16(std::uint16_t(env_ - 1), 3)) * 16;
    std::uint32_t i = 0;
    while (i < size && m_.rd8(env_, std::uint16_t(i)) != 0) {
        std::string v;
        while (i < size && m_.rd8(env_, std::uint16_t(i)) != 0)
            v.push_back(char(m_.rd8(env_, std::uint16_t(i++))));
        ++i;
        vars.push_back(v);
    }
    return vars;
}

std::string Shell::get_var(const std::string& name) const {
    std::string key = upper(name) + "=";
    for (const auto& v : variables())
        if (upper(v.substr(0, key.size())) == key) return v.substr(key.size());
    return {};
}

bool Shell::set_var(const std::string& name, const std::string& value) {
    std::vector<std::string> vars = variables();
    std::string key = name + "=";
    vars.erase(std::remove_if(vars.begin(), vars.end(),
                              [&](const std::string& v) { return upper(v.substr(0, key.size())) == key; }),
               vars.end());
    if (!value.empty()) vars.push_back(key + value);
    std::string block;
    for (const auto& v : vars) block += v + '\0';
    block += '\0';
    std::uint32_t size = std::uint32_t(m_.rd16(std::uint16_t(env_ - 1), 3)) * 16;
    if (block.size() > size) return false;
    std::memset(m_.ptr(env_, 0), 0, size);
    std::memcpy(m_.ptr(env_, 0), block.data(), block.size());
    return true;
}

std::string Shell::expand(const std::string& line) const {
    const std::vector<std::string>* params = batch_.empty() ? nullptr : &batch_.back().params;
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%' || i + 1 >= line.size()) {
            out.push_back(line[i]);
            continue;
        }
        char n = line[i + 1];
        if (n == '%') {
            out.push_back('%');
            ++i;
        } else if (n >= '0' && n <= '9') {
            std::size_t k = std::size_t(n - '0');
            if (params && k < params->size()) out += (*params)[k];
            ++i;
        } else {
            std::size_t end = line.find('%', i + 1);
            if (end == std::string::npos) {
                out.push_back('%');
                continue;
            }
            out += get_var(line.substr(i + 1, end - i - 1));
            i = end;
        }
    }
    return out;
}

}  // namespace emu::shell
