// Device errors while TAM-SET works on AUTOEXEC.BAT: DOS calls the
// program's own critical-error handler, which shows the error in a box and
// lets the user retry or make the call fail; without retry the box waits for
// Enter and the call fails.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "emu/dos/dos.h"
#include "tests/system/set_flow_support.h"

using namespace set_flow;

namespace {

constexpr const char* kBefore = "@ECHO OFF\r\nSET TAMBREL=A240 I5 D3 T2\r\n";
constexpr const char* kAfter = "@ECHO OFF\r\nSET TAMBREL=A220 I7 D1 T2\r\n";
constexpr const char* kAccessError = "Error in accessing \\AUTOEXEC.BAT";

emu::MachineOptions quiet_boot() {
    emu::MachineOptions o = card();
    o.dos.run_autoexec = false;  // the file is data here, not a script
    return o;
}

emu::dos::Dos& dos_of(SetupPC& s) { return *s.pc.machine().find_component<emu::dos::Dos>(); }

// The error box of the handler stands in the work area: title "Error",
// the text on row 11, framed by the box.
bool error_box_shows(const SetupPC& s, const std::string& text) {
    if (s.title() != "Error") return false;
    const std::string row = s.pc.row_text(11);
    const auto at = row.find(text);
    return at != std::string::npos && at >= 4 && (std::uint8_t)row[at - 4] == 0xB3 &&
           row.substr(at - 3, 3) == "   " && row[at + text.size()] == ' ';
}
bool asks_retry(const SetupPC& s) { return s.idle() && s.text(12, 29, 21) == kRetryQuestion; }

// Answers every device error with `key` and every waiting box with Enter
// until the program has ended. Returns the number of errors answered.
int answer_until_end(SetupPC& s, const char* key) {
    int errors = 0;
    for (int turn = 0; turn < 20; ++turn) {
        const bool asked =
            s.pc.run_until([&] { return asks_retry(s) || s.waiting_for_enter() || s.ended(); }, 5000);
        if (s.ended()) return errors;
        if (!asked) break;
        if (asks_retry(s)) {
            ++errors;
            s.pc.press(key);
        } else if (s.waiting_for_enter()) {
            EXPECT_FALSE(s.shows(kRebootQuestion));
            s.pc.press("Enter");
        }
    }
    return errors;
}

// The save meets a write-protected drive. R retries the same disk access
// (DOS tries the transfer again and the error comes back); A makes the call
// fail, and the file stays as it was.
TEST(SetFlowCritical, WriteProtectedDuringTheSaveRetryThenAbort) {
    SetupPC s(quiet_boot());
    s.pc.write_file("AUTOEXEC.BAT", kBefore);
    ASSERT_TRUE(s.start());
    s.default_steps();
    ASSERT_TRUE(s.wait_box(kValueChanged)) << s.pc.screen_text();
    DiskTransferCount transfers(s.pc.machine());
    dos_of(s).set_write_protected(true);
    s.pc.press("Enter");

    ASSERT_TRUE(s.pc.run_until([&] {
        return error_box_shows(s, "Drive C - write-protected.") && asks_retry(s);
    })) << s.pc.screen_text();
    EXPECT_EQ(kBox, s.attr(12, 29));
    EXPECT_FALSE(s.shows(kEnterPrompt)) << "a box that asks does not wait for Enter";
    for (const char* ignored : {"Enter", "Space", "Shift+X"}) {
        s.pc.press(ignored, 100);
        EXPECT_TRUE(asks_retry(s)) << ignored;
    }
    const int tries = transfers.count;
    s.pc.press("R");
    ASSERT_TRUE(s.pc.run_until([&] { return transfers.count == tries + 1 && asks_retry(s); }))
        << s.pc.screen_text();
    EXPECT_TRUE(error_box_shows(s, "Drive C - write-protected."));
    s.pc.press("Shift+A");

    answer_until_end(s, "A");
    EXPECT_EQ(1, s.finish());
    s.expect_left_clean();
    EXPECT_EQ(kBefore, s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"));
}

// Retried once the drive takes writes again, the save completes and the
// reboot question follows.
TEST(SetFlowCritical, RetryAfterTheDriveIsWritableCompletesTheSave) {
    SetupPC s(quiet_boot());
    s.pc.write_file("AUTOEXEC.BAT", kBefore);
    ASSERT_TRUE(s.start());
    s.default_steps();
    ASSERT_TRUE(s.wait_box(kValueChanged)) << s.pc.screen_text();
    dos_of(s).set_write_protected(true);
    s.pc.press("Enter");
    ASSERT_TRUE(s.pc.run_until([&] {
        return error_box_shows(s, "Drive C - write-protected.") && asks_retry(s);
    })) << s.pc.screen_text();
    dos_of(s).set_write_protected(false);
    s.pc.press("r");

    ASSERT_TRUE(s.pc.run_until([&] { return s.shows(kRebootQuestion); })) << s.pc.screen_text();
    EXPECT_EQ(kAfter, s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"));
    EXPECT_EQ(kBefore, s.pc.read_file("AUTOEXEC.B~K").value_or("(none)"));
    s.pc.press("Esc");
    EXPECT_EQ(0, s.finish());
}

// Before DOS 3.1 there is no "fail" answer and no flag that allows retry:
// the question offers Retry or Abort all the same, and Abort leaves the save
// as on later versions: the old file back in place, the error told in a
// box, the program ended through its own exit.
struct OldDos {
    int major, minor;
};
constexpr OldDos kVersions[] = {{2, 11}, {3, 0}, {3, 30}};
constexpr const char* kWriteError = "Error in writing \\AUTOEXEC.BAT";
constexpr const char* kNotChanged = "Your AUTOEXEC.BAT file has not been changed.";

emu::MachineOptions on_dos(OldDos v) {
    emu::MachineOptions o = quiet_boot();
    o.dos.major = v.major;
    o.dos.minor = v.minor;
    return o;
}

// Starts TAM-SET, goes through the default steps and makes the drive
// write-protected just before the save, until the handler asks.
void protected_at_save(SetupPC& s) {
    s.pc.write_file("AUTOEXEC.BAT", kBefore);
    ASSERT_TRUE(s.start());
    s.default_steps();
    ASSERT_TRUE(s.wait_box(kValueChanged)) << s.pc.screen_text();
    dos_of(s).set_write_protected(true);
    s.pc.press("Enter");
    ASSERT_TRUE(s.pc.run_until([&] {
        return error_box_shows(s, "Drive C - write-protected.") && asks_retry(s);
    })) << s.pc.screen_text();
}

TEST(SetFlowCritical, AbortOnEveryVersionKeepsTheOldFileAndEndsTheProgram) {
    for (const OldDos v : kVersions) {
        SCOPED_TRACE(std::to_string(v.major) + "." + std::to_string(v.minor));
        SetupPC s(on_dos(v));
        protected_at_save(s);
        if (HasFatalFailure()) return;

        bool told = false;
        for (int turn = 0; turn < 20 && !s.ended(); ++turn) {
            if (!s.pc.run_until([&] { return asks_retry(s) || s.waiting_for_enter() || s.ended(); }, 5000))
                break;
            if (asks_retry(s)) {
                s.pc.press("A");
            } else if (s.waiting_for_enter()) {
                EXPECT_FALSE(s.shows(kRebootQuestion));
                if (s.shows(kWriteError) && s.shows(kNotChanged)) told = true;
                s.pc.press("Enter");
            }
        }
        EXPECT_TRUE(told) << "the failed save is told in a box";
        EXPECT_EQ(1, s.finish());
        s.expect_left_clean();
        EXPECT_EQ(kBefore, s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"));
        EXPECT_FALSE(s.pc.read_file("AUTOEXEC.B~K").has_value()) << "the old file went back to its name";
    }
}

TEST(SetFlowCritical, RetryOnEveryVersionOnceTheDriveIsWritableCompletesTheSave) {
    for (const OldDos v : kVersions) {
        SCOPED_TRACE(std::to_string(v.major) + "." + std::to_string(v.minor));
        SetupPC s(on_dos(v));
        protected_at_save(s);
        if (HasFatalFailure()) return;
        dos_of(s).set_write_protected(false);
        s.pc.press("R");

        ASSERT_TRUE(s.pc.run_until([&] { return s.shows(kRebootQuestion); })) << s.pc.screen_text();
        EXPECT_EQ(kAfter, s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"));
        EXPECT_EQ(kBefore, s.pc.read_file("AUTOEXEC.B~K").value_or("(none)"));
        s.pc.press("Esc");
        EXPECT_EQ(0, s.finish());
        s.expect_left_clean();
    }
}

// Write-protects the drive at the `nth` disk write once the new file is
// there under its temporary name: 1 is the first write of its text, 3 the
// rename of the old file to AUTOEXEC.B~K.
class ProtectOnceUnderWay {
  public:
    ProtectOnceUnderWay(SetupPC& s, int nth) {
        emu::Machine& m = s.pc.machine();
        const emu::FarPtr bios = m.vector(0x13);
        m.set_vector(0x13, m.add_entry([this, &s, nth, bios](emu::ServiceCall& c) {
            if (c.regs().ah == 0x03 && s.pc.read_file("AUTOEXEC.~00") && ++writes == nth)
                dos_of(s).set_write_protected(true);
            return emu::Step::jump(bios.seg, bios.off);
        }));
    }
    int writes = 0;
};

// Answered Abort once the new file is under way: on DOS before 3.1 the
// calls went on as if they had worked, yet the new file goes and the old
// one is back under its name.
TEST(SetFlowCritical, AbortWhileWritingTheNewFileKeepsTheOldOne) {
    for (const OldDos v : {kVersions[0], kVersions[1]}) {
        for (int nth : {1, 3}) {
            SCOPED_TRACE(std::to_string(v.major) + "." + std::to_string(v.minor) + " write " +
                         std::to_string(nth));
            SetupPC s(on_dos(v));
            s.pc.write_file("AUTOEXEC.BAT", kBefore);
            ASSERT_TRUE(s.start());
            s.default_steps();
            ASSERT_TRUE(s.wait_box(kValueChanged)) << s.pc.screen_text();
            ProtectOnceUnderWay protect(s, nth);
            s.pc.press("Enter");
            EXPECT_GE(answer_until_end(s, "A"), 1);
            EXPECT_EQ(1, s.finish());
            s.expect_left_clean();
            EXPECT_EQ(kBefore, s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"));
            EXPECT_FALSE(s.pc.read_file("AUTOEXEC.B~K").has_value());
            EXPECT_FALSE(s.pc.read_file("AUTOEXEC.~00").has_value());
        }
    }
}

// A device error as DOS reports it: the flags in AH, the drive in AL, the
// code in DI, the device header at BP:SI.
struct DeviceError {
    std::uint8_t ah, al;
    std::uint16_t di;
    enum class Header { Disk, Printer, OwnName } header;
};

// Makes TAM-SET's first opening of a file meet `error`: DOS's critical-error
// handler is called as DOS calls it, with segment registers that are not
// the program's, and the open fails when the handler answers "fail".
class DeviceErrorOnOpen {
  public:
    DeviceErrorOnOpen(SetupPC& s, DeviceError error) {
        emu::Machine& m = s.pc.machine();
        const emu::FarPtr dos = m.vector(0x21);
        m.set_vector(0x21, m.add_entry([this, &s, &m, error, dos](emu::ServiceCall& c) {
            const auto program = s.pc.program_segment("TAM-SET");
            if (sent || c.regs().ah != 0x3D || !program || c.return_address().seg != *program)
                return emu::Step::jump(dos.seg, dos.off);
            emu::Regs r = c.regs();
            r.ah = error.ah;
            r.al = error.al;
            r.di = error.di;
            switch (error.header) {
            case DeviceError::Header::Disk:
                r.bp = emu::dos::kDosSegment, r.si = emu::dos::kDiskDevice;
                break;
            case DeviceError::Header::Printer:
                r.bp = emu::dos::kDosSegment, r.si = emu::dos::kPrnDevice;
                break;
            case DeviceError::Header::OwnName:
                // A driver of its own, its header in the program's unused FCB area.
                for (int i = 0; i < 8; ++i) m.wr8(*program, std::uint16_t(0x5C + 0x0A + i), "SOUNDDEV"[i]);
                r.bp = *program, r.si = 0x5C;
                break;
            }
            r.ds = 0xB800;
            r.es = 0x0040;
            r.bx = 0x1111, r.cx = 0x2222, r.dx = 0x3333;
            sent = r;
            return emu::Step::invoke(0x24, r, [this, dos](emu::ServiceCall& c) {
                answer = c.result();
                if (answer->al != 3) return emu::Step::jump(dos.seg, dos.off);
                c.regs().ax = 0x53;  // failed on the handler's answer
                c.set_carry(true);
                return emu::Step::done();
            });
        }));
    }
    std::optional<emu::Regs> sent, answer;
};

TEST(SetFlowCritical, TheErrorBoxNamesTheDriveOrDeviceAndTheError) {
    struct Case {
        DeviceError error;
        const char* text;
        const char* key;  // the answer; without retry the box waits and this key is ignored
        std::uint8_t action;
    } cases[] = {
        {{0x38, 0x00, 0x0000, DeviceError::Header::Disk}, "Drive A - write-protected.", "r", 1},
        {{0x88, 0x00, 0x0002, DeviceError::Header::Printer}, "PRN - driver not ready.", "R", 3},
        {{0x28, 0x82, 0x000B, DeviceError::Header::Disk}, "Drive C - read error.", "R", 3},
        {{0x98, 0x00, 0x000C, DeviceError::Header::OwnName}, "SOUNDDEV - general error.", "Shift+A", 3},
        {{0x39, 0x01, 0x000A, DeviceError::Header::Disk}, "Drive B - write error.", "a", 3},
        {{0x08, 0x03, 0x0007, DeviceError::Header::Disk}, "Drive D - access error.", "Esc", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetupPC s(quiet_boot());
        s.pc.write_file("AUTOEXEC.BAT", kBefore);
        ASSERT_TRUE(s.start());
        DeviceErrorOnOpen inject(s, c.error);
        s.default_steps();

        const bool retry = (c.error.ah & 0x10) != 0;
        ASSERT_TRUE(s.pc.run_until([&] { return error_box_shows(s, c.text) && s.idle(); }))
            << s.pc.screen_text();
        if (retry) {
            EXPECT_TRUE(asks_retry(s));
            EXPECT_FALSE(s.shows(kEnterPrompt));
            s.pc.press(c.key);
        } else {
            ASSERT_TRUE(s.waiting_for_enter()) << s.pc.screen_text();
            EXPECT_EQ(std::string::npos, s.pc.row_text(12).find(kRetryQuestion));
            const int bottom = s.row_of(kEnterPrompt);
            EXPECT_EQ(0xD4, s.ch(bottom, s.pc.row_text(bottom).find('\xD4'))) << "double bottom border";
            s.pc.press(c.key, 200);
            EXPECT_TRUE(s.waiting_for_enter()) << "only Enter closes it";
            s.pc.press("Enter");
        }
        ASSERT_TRUE(s.pc.run_until([&] { return inject.answer.has_value(); })) << s.pc.screen_text();

        // AL is the answer; everything else goes back as it came.
        const emu::Regs& in = *inject.sent;
        const emu::Regs& out = *inject.answer;
        EXPECT_EQ(c.action, out.al);
        EXPECT_EQ(in.ah, out.ah);
        EXPECT_EQ(in.bx, out.bx);
        EXPECT_EQ(in.cx, out.cx);
        EXPECT_EQ(in.dx, out.dx);
        EXPECT_EQ(in.si, out.si);
        EXPECT_EQ(in.di, out.di);
        EXPECT_EQ(in.bp, out.bp);
        EXPECT_EQ(in.ds, out.ds);
        EXPECT_EQ(in.es, out.es);

        if (c.action == 1) {
            // Retried: the open goes through and the update carries on.
            s.enter_box(kValueChanged);
            ASSERT_TRUE(s.pc.run_until([&] { return s.shows(kRebootQuestion); })) << s.pc.screen_text();
            s.pc.press("Esc");
            EXPECT_EQ(0, s.finish());
            EXPECT_EQ(kAfter, s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"));
        } else {
            // Failed: the update reports it and the program ends without
            // the reboot question.
            s.enter_box(kAccessError);
            EXPECT_EQ(1, s.finish());
            s.expect_left_clean();
            EXPECT_EQ(kBefore, s.pc.read_file("AUTOEXEC.BAT").value_or("(none)"));
        }
    }
}

}  // namespace
