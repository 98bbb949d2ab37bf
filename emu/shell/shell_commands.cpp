// The command interpreter's internal commands: ECHO, SET, TYPE, DIR, CD,
// CLS, VER and MEM, each done through INT 21h and 10h as a program does it.
#include <algorithm>
#include <cstring>

#include "emu/shell/shell.h"
#include "emu/shell/shell_text.h"

namespace emu::shell {

using dos::DosCall;

namespace {

// "D:..." on this machine of one drive.
bool names_another_drive(const std::string& arg) {
    // The cast and toupper make "c:" and "C:" the same drive. An argument without a colon in
    // second place is taken as a path on this one.
    return arg.size() >= 2 && arg[1] == ':' && std::toupper(static_cast<unsigned char>(arg[0])) != 'C';
}
constexpr const char* kInvalidDrive = "Invalid drive specification\r\n";

}  // namespace

// ---- internal commands ---------------------------------------------------------------

void Shell::cmd_echo(DosCall& c, const std::string& args) {
    std::string a = trim(args);
    std::string u = upper(a);
    // Only a wholly empty argument asks for the state; one made of blanks is printed as a line of
    // text.
    if (a.empty() && args.empty()) {
        print(c, echo_ ? "ECHO is on\r\n" : "ECHO is off\r\n");
    } else if (u == "ON") {
        echo_ = true;
    } else if (u == "OFF") {
        echo_ = false;
    } else {
        // The untrimmed text is printed, so blanks around it survive. The trimmed copy serves only
        // to recognise ON and OFF.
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
    // "path=C:\Dos" is stored as PATH, because set_var relies on an upper-case name. The value
    // keeps its case and its blanks, and an empty one removes the variable.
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
    // Function 3Dh with AL 0 opens for reading. Without carry AX is the handle, which has to be
    // saved before later calls bring back other registers.
    const Regs out = path_call(c, 0x3D00, name);
    if (out.carry()) {
        print(c, dos_.major() >= 5 ? "File not found - " + upper(name) + "\r\n" : "File not found\r\n");
        return;
    }
    std::uint16_t handle = out.ax;
    // Each pass reads at most kBufferSize bytes into a buffer in the shell's own segment. Carry or
    // a count of zero ends the loop, and every way out leads to the close below, so a failed read
    // does not keep the handle open.
    for (;;) {
        Regs rd = c.regs();
        rd.ah = 0x3F;
        rd.bx = handle;
        rd.cx = layout::kBufferSize;
        rd.ds = psp_;
        rd.dx = layout::kBuffer;
        Regs got = dos_call(c, rd);
        if ((got.flags & kFlagCarry) || got.ax == 0) break;
        std::string data(got.ax, '\0');
        m_.read_linear(linear(psp_, layout::kBuffer), data.data(), data.size());
        // Ctrl-Z ends a text file under DOS: what stands before it is printed and nothing after it
        // is read.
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
    // A slash ends the pattern as a blank does: "SUB/W" searches SUB, and "/W" alone leaves the
    // pattern empty, which lists everything.
    std::string pattern = upper(args.substr(0, args.find_first_of(" \t/")));
    if (names_another_drive(pattern)) return print(c, kInvalidDrive);
    if (pattern.empty()) pattern = "*.*";
    // A directory named alone is listed whole ("SUB", "SUB\", "\", "C:");
    // a name without an extension stands for every extension.
    const std::size_t name_at = pattern.find_last_of("\\:");
    if (name_at == pattern.size() - 1)
        pattern += "*.*";
    else if (const Regs a = path_call(c, 0x4300, pattern); !a.carry() && (a.cx & dos::attr::kDirectory))
        pattern += "\\*.*";
    else if (pattern.find('.', name_at == std::string::npos ? 0 : name_at) == std::string::npos)
        pattern += ".*";

    // Functions 4Eh and 4Fh keep both the entry found and the state of the search in the DTA. The
    // shell's own must therefore be in force from the first search to the last, and the old one is
    // put back before either way out.
    const FarPtr old_dta = use_own_dta(c);
    Regs got = path_call(c, 0x4E00, pattern, dos::attr::kDirectory);
    // The directory searched, when DOS found it (whether or not anything
    // in it matched); the root when the path named none.
    const std::size_t sep = pattern.find_last_of("\\:");
    const std::size_t from = sep == std::string::npos ? 0 : sep + 1;
    const bool searched =
        dos::to_fcb_name(std::string_view(pattern).substr(from)) &&
        (!got.carry() || got.ax == dos::err::kNoMoreFiles || got.ax == dos::err::kFailOnInt24);
    const std::string dir = searched ? directory_of(c, pattern.substr(0, from)) : std::string("\\");
    print(c, " Volume in drive C has no label\r\n Directory of C:" + dir + "\r\n\r\n");

    unsigned files = 0;
    std::uint64_t bytes = 0;
    std::string out;
    while (!(got.flags & kFlagCarry)) {
        std::uint16_t d = layout::kDta;
        std::uint8_t at = m_.rd8(psp_, std::uint16_t(d + 0x15));
        std::uint16_t time = m_.rd16(psp_, std::uint16_t(d + 0x16));
        std::uint16_t date = m_.rd16(psp_, std::uint16_t(d + 0x18));
        std::uint32_t size = m_.rd32(psp_, std::uint16_t(d + 0x1A));
        // A name in 8.3 form has at most 12 characters, 13 with its closing zero.
        std::string name = m_.read_string(psp_, std::uint16_t(d + 0x1E), 13);
        std::string b = name, e;
        std::size_t dot = name.find('.');
        // The entries "." and ".." stay whole; split at the dot they would leave the name column
        // empty.
        if (dot != std::string::npos && name != "." && name != "..") {
            b = name.substr(0, dot);
            e = name.substr(dot + 1);
        }
        // The hour is in bits 11 to 15 and the minutes in bits 5 to 10: 6DE0h is 13:47, shown as "
        // 1:47p". Hours 0 and 12 both show as 12, told apart by the letter.
        int hour = time >> 11, minute = (time >> 5) & 63;
        // The year counts from 1980 in the top seven bits: 2A69h holds year 21, month 3, day 9 and
        // shows as 03-09-01.
        std::string when =
            format("%02d-%02d-%02d  %2d:%02d%c", (date >> 5) & 15, date & 31, ((date >> 9) + 80) % 100,
                   hour % 12 == 0 ? 12 : hour % 12, minute, hour < 12 ? 'a' : 'p');
        if (at & dos::attr::kDirectory) {
            out += format("%-8s %-3s   <DIR>      %s\r\n", b.c_str(), e.c_str(), when.c_str());
        } else {
            out += format("%-8s %-3s %10u %s\r\n", b.c_str(), e.c_str(), unsigned(size), when.c_str());
            bytes += size;
        }
        // Directories are counted here too, though only files add to the bytes.
        ++files;
        Regs n = c.regs();
        n.ah = 0x4F;
        got = dos_call(c, n);
    }
    restore_dta(c, old_dta);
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
    // DOS decides whether the path will do; whatever the error, the message is the same.
    if (path_call(c, 0x3B00, args).carry()) print(c, "Invalid directory\r\n");
}

// Clears by scrolling the whole screen as one window, then homes the cursor, which the scroll
// leaves where it was.
void Shell::cmd_cls(DosCall& c) {
    Regs q = c.regs();
    q.ah = 0x0F;
    Regs mode = c.guest_int(0x10, q);
    // This BIOS byte holds the number of the last row, not the count of rows; where it is zero, 24
    // stands for a screen of 25.
    std::uint8_t rows = m_.rd8(0x40, 0x84);
    if (rows == 0) rows = 24;
    Regs s = c.regs();
    // AL 0 blanks the window instead of moving it, and BH is the attribute of the blanks.
    s.ax = 0x0600;
    s.bh = 0x07;
    s.cx = 0;
    s.dh = rows;
    // Function 0Fh returned the columns in AH, so 80 makes 79 the right edge. Its BH, the active
    // page, is used for the cursor below.
    s.dl = std::uint8_t(mode.ah - 1);
    c.guest_int(0x10, s);
    Regs p = c.regs();
    p.ah = 0x02;
    p.bh = mode.bh;
    p.dx = 0;
    c.guest_int(0x10, p);
}

void Shell::cmd_ver(DosCall& c) {
    // The minor number takes two digits: 3 and 30 give 3.30, 5 and 0 give 5.00.
    print(c, format("\r\nDOS Version %d.%02d\r\n", dos_.major(), dos_.minor()));
}

void Shell::cmd_mem(DosCall& c) {
    std::string out = "\r\nSegment  Paragraphs  Owner  Name\r\n";
    std::uint32_t free_total = 0, largest = 0;
    for (const auto& b : dos_.memory().walk()) {
        // A block's memory starts one paragraph after its MCB; this is the segment that owners and
        // PSPs refer to.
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
            // The owner is a PSP's segment. The block at that segment is the program itself, the
            // one named at offset 2Ch of the PSP is its environment, and others are listed as
            // data.
            if (seg == b.owner)
                who = prog;
            else if (m_.rd16(b.owner, 0x2C) == seg)
                who = prog + " (environment)";
            else
                who = prog + " (data)";
        }
        out += format(" %04X      %6u     %04X   %s\r\n", b.mcb, unsigned(b.size), b.owner, who.c_str());
    }
    // Sizes are counted in paragraphs of 16 bytes: 1000h paragraphs are 65536 bytes.
    out += format("\r\n%7u bytes total conventional memory\r\n", unsigned(dos::kMemoryTop) * 16);
    out += format("%7u bytes free\r\n", unsigned(free_total * 16));
    out += format("%7u bytes in the largest free block\r\n", unsigned(largest * 16));
    print(c, out);
}

}  // namespace emu::shell
