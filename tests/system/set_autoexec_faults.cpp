// AUTOEXEC.BAT under faults, end to end: TAM-SET.COM is started at the DOS
// prompt of a PC whose card is set to the defaults, the user goes through
// the introduction and the three steps, and the update of the start-up file
// then meets a full disk, a write-protected or not ready drive, read-only
// files and files of awkward sizes and bytes.
//
// After every run AUTOEXEC.BAT is either the complete new file, with the old
// one as AUTOEXEC.B~K, or exactly the old one (or none, when there was
// none); the program says it succeeded (exit status 0 and the reboot
// question) only in the first case. The new text is written under a
// temporary name first, so only a drive that fails between the two renames
// and stays faulty can leave the old file as AUTOEXEC.B~K alone, and the
// box then says so. Every file the run leaves besides those two is one a
// box names, and a second run on a working drive succeeds with the right
// backup.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "emu/dos/dos.h"
#include "tests/system/set_flow_support.h"

using namespace set_flow;
namespace fs = std::filesystem;

namespace {

constexpr const char* kAccessError = "Error in accessing \\AUTOEXEC.BAT";
constexpr const char* kWriteError = "Error in writing \\AUTOEXEC.BAT";
constexpr const char* kNotChanged = "Your AUTOEXEC.BAT file has not been changed.";
constexpr const char* kKeptInBackup = "Your original AUTOEXEC.BAT file is kept in AUTOEXEC.B~K.";
// Followed by the file's name.
constexpr const char* kOlderAside = "Your older AUTOEXEC.B~K file is kept in ";
constexpr const char* kNewLeft = "The new AUTOEXEC.BAT file is left in ";
constexpr const char* kIncompleteLeft = "An incomplete new file is left in ";

constexpr const char* kOldLine = "SET TAMBREL=A240 I5 D3 T2\r\n";
constexpr const char* kNewLine = "SET TAMBREL=A220 I7 D1 T2\r\n";

constexpr std::uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kArchive = 0x20;

// Lines "REM ..." ended by CR LF, exactly `bytes` long (at least 6), each
// line different so that a chunk written twice or left out shows.
std::string rem_lines(std::size_t bytes) {
    std::string out;
    int n = 0;
    while (out.size() < bytes) {
        const std::size_t left = bytes - out.size();
        const std::size_t length = left < 128 ? left : 64;
        std::string line = "REM " + std::to_string(n++) + " ";
        for (char c = 'a'; line.size() < length - 2; c = c == 'z' ? 'a' : char(c + 1)) line += c;
        out += line.substr(0, length - 2) + "\r\n";
    }
    return out;
}

// A file's bytes before the run and what the update makes of them.
struct Text {
    std::string before, after;
};

// The TAMBREL line near the start, then REM lines, the last one without a
// line end: five chunks of the save, the first one ending one byte short
// because the CR LF at offsets 1023 and 1024 is not split.
Text several_chunks() {
    std::string head = std::string("@ECHO OFF\r\n") + kOldLine;
    const std::string rem = rem_lines(1025 - head.size());  // its last CR at offset 1023
    const std::string tail = rem_lines(3900) + "PATH C:\\DOS";
    return {head + rem + tail, "@ECHO OFF\r\n" + std::string(kNewLine) + rem + tail};
}

emu::MachineOptions on_dos(int major, int minor) {
    emu::MachineOptions o = card();
    o.dos.run_autoexec = false;  // the file is data here, not a script
    o.dos.major = major;
    o.dos.minor = minor;
    return o;
}

emu::dos::Dos& dos_of(SetupPC& s) { return *s.pc.machine().find_component<emu::dos::Dos>(); }

std::optional<std::uint8_t> attributes_of(SetupPC& s, const std::string& name) {
    emu::dos::DosFs& drive = *dos_of(s).drive_c();
    const emu::dos::Resolved r = drive.resolve("\\" + name, "\\");
    if (!r.exists) return std::nullopt;
    return drive.attributes(r);
}

void set_attributes(SetupPC& s, const std::string& name, std::uint8_t attributes) {
    emu::dos::DosFs& drive = *dos_of(s).drive_c();
    ASSERT_EQ(0, drive.set_attributes(drive.resolve("\\" + name, "\\"), attributes)) << name;
}

// ---- faults of drive C: ---------------------------------------------------------

enum class Fault { WriteProtected, NotReady };

// Counts the disk transfers TAM-SET's DOS calls make (each try once; for a
// write-protected drive only the writes, the only ones it stops) and
// switches the fault on at the `nth` of them (0: never). Transfers made
// for anyone but TAM-SET find the drive working: the fault is the
// program's to meet.
class DriveFault {
  public:
    DriveFault(SetupPC& s, Fault fault, int nth) : s_(s), fault_(fault), nth_(nth) {
        emu::Machine& m = s.pc.machine();
        program_ = s.pc.program_segment("TAM-SET").value_or(0);
        const emu::FarPtr bios = m.vector(0x13);
        m.set_vector(0x13, m.add_entry([this, bios](emu::ServiceCall& c) {
            if (dos_of(s_).current_psp() != program_) {
                set(false);
            } else if (fault_ == Fault::NotReady || c.regs().ah == 0x03) {
                if (++transfers == nth_) set(true);
            }
            return emu::Step::jump(bios.seg, bios.off);
        }));
    }
    void set(bool on) {
        if (fault_ == Fault::WriteProtected)
            dos_of(s_).set_write_protected(on);
        else
            dos_of(s_).set_not_ready(on);
    }
    int transfers = 0;

  private:
    SetupPC& s_;
    Fault fault_;
    int nth_;
    std::uint16_t program_ = 0;
};

// The byte counts of TAM-SET's writes to files (INT 21h function 40h).
class WriteSizes {
  public:
    explicit WriteSizes(SetupPC& s) {
        emu::Machine& m = s.pc.machine();
        const std::uint16_t program = s.pc.program_segment("TAM-SET").value_or(0);
        const emu::FarPtr dos = m.vector(0x21);
        m.set_vector(0x21, m.add_entry([this, program, dos](emu::ServiceCall& c) {
            if (c.regs().ah == 0x40 && c.regs().bx > 4 && c.return_address().seg == program)
                sizes.push_back(c.regs().cx);
            return emu::Step::jump(dos.seg, dos.off);
        }));
    }
    std::vector<std::uint16_t> sizes;
};

// ---- one run -------------------------------------------------------------------

// The drive as the run finds it.
struct Start {
    std::optional<std::string> autoexec;  // nothing: no AUTOEXEC.BAT
    std::uint8_t attributes = kArchive;
    std::optional<std::string> backup;  // an older AUTOEXEC.B~K
    std::uint8_t backup_attributes = kArchive;
    bool backup_is_directory = false;
    // Paragraphs of memory left free for TAM-SET (0: all there is).
    std::uint16_t memory_left = 0;
};

Start file(const std::string& bytes, std::uint8_t attributes = kArchive) {
    Start s;
    s.autoexec = bytes;
    s.attributes = attributes;
    return s;
}

struct Outcome {
    int status = -1;
    bool reboot_asked = false;
    int questions = 0;  // device errors the user was asked about
    std::string boxes;  // the work area of every box that waited for Enter
    std::optional<std::string> autoexec, backup;
    std::optional<std::uint8_t> attributes, backup_attributes;
    // Files on drive C: the run left besides AUTOEXEC.BAT and AUTOEXEC.B~K.
    std::map<std::string, std::string> new_files;

    bool told(const std::string& text) const { return boxes.find(text) != std::string::npos; }
};

// Answers the device error question number n (from 1) with a key.
using Answer = std::function<const char*(int)>;

// Hooks a test puts in place once the program is loaded and waits at its
// first box, before it touches the start-up file.
using Setup = std::function<void(SetupPC&)>;

std::string work_area(const SetupPC& s) {
    std::string t;
    for (int r = 8; r < 25; ++r) t += s.pc.row_text(r) + "\n";
    return t;
}

bool asks_retry(const SetupPC& s) { return s.idle() && s.text(12, 29, 21) == kRetryQuestion; }

// The introduction and the three steps with the default values on a card
// set to them, each key pressed as soon as the program waits for it.
bool quick_default_steps(SetupPC& s) {
    const auto box = [&](const std::string& line) { return s.waiting_for_enter() && s.shows(line); };
    const auto testing = [&](const std::string& title) {
        return s.waiting_for_enter() && s.title() == title;
    };
    const auto menu = [&](const std::string& title) {
        return s.idle() && s.title() == title && s.pc.row_text(24).find("change option") != std::string::npos;
    };
    const std::function<bool()> waits[] = {
        [&] { return box(kIntroFirst); },
        [&] { return box(kIntroSecond); },
        [&] { return menu(kPortMenu); },
        [&] { return testing("Testing I/O Address 220 Hex"); },
        [&] { return box("Base I/O address is at 220 Hex."); },
        [&] { return menu(kIrqMenu); },
        [&] { return testing("Testing Interrupt 7"); },
        [&] { return box("Interrupt is at interrupt 7."); },
        [&] { return menu(kDmaMenu); },
        [&] { return testing("Testing DMA Channel 1"); },
        [&] { return box("DMA Channel is at channel 1."); },
    };
    for (const auto& wait : waits) {
        if (!s.pc.run_until(wait, 5000)) {
            ADD_FAILURE() << "the steps stopped\n" << s.pc.screen_text();
            return false;
        }
        s.pc.press("Enter", 1);
    }
    return true;
}

// Runs TAM-SET from the prompt to its end: the introduction and the three
// default steps, then every box closed with Enter, every device error
// answered by `answer` (Abort when none is given) and the reboot question,
// if it comes, with Esc.
std::set<std::string> files_on(const SetupPC& s) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(s.pc.drive_c())) names.insert(entry.path().filename());
    names.insert("AUTOEXEC.BAT");
    names.insert("AUTOEXEC.B~K");
    return names;
}

// From the program's first box to its end: the steps, every box, question
// and the reboot question, then what the drive holds.
Outcome play(SetupPC& s, const std::set<std::string>& files_before, const Answer& answer) {
    Outcome o;
    if (!quick_default_steps(s)) return o;
    for (int turn = 0; turn < 60 && !s.ended(); ++turn) {
        const bool asked = s.pc.run_until(
            [&] {
                return s.ended() || asks_retry(s) || s.waiting_for_enter() ||
                       (s.idle() && s.shows(kRebootQuestion));
            },
            10000);
        if (!asked || s.ended()) break;
        if (asks_retry(s)) {
            ++o.questions;
            s.pc.press(answer ? answer(o.questions) : "A", 10);
        } else if (s.shows(kRebootQuestion)) {
            o.reboot_asked = true;
            s.pc.press("Esc", 10);
        } else {
            o.boxes += work_area(s);
            s.pc.press("Enter", 10);
        }
    }
    o.status = s.finish();
    EXPECT_TRUE(dos_of(s).memory().intact()) << "the memory chain after TAM-SET";
    o.autoexec = s.pc.read_file("AUTOEXEC.BAT");
    o.backup = s.pc.read_file("AUTOEXEC.B~K");
    o.attributes = attributes_of(s, "AUTOEXEC.BAT");
    o.backup_attributes = attributes_of(s, "AUTOEXEC.B~K");
    for (const std::string& name : files_on(s))
        if (!files_before.count(name)) o.new_files[name] = s.pc.read_file(name).value_or("(unreadable)");
    return o;
}

Outcome run(SetupPC& s, const Start& start, const Setup& setup = {}, const Answer& answer = {}) {
    if (start.autoexec) s.pc.write_file("AUTOEXEC.BAT", *start.autoexec);
    if (start.backup) s.pc.write_file("AUTOEXEC.B~K", *start.backup);
    if (start.backup_is_directory) fs::create_directory(s.pc.drive_c() / "AUTOEXEC.B~K");
    const std::set<std::string> files_before = files_on(s);
    const auto take_memory = [&] {
        if (!start.memory_left) return;
        emu::dos::McbChain& chain = dos_of(s).memory();
        std::uint16_t error = 0, largest = 0;
        if (!chain.allocate(std::uint16_t(chain.largest_free() - start.memory_left), emu::dos::kOwnerDos,
                            &error, &largest))
            ADD_FAILURE() << "memory not taken: " << error;
    };
    if (!s.start(take_memory) || !s.wait_box(kIntroFirst)) {
        ADD_FAILURE() << "TAM-SET did not start\n" << s.pc.screen_text();
        return Outcome{};
    }
    if (start.autoexec) set_attributes(s, "AUTOEXEC.BAT", start.attributes);
    if (start.backup) set_attributes(s, "AUTOEXEC.B~K", start.backup_attributes);
    if (setup) setup(s);
    return play(s, files_before, answer);
}

// TAM-SET once more at the prompt, on the drive as the last run left it.
Outcome run_again(SetupPC& s) {
    const std::set<std::string> files_before = files_on(s);
    s.start_at_prompt();
    if (!s.wait_box(kIntroFirst)) {
        ADD_FAILURE() << "TAM-SET did not start again\n" << s.pc.screen_text();
        return Outcome{};
    }
    return play(s, files_before, {});
}

std::string names(const std::map<std::string, std::string>& files) {
    std::string out;
    for (const auto& file : files) out += file.first + " ";
    return out;
}

// The names of the files a box says are left, after `prefix`.
std::set<std::string> told_names(const Outcome& o, const std::string& prefix) {
    std::set<std::string> out;
    for (std::size_t at = o.boxes.find(prefix); at != std::string::npos; at = o.boxes.find(prefix, at + 1))
        out.insert(o.boxes.substr(at + prefix.size(), 12));  // AUTOEXEC.~NN
    return out;
}

bool told_left(const Outcome& o) {
    return o.told(kOlderAside) || o.told(kNewLeft) || o.told(kIncompleteLeft);
}

// Every file the run left beside AUTOEXEC.BAT and AUTOEXEC.B~K is one a box
// names, holding what the box says: the older backup, the new text or a
// part of it; and every file a box names is there.
void expect_leftovers_told(const Outcome& o, const Start& start, const std::string& after) {
    const std::set<std::string> older = told_names(o, kOlderAside), complete = told_names(o, kNewLeft),
                                incomplete = told_names(o, kIncompleteLeft);
    for (const auto& [name, bytes] : o.new_files) {
        if (older.count(name)) {
            EXPECT_TRUE(start.backup == bytes) << name << " is not the older backup";
        } else if (complete.count(name)) {
            EXPECT_EQ(after, bytes) << name << " is not the complete new file";
        } else if (incomplete.count(name)) {
            EXPECT_EQ(after.substr(0, bytes.size()), bytes) << name << " is not a part of the new file";
        } else {
            ADD_FAILURE() << name << " was left and no box says so\n" << o.boxes;
        }
    }
    for (const auto& told : {older, complete, incomplete})
        for (const std::string& name : told) EXPECT_TRUE(o.new_files.count(name)) << name << " is not there";
}

std::string shown(const std::optional<std::string>& file) {
    if (!file) return "(no file)";
    return file->size() > 200 ? std::to_string(file->size()) + " bytes" : "\"" + *file + "\"";
}

// The new file is complete and the old one is the backup, with its
// attributes, read-only cleared; the program said so.
void expect_written(const Outcome& o, const Start& start, const std::string& after) {
    EXPECT_EQ(0, o.status);
    EXPECT_TRUE(o.reboot_asked);
    EXPECT_TRUE(o.autoexec == after) << "AUTOEXEC.BAT is " << shown(o.autoexec);
    EXPECT_EQ(kArchive, o.attributes.value_or(0xFF)) << "the new file is a plain one";
    if (start.autoexec || !start.backup) {
        EXPECT_TRUE(o.backup == start.autoexec.value_or("")) << "AUTOEXEC.B~K is " << shown(o.backup);
        EXPECT_EQ(std::uint8_t(start.attributes & ~kReadOnly), o.backup_attributes.value_or(0xFF));
    } else {
        // No file to keep: the older backup stays as it was.
        EXPECT_TRUE(o.backup == start.backup) << "AUTOEXEC.B~K is " << shown(o.backup);
    }
    expect_leftovers_told(o, start, after);
    EXPECT_FALSE(o.told(kNewLeft) || o.told(kIncompleteLeft)) << o.boxes;
    EXPECT_FALSE(o.told(kWriteError) || o.told(kAccessError)) << o.boxes;
}

// The disk is as the run found it: the old file is AUTOEXEC.BAT again, byte
// for byte and with its attributes (or there is none, as before), and
// AUTOEXEC.B~K is the older backup that was there, or there is none; the
// program said it failed.
void expect_kept(const Outcome& o, const Start& start) {
    EXPECT_EQ(1, o.status);
    EXPECT_FALSE(o.reboot_asked);
    EXPECT_TRUE(o.autoexec == start.autoexec) << "AUTOEXEC.BAT is " << shown(o.autoexec);
    if (start.autoexec) {
        EXPECT_EQ(start.attributes, o.attributes.value_or(0xFF));
    }
    if (!start.backup_is_directory) {
        EXPECT_TRUE(o.backup == start.backup) << "AUTOEXEC.B~K is " << shown(o.backup);
        if (start.backup) {
            EXPECT_EQ(start.backup_attributes, o.backup_attributes.value_or(0xFF));
        }
    }
    EXPECT_TRUE(o.new_files.empty()) << names(o.new_files);
    EXPECT_FALSE(told_left(o)) << o.boxes;
    EXPECT_TRUE(o.told(kAccessError) || (o.told(kWriteError) && o.told(kNotChanged))) << o.boxes;
}

// After a device error: what the program said is true and the old file is
// where it said. With the drive working again after the error, that is the
// complete new file with the old one as the backup, or the old file back as
// it was. While the drive stays faulty some of that may be beyond reach:
// the old file's read-only bit may not be set again, files the save made
// may stay (the box names them), and a drive that fails between the two
// renames may leave the old file as the backup alone (the box says so).
void expect_told_the_truth(const Outcome& o, const Start& start, const std::string& after, bool drive_back) {
    if (o.status == 0) {
        expect_written(o, start, after);
    } else if (drive_back) {
        expect_kept(o, start);
    } else {
        EXPECT_EQ(1, o.status);
        EXPECT_FALSE(o.reboot_asked);
        EXPECT_TRUE(o.told(kWriteError) || o.told(kAccessError)) << o.boxes;
        if (o.told(kKeptInBackup)) {
            EXPECT_FALSE(o.autoexec) << "AUTOEXEC.BAT is " << shown(o.autoexec);
            EXPECT_TRUE(o.backup == start.autoexec) << "AUTOEXEC.B~K is " << shown(o.backup);
        } else {
            EXPECT_TRUE(o.told(kAccessError) || o.told(kNotChanged)) << o.boxes;
            EXPECT_TRUE(o.autoexec == start.autoexec) << "AUTOEXEC.BAT is " << shown(o.autoexec);
            if (o.told(kOlderAside)) {
                EXPECT_FALSE(o.backup) << "AUTOEXEC.B~K is " << shown(o.backup);
            } else if (!start.autoexec && !start.backup && o.backup == std::string()) {
                // The empty backup made for a missing file, which the
                // faulty drive would not let go: nothing is lost by it.
            } else {
                EXPECT_TRUE(o.backup == start.backup) << "AUTOEXEC.B~K is " << shown(o.backup);
            }
        }
        expect_leftovers_told(o, start, after);
    }
}

// After a run that failed, on a drive that works again: TAM-SET run once
// more records the settings, with the old file as the backup; files the
// first run left are no obstacle and stay as they were.
void expect_second_run_succeeds(SetupPC& s, const Start& start, const Outcome& first,
                                const std::string& after) {
    SCOPED_TRACE("the second run");
    const Outcome o = run_again(s);
    EXPECT_EQ(0, o.status) << o.boxes;
    EXPECT_TRUE(o.reboot_asked);
    EXPECT_EQ(0, o.questions);
    EXPECT_FALSE(o.told(kWriteError) || o.told(kAccessError) || told_left(o)) << o.boxes;
    EXPECT_TRUE(o.new_files.empty()) << names(o.new_files);
    if (first.autoexec) {
        EXPECT_TRUE(o.autoexec == after) << "AUTOEXEC.BAT is " << shown(o.autoexec);
        EXPECT_TRUE(o.backup == start.autoexec) << "AUTOEXEC.B~K is " << shown(o.backup);
    } else {
        // There was none, or only the old file as the backup was left: a
        // backup there stays.
        EXPECT_TRUE(o.autoexec == std::string(kNewLine)) << "AUTOEXEC.BAT is " << shown(o.autoexec);
        EXPECT_TRUE(o.backup == first.backup.value_or("")) << "AUTOEXEC.B~K is " << shown(o.backup);
        if (start.autoexec) {
            EXPECT_TRUE(o.backup == start.autoexec) << "the old file is the backup";
        }
    }
    for (const auto& [name, bytes] : first.new_files)
        EXPECT_EQ(bytes, s.pc.read_file(name).value_or("")) << name;
}

// What a clean run of the update does on the disk.
struct Measured {
    std::vector<std::uint16_t> writes;  // bytes of each write to a file
    int transfers[2] = {0, 0};          // disk transfers, by the fault that stops them
};

Measured measure(const Start& start, const std::string& after) {
    Measured m;
    SetupPC s(on_dos(6, 22));
    std::optional<WriteSizes> writes;
    std::optional<DriveFault> protect, ready;
    const Outcome o = run(s, start, [&](SetupPC& pc) {
        writes.emplace(pc);
        protect.emplace(pc, Fault::WriteProtected, 0);
        ready.emplace(pc, Fault::NotReady, 0);
    });
    expect_written(o, start, after);
    if (writes) m.writes = writes->sizes;
    if (protect) m.transfers[0] = protect->transfers;
    if (ready) m.transfers[1] = ready->transfers;
    return m;
}

// ---- the tests -----------------------------------------------------------------

// The disk fills at, just before and just after every chunk boundary of
// the save. The new text goes to a file of its own and the old file becomes
// the backup by a rename, so the save's writes are the new file's alone; a
// fill anywhere before its last byte leaves the disk as it was: the old file
// in place, read-only and hidden bits included, and the older backup that
// was there; with no AUTOEXEC.BAT, still none. Room for the whole new file
// lets the save complete, and after a fill a second run with room does.
TEST(SetAutoexecFaults, DiskFullAtEveryChunkOfTheSave) {
    const Text t = several_chunks();
    Start with_file = file(t.before, kArchive | kReadOnly | kHidden);
    with_file.backup = "REM an older backup\r\n";
    with_file.backup_attributes = kArchive | kReadOnly | kHidden;
    Start no_file, no_file_older_backup;
    no_file_older_backup.backup = "REM an older backup\r\n";
    const struct {
        const char* what;
        Start start;
        std::string after;
        std::size_t chunks;
    } cases[] = {
        {"several chunks", with_file, t.after, 4},
        {"no AUTOEXEC.BAT", no_file, kNewLine, 1},
        {"no AUTOEXEC.BAT, an older backup", no_file_older_backup, kNewLine, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Measured m = measure(c.start, c.after);
        ASSERT_GE(m.writes.size(), c.chunks) << "the file spans several chunks";
        std::size_t total = 0;
        for (std::uint16_t n : m.writes) total += n;
        EXPECT_EQ(c.after.size(), total) << "every byte written is the new file's";

        std::vector<std::int64_t> spaces = {0, 1};
        std::int64_t boundary = 0;
        for (std::uint16_t n : m.writes) {
            boundary += n;
            for (std::int64_t d : {-1, 0, 1}) spaces.push_back(boundary + d);
        }
        // A full disk is no device error: every version says so by the
        // count alone. The older ones fill just before each chunk is done.
        for (const auto& [major, minor] : {std::pair{6, 22}, std::pair{3, 0}, std::pair{2, 11}}) {
            if (major != 6 && c.chunks == 1) continue;
            for (std::size_t i = 0; i < spaces.size(); ++i) {
                const std::int64_t space = spaces[i];
                if (major != 6 && i % 3 != 2) continue;
                SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor) + ", room for " +
                             std::to_string(space) + " bytes");
                SetupPC s(on_dos(major, minor));
                const Outcome o =
                    run(s, c.start, [&](SetupPC& pc) { dos_of(pc).set_disk_full_after(space); });
                if (space >= std::int64_t(c.after.size())) {
                    expect_written(o, c.start, c.after);
                } else {
                    expect_kept(o, c.start);
                    dos_of(s).set_disk_full_after(-1);
                    expect_second_run_succeeds(s, c.start, o, c.after);
                }
            }
        }
    }
}

// A drive that turns write-protected or not ready at one disk access of the
// update (every one in turn, from the first read of the old file to the
// last close of the new one), and the user's answers to the device error
// question. On DOS before 3.1 the program gives DOS "ignore" for Abort, and
// DOS goes on as if the call had worked.
enum class Way {
    RetryThenAbort,  // the fault lasts: Retry, then Abort at every question
    AbortWhenBack,   // the drive answers again by the time Abort is pressed
    RetryUntilBack,  // Retry while the fault lasts and once it is over
};
struct FaultCase {
    int major, minor;
    Fault fault;
};

// What the drive holds before the save.
enum class Files { Autoexec, AutoexecAndOlderBackup, None };

void each_disk_access(Way way, std::initializer_list<FaultCase> cases, Files files = Files::Autoexec) {
    // A file that the save writes in two chunks.
    Text t{std::string(kOldLine) + rem_lines(1500), std::string(kNewLine) + rem_lines(1500)};
    Start start = file(t.before);
    if (files == Files::AutoexecAndOlderBackup) {
        start.backup = "REM an older backup\r\n";
        start.backup_attributes = kArchive | kReadOnly;
    }
    if (files == Files::None) {
        start = Start{};
        t.after = kNewLine;
    }
    const Measured m = measure(start, t.after);
    ASSERT_GE(m.writes.size(), files == Files::None ? 1u : 2u) << "the save writes more than one chunk";
    for (const FaultCase& c : cases) {
        const std::string what = std::to_string(c.major) + "." + std::to_string(c.minor) +
                                 (c.fault == Fault::WriteProtected ? ", write-protected" : ", not ready");
        // Open and read the old file; read and clear its attributes, rename
        // it, create, close, open, write and close the new one. The writes
        // among them stop at a write-protected drive.
        const int accesses = m.transfers[c.fault == Fault::WriteProtected ? 0 : 1];
        ASSERT_GT(accesses, 0) << what;
        for (int nth = 1; nth <= accesses; ++nth) {
            SCOPED_TRACE(what + " from disk access " + std::to_string(nth));
            SetupPC s(on_dos(c.major, c.minor));
            std::optional<DriveFault> drive;
            const Outcome o = run(
                s, start, [&](SetupPC& pc) { drive.emplace(pc, c.fault, nth); },
                [&](int question) -> const char* {
                    if (way == Way::RetryThenAbort) return question == 1 ? "R" : "A";
                    if (way == Way::AbortWhenBack) {
                        drive->set(false);
                        return "A";
                    }
                    if (question > 1) drive->set(false);
                    return "R";
                });
            EXPECT_GE(o.questions, way == Way::AbortWhenBack ? 1 : 2) << "the error was met, and met again";
            if (way == Way::RetryUntilBack) {
                expect_written(o, start, t.after);
            } else {
                // Only a fault after the new file is in place, met while
                // the older backup is dropped, leaves the save done; before
                // 3.1 DOS goes on with calls given up on, and the save may
                // be done all the same.
                if (way == Way::RetryThenAbort && c.major * 100 + c.minor >= 310 && !o.told(kOlderAside)) {
                    EXPECT_NE(0, o.status) << "a lasting fault and yet success";
                }
                expect_told_the_truth(o, start, t.after, way == Way::AbortWhenBack);
            }
            if (o.status != 0) {
                drive->set(false);
                expect_second_run_succeeds(s, start, o, t.after);
            }
        }
    }
}

TEST(SetAutoexecFaults, RetryThenAbortWhileTheFaultLasts) {
    each_disk_access(Way::RetryThenAbort, {{6, 22, Fault::WriteProtected},
                                           {3, 0, Fault::WriteProtected},
                                           {2, 11, Fault::WriteProtected},
                                           {6, 22, Fault::NotReady},
                                           {3, 0, Fault::NotReady},
                                           {2, 11, Fault::NotReady}});
}

// With no AUTOEXEC.BAT, there is still none after a save that fails.
TEST(SetAutoexecFaults, RetryThenAbortWithNoAutoexec) {
    each_disk_access(Way::RetryThenAbort,
                     {{6, 22, Fault::WriteProtected}, {6, 22, Fault::NotReady}, {2, 11, Fault::NotReady}},
                     Files::None);
}

// Among these: the drive failing the very check of whether AUTOEXEC.BAT is
// there before the save; the save does not go on to write a new file with
// no backup made.
TEST(SetAutoexecFaults, AbortOnceTheDriveAnswersAgain) {
    each_disk_access(Way::AbortWhenBack,
                     {{6, 22, Fault::NotReady}, {3, 0, Fault::NotReady}, {2, 11, Fault::NotReady}});
}

// With an older backup, which the save moves aside and either drops once
// the new file is complete or gives its name back.
TEST(SetAutoexecFaults, AbortOnceTheDriveAnswersAgainWithAnOlderBackup) {
    each_disk_access(Way::AbortWhenBack,
                     {{6, 22, Fault::NotReady}, {3, 0, Fault::NotReady}, {2, 11, Fault::NotReady}},
                     Files::AutoexecAndOlderBackup);
}

TEST(SetAutoexecFaults, RetryThenAbortWithAnOlderBackup) {
    each_disk_access(Way::RetryThenAbort,
                     {{6, 22, Fault::WriteProtected}, {6, 22, Fault::NotReady}, {2, 11, Fault::NotReady}},
                     Files::AutoexecAndOlderBackup);
}

TEST(SetAutoexecFaults, RetryUntilTheDriveAnswersAgain) {
    each_disk_access(Way::RetryUntilBack, {{6, 22, Fault::NotReady}, {2, 11, Fault::NotReady}});
}

// Files of the sizes around the read chunk and the limits, odd line ends
// and odd bytes. What the update makes of each, byte for byte, with the old
// file as the backup; or, for a file it cannot hold or edit, the old file
// left alone and the access error told.
TEST(SetAutoexecFaults, FilesOfEveryShape) {
    const std::string set_old = kOldLine, set_new = kNewLine;
    const std::string value_first = set_old + rem_lines(16384 - set_old.size());
    struct Case {
        const char* what;
        std::string before;
        std::optional<std::string> after;  // nothing: left alone
    } cases[] = {
        {"0 bytes", "", set_new},
        {"1 byte, a letter", "X", set_new + "X"},
        {"1 byte, a line feed", "\n", set_new + "\r\n"},
        {"1 byte, a carriage return", "\r", set_new + "\r"},
        {"1 byte, a Ctrl-Z", "\x1A", set_new},
        {"16384 bytes, the value in the last line", rem_lines(16384 - set_old.size()) + set_old,
         rem_lines(16384 - set_old.size()) + set_new},
        {"16384 bytes, the value in the first line", value_first,
         set_new + value_first.substr(set_old.size())},
        {"16385 bytes, a CR LF across the first read, a line added", rem_lines(16385),
         set_new + rem_lines(16385)},
        {"16385 bytes, a value to fill in after the =", rem_lines(16385 - 14) + "SET TAMBREL=\r\n",
         rem_lines(16385 - 14) + set_new},
        {"30000 bytes, the value changed in place", set_old + rem_lines(30000 - set_old.size()),
         set_new + rem_lines(30000 - set_old.size())},
        {"30000 bytes, a line added", rem_lines(30000), set_new + rem_lines(30000)},
        {"65534 bytes, a line added", rem_lines(65534), set_new + rem_lines(65534)},
        {"CR-only line ends", "@ECHO OFF\r" + std::string(kOldLine, 25) + "\rPATH C:\\DOS\r",
         "@ECHO OFF\r" + std::string(kNewLine, 25) + "\rPATH C:\\DOS\r"},
        {"LF-only line ends", "@ECHO OFF\n" + std::string(kOldLine, 25) + "\nPATH C:\\DOS\n",
         "@ECHO OFF\r\n" + set_new + "PATH C:\\DOS\r\n"},
        {"a CR before a CR LF", "REM\r\r\n" + set_old, "REM\r\r\n" + set_new},
        {"a NUL in the middle", std::string("REM a\0b\r\n", 9) + set_old, std::nullopt},
        {"a NUL as the last byte", set_old + std::string(1, '\0'), std::nullopt},
        {"a trailing Ctrl-Z", "@ECHO OFF\r\n" + set_old + "\x1A", "@ECHO OFF\r\n" + set_new},
        {"a NUL after the Ctrl-Z", set_old + "\x1A" + std::string(1, '\0') + "REM\r\n", set_new},
        {"a Ctrl-Z as the last byte of the first read",
         value_first.substr(0, 16383) + "\x1A" + rem_lines(2000),
         set_new + value_first.substr(set_old.size(), 16383 - set_old.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetupPC s(on_dos(6, 22));
        const Start start = file(c.before);
        const Outcome o = run(s, start);
        if (c.after) {
            expect_written(o, start, *c.after);
            const bool had_line = c.before.find("SET TAMBREL=") != std::string::npos;
            EXPECT_TRUE(o.told(had_line ? kValueChanged : kLineAdded)) << o.boxes;
        } else {
            expect_kept(o, start);
            EXPECT_TRUE(o.told(kAccessError)) << o.boxes;
        }
    }
}

// The backup takes the old file with its attributes, read-only cleared,
// over an older backup of any attributes. An older backup that cannot be
// removed (a directory of that name) stops the save before anything
// changes.
TEST(SetAutoexecFaults, TheBackupRules) {
    const std::string before = "@ECHO OFF\r\n" + std::string(kOldLine);
    const std::string after = "@ECHO OFF\r\n" + std::string(kNewLine);
    {
        SCOPED_TRACE("a read-only, hidden, system AUTOEXEC.BAT");
        SetupPC s(on_dos(6, 22));
        const Start start = file(before, kArchive | kReadOnly | kHidden | kSystem);
        expect_written(run(s, start), start, after);
    }
    {
        SCOPED_TRACE("an older read-only, hidden AUTOEXEC.B~K");
        SetupPC s(on_dos(6, 22));
        Start start = file(before, kArchive | kReadOnly);
        start.backup = "REM an older backup\r\n";
        start.backup_attributes = kArchive | kReadOnly | kHidden;
        expect_written(run(s, start), start, after);
    }
    {
        SCOPED_TRACE("a directory named AUTOEXEC.B~K");
        SetupPC s(on_dos(6, 22));
        Start start = file(before, kArchive | kReadOnly);
        start.backup_is_directory = true;
        const Outcome o = run(s, start);
        EXPECT_EQ(1, o.status);
        EXPECT_FALSE(o.reboot_asked);
        EXPECT_TRUE(o.autoexec == before) << shown(o.autoexec);
        EXPECT_EQ(start.attributes, o.attributes.value_or(0xFF));
        EXPECT_TRUE(o.told(kWriteError) && o.told(kNotChanged)) << o.boxes;
        EXPECT_TRUE(fs::is_directory(s.pc.drive_c() / "AUTOEXEC.B~K"));
    }
    {
        // Files of the names the save gives its own files (another
        // program's, or ones an earlier save could not remove, a read-only
        // one and a directory among them): the save takes the first free
        // names and leaves those as they were.
        SCOPED_TRACE("an older AUTOEXEC.B~K and files named AUTOEXEC.~00 to ~02");
        SetupPC s(on_dos(6, 22));
        Start start = file(before, kArchive | kReadOnly);
        start.backup = "REM an older backup\r\n";
        const std::string other = "REM someone else's file\r\n";
        s.pc.write_file("AUTOEXEC.~00", other);
        s.pc.write_file("AUTOEXEC.~02", other);
        fs::create_directory(s.pc.drive_c() / "AUTOEXEC.~01");
        std::string calls;  // the files TAM-SET creates and renames
        const Outcome o = run(s, start, [&](SetupPC& pc) {
            set_attributes(pc, "AUTOEXEC.~02", kArchive | kReadOnly);
            emu::Machine& m = pc.pc.machine();
            const emu::FarPtr dos = m.vector(0x21);
            m.set_vector(0x21, m.add_entry([&calls, dos, &m](emu::ServiceCall& c) {
                const emu::Regs& r = c.regs();
                if (r.ah == 0x3C) calls += "create " + m.read_string(r.ds, r.dx, 80) + "\n";
                if (r.ah == 0x56)
                    calls += "rename " + m.read_string(r.ds, r.dx, 80) + " " + m.read_string(r.es, r.di, 80) +
                             "\n";
                return emu::Step::jump(dos.seg, dos.off);
            }));
        });
        expect_written(o, start, after);
        EXPECT_EQ(
            "create \\AUTOEXEC.~03\n"
            "rename \\AUTOEXEC.B~K \\AUTOEXEC.~04\n"
            "rename \\AUTOEXEC.BAT \\AUTOEXEC.B~K\n"
            "rename \\AUTOEXEC.~03 \\AUTOEXEC.BAT\n",
            calls);
        EXPECT_EQ(other, s.pc.read_file("AUTOEXEC.~00").value_or("(none)"));
        EXPECT_EQ(other, s.pc.read_file("AUTOEXEC.~02").value_or("(none)"));
        EXPECT_EQ(kArchive | kReadOnly, attributes_of(s, "AUTOEXEC.~02").value_or(0));
        EXPECT_TRUE(fs::is_directory(s.pc.drive_c() / "AUTOEXEC.~01"));
    }
    {
        // The older backup gives way to the old file only once the new file
        // is complete; when it cannot be written both are as they were.
        SCOPED_TRACE("an older read-only AUTOEXEC.B~K and a full disk");
        SetupPC s(on_dos(6, 22));
        Start start = file(before, kArchive | kReadOnly);
        start.backup = "REM an older backup\r\n";
        start.backup_attributes = kArchive | kReadOnly;
        expect_kept(run(s, start, [](SetupPC& pc) { dos_of(pc).set_disk_full_after(10); }), start);
    }
}

// Files of every size up to the largest the program reads, a line added
// or a value replaced, with the text moved in memory by the whole length of
// the edit: each written byte for byte, the old one kept as the backup. The
// largest grow past 64 KiB.
TEST(SetAutoexecFaults, LargeFiles) {
    for (const std::size_t size : {19000u, 37500u, 60000u, 65534u}) {
        const std::string rem = rem_lines(size);
        // The value replaced in the first line by one as long, a shorter or
        // a longer one (filled in after an = with nothing after it), or a
        // new line added in front of everything.
        const std::string same = std::string(kOldLine) + rem_lines(size - 27);
        const std::string longer = "SET TAMBREL=A240 I10 D3 T2 OLD\r\n" + rem_lines(size - 32);
        const std::string empty = "SET TAMBREL=\r\n" + rem_lines(size - 14);
        const struct {
            const char* what;
            std::string before, after;
            const char* box;
        } cases[] = {
            {"a line added", rem, kNewLine + rem, kLineAdded},
            {"a value replaced", same, kNewLine + same.substr(27), kValueChanged},
            {"a longer value replaced", longer, kNewLine + longer.substr(32), kValueChanged},
            {"a value filled in", empty, kNewLine + empty.substr(14), kValueChanged},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(size) + " bytes, " + c.what);
            ASSERT_EQ(size, c.before.size());
            SetupPC s(on_dos(6, 22));
            const Start start = file(c.before);
            const Outcome o = run(s, start);
            expect_written(o, start, c.after);
            EXPECT_TRUE(o.told(c.box)) << o.boxes;
        }
    }
}

// With little memory left beyond the program's own 64 KiB, the text is
// held in the program's own heap when it fits there; when it fits nowhere
// the file stays as it was and the box says why under the access error.
TEST(SetAutoexecFaults, LittleMemoryForTheText) {
    for (const std::size_t size : {20000u, 50000u}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        SetupPC s(on_dos(6, 22));
        const std::string rem = rem_lines(size - 27);
        Start start = file(std::string(kOldLine) + rem);
        start.backup = "REM an older backup\r\n";
        // The program's 64 KiB, its environment and 16 KiB more.
        start.memory_left = 0x1000 + 0x40 + 0x400;
        const Outcome o = run(s, start);
        if (size == 20000u) {
            expect_written(o, start, kNewLine + rem);
        } else {
            expect_kept(o, start);
            EXPECT_TRUE(o.told(kAccessError)) << o.boxes;
            EXPECT_TRUE(o.told("There is not enough memory to edit it.")) << o.boxes;
        }
        EXPECT_EQ(0, o.questions);
    }
}

// A write-protected drive: the first change the save makes to the disk
// fails, nothing has changed, and the user is asked once. Before DOS 3.1
// Abort stands for "ignore" and DOS goes on as if the call had worked: the
// save goes no further, and only the step that undoes that one call asks
// again.
TEST(SetAutoexecFaults, WriteProtectedDriveAsksOnce) {
    const std::string before = "@ECHO OFF\r\n" + std::string(kOldLine);
    const struct {
        const char* what;
        std::uint8_t attributes;
        bool older_backup;
    } cases[] = {
        {"a plain AUTOEXEC.BAT", kArchive, false},
        {"a read-only AUTOEXEC.BAT", kArchive | kReadOnly, false},
        {"a plain AUTOEXEC.BAT and an older backup", kArchive, true},
        {"a read-only AUTOEXEC.BAT and an older read-only backup", kArchive | kReadOnly, true},
    };
    for (const auto& [major, minor] : {std::pair{6, 22}, std::pair{3, 0}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor) + ", " + c.what);
            SetupPC s(on_dos(major, minor));
            Start start = file(before, c.attributes);
            if (c.older_backup) {
                start.backup = "REM an older backup\r\n";
                start.backup_attributes = kArchive | kReadOnly;
            }
            const Outcome o = run(s, start, [](SetupPC& pc) { dos_of(pc).set_write_protected(true); });
            EXPECT_EQ(major > 3 ? 1 : 2, o.questions);
            expect_kept(o, start);
        }
    }
}

}  // namespace

// Two host files that are both AUTOEXEC.BAT to DOS (names differing only
// in case): DOS refuses the name, TAM-SET says it could not use the file,
// and both files stay exactly as they were.
TEST(SetAutoexecFaults, CaseTwinsOnTheHostAreBothKept) {
    SetupPC s;
    const std::string upper = std::string("@ECHO OFF\r\n") + kOldLine;
    const std::string lower = "REM the other one\r\n";
    const Outcome o = run(s, file(upper), [&](SetupPC& pc) {
        std::ofstream(pc.pc.drive_c() / "autoexec.bat", std::ios::binary) << lower;
    });
    auto host = [&](const char* n) -> std::optional<std::string> {
        std::ifstream in(s.pc.drive_c() / n, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_NE(0, o.status);
    EXPECT_FALSE(o.reboot_asked);
    EXPECT_EQ(host("AUTOEXEC.BAT"), upper);
    EXPECT_EQ(host("autoexec.bat"), lower);
    EXPECT_TRUE(o.told(kAccessError)) << o.boxes;
    EXPECT_FALSE(o.told(kKeptInBackup)) << o.boxes;
}
