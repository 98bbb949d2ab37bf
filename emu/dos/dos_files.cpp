// Handles, files and directory search on drive C:, with device errors going
// through the program's critical-error handler (INT 24h).
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>

#include "emu/dos/dos.h"

namespace fs = std::filesystem;

namespace emu::dos {

namespace {

// Areas of the disk in the critical-error flags (bits 1-2).
constexpr std::uint8_t kAreaDos = 0;
constexpr std::uint8_t kAreaFat = 1;
constexpr std::uint8_t kAreaDirectory = 2;
constexpr std::uint8_t kAreaData = 3;

// Marks a free slot in a program's handle table, so no index into sft_ may ever take this value.
constexpr std::uint8_t kNoFile = 0xFF;

// DTA layout of a directory search.
namespace dta {
// From kDrive to kDirectory the fields hold the state of the search: fn_find_first writes them and
// fn_find_next reads them back. From kFoundAttr on they hold the entry found, for the program to
// read.
constexpr std::uint16_t kDrive = 0x00;
constexpr std::uint16_t kPattern = 0x01;
constexpr std::uint16_t kAttributes = 0x0C;
constexpr std::uint16_t kIndex = 0x0D;
constexpr std::uint16_t kDirectory = 0x0F;
constexpr std::uint16_t kFoundAttr = 0x15;
constexpr std::uint16_t kFoundTime = 0x16;
constexpr std::uint16_t kFoundDate = 0x18;
constexpr std::uint16_t kFoundSize = 0x1A;
constexpr std::uint16_t kFoundName = 0x1E;
}  // namespace dta

// Gives a listed name in the blank-padded form that fcb_match compares. The two dot entries are
// copied directly, because to_fcb_name refuses a name with nothing before its first dot. A pattern
// of eleven question marks therefore finds them too.
FcbName fcb_of_entry(const std::string& name) {
    FcbName n;
    std::memset(n.text, ' ', sizeof n.text);
    if (name == "." || name == "..") {
        std::memcpy(n.text, name.data(), name.size());
        return n;
    }
    if (auto f = to_fcb_name(name)) return *f;
    return n;
}

}  // namespace

// Reads the path from guest memory and looks it up from the current directory. With no drive
// mounted it reports an error, so a caller that has tested p.error may use fs_ without testing it
// for null.
Resolved Dos::resolve(DosCall& c, std::uint16_t seg, std::uint16_t off, bool wild) {
    (void)c;
    std::string path = m_.read_string(seg, off, 128);
    if (!fs_) {
        Resolved r;
        r.error = err::kPathNotFound;
        return r;
    }
    return fs_->resolve(path, cwd_, wild);
}

// ---- handles -----------------------------------------------------------------

namespace {
// Finds the table that maps a program's handles to entries of sft_, one byte a handle. FarPtr
// takes the offset first, then the segment.
FarPtr jft_of(const Machine& m, int major, std::uint16_t psp, std::uint16_t* size) {
    if (major >= 3) {
        *size = m.rd16(psp, 0x32);
        // From DOS 3 on the PSP holds the table's size and a far pointer to it, so both are read
        // afresh on each call: a program may have moved or enlarged its table.
        return FarPtr{m.rd16(psp, 0x34), m.rd16(psp, 0x36)};
    }
    *size = 20;
    // Before DOS 3 the table is 20 bytes at a fixed place inside the PSP.
    return FarPtr{0x18, psp};
}
}  // namespace

// Finds a free entry, leaving the first three to the standard handles. The entry still has no
// references when it is returned, so a caller that fails before hand_out can simply return. For
// the same reason, nothing may call this again before the entry is handed out.
int Dos::alloc_sft() {
    for (std::size_t i = 3; i < sft_.size(); ++i)
        if (sft_[i].refs == 0) {
            sft_[i] = OpenFile{};
            return int(i);
        }
    return -1;
}

// Turns a handle of the current program into an index of sft_, or -1. The table lies in guest
// memory, where a program can write anything, so the byte found there is checked against the size
// of sft_ and against entries that are not in use.
int Dos::sft_of_handle(std::uint16_t handle) {
    std::uint16_t size = 0;
    FarPtr jft = jft_of(m_, major_, current_psp(), &size);
    if (handle >= size) return -1;
    std::uint8_t idx = m_.rd8(jft.seg, std::uint16_t(jft.off + handle));
    if (idx == kNoFile || idx >= sft_.size() || sft_[idx].refs == 0) return -1;
    return idx;
}

// Puts the entry in the lowest free slot of the current program's table and counts the reference.
// When the table is full it returns -1 and leaves the entry as it was, so the caller decides what
// becomes of it.
int Dos::new_handle(int sft) {
    std::uint16_t size = 0;
    FarPtr jft = jft_of(m_, major_, current_psp(), &size);
    for (std::uint16_t h = 0; h < size; ++h) {
        if (m_.rd8(jft.seg, std::uint16_t(jft.off + h)) == kNoFile) {
            m_.wr8(jft.seg, std::uint16_t(jft.off + h), std::uint8_t(sft));
            ++sft_[sft].refs;
            return h;
        }
    }
    return -1;
}

// Last step of opening or creating: gives the new entry a handle and returns it in AX. If there is
// no free slot, the host file is closed and the entry cleared here, since nothing else refers to
// it yet. It must not be used for an entry that already has handles.
void Dos::hand_out(DosCall& c, int sft) {
    int h = new_handle(sft);
    if (h < 0) {
        if (sft_[sft].fd >= 0) ::close(sft_[sft].fd);
        sft_[sft] = OpenFile{};
        return c.fail(err::kTooManyOpenFiles);
    }
    c.regs().ax = std::uint16_t(h);
    c.ok();
}

// Drops one reference, and closes the host file when the last one goes. The byte in the handle
// table is left alone, so callers have to clear or overwrite it themselves.
void Dos::close_sft(int i) {
    OpenFile& f = sft_[i];
    if (f.refs <= 0) return;
    if (--f.refs > 0) return;
    if (f.fd >= 0) {
        if (f.written) {
            // A written file takes the time of DOS's clock, and the archive bit.
            std::uint8_t h, mi, s, hs;
            time_of_day(&h, &mi, &s, &hs);
            int y, mo, d, wd;
            date_today(&y, &mo, &d, &wd);
            std::tm tm{};
            // std::tm counts years from 1900 and months from 0, so March 1995 is stored as 95 and
            // 2.
            tm.tm_year = y - 1900;
            tm.tm_mon = mo - 1;
            tm.tm_mday = d;
            tm.tm_hour = h;
            tm.tm_min = mi;
            tm.tm_sec = s;
            // Lets mktime work out whether summer time applies on that day.
            tm.tm_isdst = -1;
            struct timespec ts[2];
            // The DOS clock's fields are read as local time or as UTC, depending on the same
            // option that fn_file_time passes on when it reads the time back. With different
            // rules, a file's time would shift by the zone's offset.
            ts[0].tv_sec = ts[1].tv_sec = m_.options().clock.host_zone ? std::mktime(&tm) : timegm(&tm);
            ts[0].tv_nsec = ts[1].tv_nsec = 0;
            ::futimens(f.fd, ts);
            // Done while f.host is still set, as the reset below clears it.
            if (fs_) fs_->mark_archive(f.host);
        }
        ::close(f.fd);
    }
    f = OpenFile{};
}

// Closes what a program has open. It takes the PSP as an argument, because the program need not be
// the current one.
void Dos::close_handles_of(std::uint16_t psp) {
    std::uint16_t size = 0;
    FarPtr jft = jft_of(m_, major_, psp, &size);
    for (std::uint16_t h = 0; h < size; ++h) {
        std::uint16_t at = std::uint16_t(jft.off + h);
        std::uint8_t idx = m_.rd8(jft.seg, at);
        // Entries without references need no test here, as close_sft returns at once for them.
        if (idx != kNoFile && idx < sft_.size()) close_sft(idx);
        m_.wr8(jft.seg, at, kNoFile);
    }
}

// Fills the first five slots for a program that inherits nothing. Handles 0, 1 and 2 share entry
// 0, handle 3 gets entry 1 and handle 4 entry 2. The slots are overwritten without closing what
// they held, so the table has to be a new one.
void Dos::open_standard_handles(std::uint16_t psp) {
    std::uint16_t size = 0;
    FarPtr jft = jft_of(m_, major_, psp, &size);
    const std::uint8_t standard[5] = {0, 0, 0, 1, 2};
    for (std::uint16_t h = 0; h < 5 && h < size; ++h) {
        m_.wr8(jft.seg, std::uint16_t(jft.off + h), standard[h]);
        ++sft_[standard[h]].refs;
    }
}

// Fills the child's table from the parent's, slot by slot. The child gets the same entries, not
// copies, so both programs move the same file position, and each inherited handle adds a reference
// that the child's own close will drop.
void Dos::inherit_handles(std::uint16_t parent, std::uint16_t child) {
    std::uint16_t psize = 0, csize = 0;
    FarPtr pj = jft_of(m_, major_, parent, &psize);
    FarPtr cj = jft_of(m_, major_, child, &csize);
    for (std::uint16_t h = 0; h < csize; ++h) {
        // The tables may differ in size: the child's slots beyond the end of the parent's are
        // marked free.
        std::uint8_t idx = h < psize ? m_.rd8(pj.seg, std::uint16_t(pj.off + h)) : kNoFile;
        // Files opened "not inherited" (bit 7 of the open mode) stay behind.
        if (idx != kNoFile && (idx >= sft_.size() || sft_[idx].refs == 0 || (sft_[idx].mode & 0x80)))
            idx = kNoFile;
        if (idx != kNoFile) ++sft_[idx].refs;
        m_.wr8(cj.seg, std::uint16_t(cj.off + h), idx);
    }
}

// ---- device errors -------------------------------------------------------------

CritAction Dos::critical_error(DosCall& c, std::uint8_t flags, std::uint8_t drive, std::uint8_t code) {
    // While the handler runs, the critical-error byte is set and DOS counts
    // as not inside a call, so the handler may use the console functions.
    set_error(std::uint16_t(err::kWriteProtect + code));
    m_.wr8(kDosSegment, criterr_offset(), 1);
    m_.wr8(kDosSegment, indos_offset(), std::uint8_t(indos() - 1));
    // The handler gets a copy of the caller's registers. Of what it leaves behind only AL is used,
    // so the interrupted call goes on with its own values.
    Regs r = c.regs();
    // INT 24h takes the flags in AH, the drive in AL, the error code in DI and the address of the
    // device header in BP:SI.
    r.ah = flags;
    r.al = drive;
    r.di = code;
    r.bp = kDosSegment;
    r.si = kDiskDevice;
    Regs out = c.guest_int(0x24, r);
    // Both bytes are put back before the answer is looked at, so they are right again whichever
    // action follows.
    m_.wr8(kDosSegment, criterr_offset(), 0);
    m_.wr8(kDosSegment, indos_offset(), std::uint8_t(indos() + 1));
    // The answer in AL is 0 for ignore, 1 for retry, 2 for abort and 3 for fail.
    std::uint8_t a = out.al;
    if (!at_least(3, 10)) {
        // No "fail" before DOS 3.1: anything but ignore and retry ends the program.
        return a == 0 ? CritAction::Ignore : a == 1 ? CritAction::Retry : CritAction::Abort;
    }
    // An answer the flags do not allow is taken as the next stronger one.
    if (a == 0 && !(flags & 0x20)) a = 3;
    if (a == 1 && !(flags & 0x10)) a = 3;
    if (a > 3) a = 3;
    // This test has to come last, because the lines above turn other answers into fail. With flags
    // 08h a retry becomes 3 and stays fail; with flags 00h it becomes 3 and then 2, abort.
    if (a == 3 && !(flags & 0x08)) a = 2;
    return CritAction(a);
}

// Switches on the drive faults set in the options for the write calls from first up to the current
// count. disk_access passes the count it has just raised, so a fault for call 5 comes in exactly
// at the fifth write access.
void Dos::bring_faults(std::uint64_t first) {
    for (const DriveFaultAt& f : m_.options().dos.faults_at) {
        if (f.at_write_call < first || f.at_write_call > write_calls_) continue;
        switch (f.kind) {
        case DriveFaultAt::Kind::WriteProtect:
            write_protected_ = true;
            break;
        case DriveFaultAt::Kind::NotReady:
            not_ready_ = true;
            break;
        case DriveFaultAt::Kind::Full:
            // Zero means a full disk; a negative value means that no limit is kept. fn_write then
            // stores nothing and returns a count of 0, and no critical error is raised.
            space_left_ = 0;
            break;
        }
    }
}

// Stands for the disk access of a DOS call and returns 0 to go on or a DOS error code. It runs
// guest code, through INT 13h and perhaps INT 24h, so callers must look up again whatever that
// code could have changed. An ignored error also returns 0; ignored, which may be null, tells it
// from a real success.
std::uint16_t Dos::disk_access(DosCall& c, bool write, std::uint8_t area, bool* ignored) {
    if (ignored) *ignored = false;
    // A retry is the same call: only its first access counts.
    if (write) {
        ++write_calls_;
        bring_faults(write_calls_);
    }
    for (;;) {
        // The disk BIOS sees a transfer, so programs watching INT 13h know
        // the disk is busy (and a slow disk makes the call take its time).
        Regs r = c.regs();
        // Asks for one sector, cylinder 0, head 0, sector 1 of the first hard disk, whatever file
        // is meant. The file's own bytes move through the host calls in the callers.
        r.ah = write ? 0x03 : 0x02;
        r.al = 1;
        r.cx = 0x0001;
        r.dx = 0x0080;
        r.es = kDosSegment;
        r.bx = kSectorBuffer;
        Regs out = c.guest_int(0x13, r);
        // No error is -1 and not 0, since 0 is the code for a write-protected disk.
        int code = -1;
        // An error reported by INT 13h comes first; the simulated faults are looked at only when
        // the transfer went well. Of those, not ready goes before write-protected.
        if (out.flags & kFlagCarry) {
            switch (out.ah) {
            case 0x03:
                code = 0x00;
                break;  // write-protected
            case 0x80:
            case 0xAA:
                code = 0x02;
                break;  // not ready
            case 0x04:
                code = 0x08;
                break;  // sector not found
            default:
                code = write ? 0x0A : 0x0B;
                break;
            }
        } else if (not_ready_) {
            code = 0x02;
        } else if (write && write_protected_) {
            code = 0x00;
        }
        if (code < 0) return 0;
        // Bit 0 is set for a write and bits 1-2 hold the area. Writing to the directory gives (2
        // << 1) | 1 = 05h, and from DOS 3.1 on 3Dh with the allowed answers added.
        std::uint8_t flags = std::uint8_t((area << 1) | (write ? 1 : 0));
        if (at_least(3, 10)) flags |= 0x38;  // fail, retry and ignore allowed
        // Drives count from 0 for A: here, so 2 is C:.
        switch (critical_error(c, flags, 2, std::uint8_t(code))) {
        case CritAction::Retry:
            // Goes through INT 13h again and tests the fault flags afresh, so the user is asked
            // again for as long as the cause remains.
            continue;
        case CritAction::Ignore:
            if (ignored) *ignored = true;
            return 0;
        case CritAction::Fail:
            return err::kFailOnInt24;
        case CritAction::Abort:
            // Word 16h of a PSP names the parent. A program that is its own parent has nothing to
            // return to, so the call fails instead of ending it.
            if (m_.rd16(current_psp(), 0x16) == current_psp()) return err::kFailOnInt24;  // the shell itself
            terminate(c, 0, ExitKind::CriticalError);
        }
    }
}

// ---- the file functions, one handler each (the table is in dos_functions.cpp)

// 3Ch and 5Bh: create a file (5Bh only when there is none of that name).
void Dos::create(DosCall& c, bool only_new) {
    // Shared body of 3Ch and 5Bh. All refusals that the lookup can decide come before disk_access,
    // so a call that cannot succeed raises no critical error.
    Regs& r = c.regs();
    Resolved p = resolve(c, r.ds, r.dx);
    if (p.error) return c.fail(p.error);
    std::uint8_t want = r.cl;
    // A device name skips the checks and the disk access. Creating CON, even with 5Bh, just opens
    // the device.
    if (p.device == Device::None) {
        if (want & (attr::kDirectory | attr::kVolume)) return c.fail(err::kAccessDenied);
        if (p.exists && only_new) return c.fail(err::kFileExists);
        if (p.exists && (p.is_dir || (fs_->attributes(p) & attr::kReadOnly)))
            return c.fail(err::kAccessDenied);
        if (std::uint16_t e = disk_access(c, true, kAreaDirectory)) return c.fail(e);
    }
    // The entry is chosen only after disk_access, because a critical-error handler run there could
    // open files and take entries itself.
    int sft = alloc_sft();
    if (sft < 0) return c.fail(err::kTooManyOpenFiles);
    if (p.device != Device::None) {
        sft_[sft].device = p.device;
        sft_[sft].mode = 2;
    } else {
        // Only the file the lookup found is ever truncated; a new name
        // never takes the place of a file that came meanwhile.
        int how = p.exists ? O_TRUNC : O_CREAT | O_EXCL;
        // O_NOFOLLOW makes the open fail if the last part of the host path has become a link since
        // the lookup. O_CLOEXEC keeps the descriptor from programs started on the host.
        int fd = ::open(p.host.c_str(), O_RDWR | how | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return c.fail(err::kAccessDenied);
        // A new file has the attributes asked for, and the archive bit.
        fs_->forget(p.host);
        // Only read-only, hidden and system are taken from CX. A request of 02h gives 22h; a
        // request of 00h gives 20h, the default for a file, which needs no storing once old
        // attributes are forgotten.
        std::uint8_t bits = std::uint8_t((want & 0x07) | attr::kArchive);
        if (bits != attr::kArchive) {
            // A second lookup is needed, because p was filled in before the file existed and
            // set_attributes refuses an entry that does not exist. The descriptor is already open,
            // so a read-only file can still be written through this handle.
            Resolved now = fs_->resolve(p.dos_path(), "\\");
            fs_->set_attributes(now, bits);
        }
        OpenFile& f = sft_[sft];
        f.fd = fd;
        f.host = p.host;
        f.dos_path = p.dos_path();
        f.mode = 2;
        // Even a file that gets no data counts as written, so closing it gives it the time of the
        // DOS clock.
        f.written = true;
    }
    return hand_out(c, sft);
}

// 3Ch: create a file, or empty the one there.
void Dos::fn_create(DosCall& c) { create(c, false); }

// 5Bh: create a new file; one of that name is an error.
void Dos::fn_create_new(DosCall& c) { create(c, true); }

// 3Dh: open a file or device.
void Dos::fn_open(DosCall& c) {
    Regs& r = c.regs();
    // Before DOS 3 only the access bits count. Later the whole byte is kept, since inherit_handles
    // needs bit 7.
    std::uint8_t mode = major_ >= 3 ? r.al : std::uint8_t(r.al & 0x07);
    std::uint8_t access = mode & 0x07;
    // Access is 0 for reading, 1 for writing and 2 for both.
    if (access > 2) return c.fail(err::kInvalidAccessCode);
    Resolved p = resolve(c, r.ds, r.dx);
    if (p.error) return c.fail(p.error);
    if (p.device == Device::None) {
        if (!p.exists) return c.fail(err::kFileNotFound);
        if (p.is_dir) return c.fail(err::kAccessDenied);
        // A read-only file may still be opened for reading.
        if (access != 0 && (fs_->attributes(p) & attr::kReadOnly)) return c.fail(err::kAccessDenied);
        if (std::uint16_t e = disk_access(c, false, kAreaDirectory)) return c.fail(e);
    }
    int sft = alloc_sft();
    if (sft < 0) return c.fail(err::kTooManyOpenFiles);
    if (p.device != Device::None) {
        sft_[sft].device = p.device;
        sft_[sft].mode = mode;
    } else {
        // Write-only access opens the host file for both directions as well. It is fn_read that
        // refuses it, by the mode kept in the entry.
        int flags = (access == 0 ? O_RDONLY : O_RDWR) | O_NOFOLLOW | O_CLOEXEC;
        int fd = ::open(p.host.c_str(), flags);
        if (fd < 0) return c.fail(err::kAccessDenied);
        OpenFile& f = sft_[sft];
        f.fd = fd;
        f.host = p.host;
        f.dos_path = p.dos_path();
        f.mode = mode;
    }
    return hand_out(c, sft);
}

// 3Eh: close a handle.
void Dos::fn_close(DosCall& c) {
    Regs& r = c.regs();
    int sft = sft_of_handle(r.bx);
    if (sft < 0) return c.fail(err::kInvalidHandle);
    // The directory is written only when the last handle of a changed file goes. If that access
    // fails, the handle is still open and the program can close it again.
    if (sft_[sft].written && sft_[sft].refs == 1) {
        if (std::uint16_t e = disk_access(c, true, kAreaDirectory)) return c.fail(e);
    }
    std::uint16_t size = 0;
    FarPtr jft = jft_of(m_, major_, current_psp(), &size);
    // The slot has to be freed here, as close_sft does not know which handle led to the entry.
    m_.wr8(jft.seg, std::uint16_t(jft.off + r.bx), kNoFile);
    close_sft(sft);
    return c.ok();
}

// 3Fh: read from a handle.
void Dos::fn_read(DosCall& c) {
    Regs& r = c.regs();
    int sft = sft_of_handle(r.bx);
    if (sft < 0) return c.fail(err::kInvalidHandle);
    OpenFile& f = sft_[sft];
    // Access 1 is write-only.
    if ((f.mode & 7) == 1) return c.fail(err::kAccessDenied);
    if (f.device != Device::None) {
        r.ax = device_read(c, f.device, r.ds, r.dx, r.cx);
        return c.ok();
    }
    if (std::uint16_t e = disk_access(c, false, kAreaData)) return c.fail(e);
    OpenFile& g = sft_[sft];  // the handler may have run programs; look again
    // Reading uses pread at the entry's own position, so the host descriptor's position plays no
    // part. Handles that share the entry, whether duplicated or inherited, go on where the last
    // one stopped. At or beyond the end of the file AX is 0 with no error, which is how a program
    // sees the end.
    std::vector<std::uint8_t> buf(r.cx);
    ssize_t n = r.cx ? ::pread(g.fd, buf.data(), buf.size(), g.pos) : 0;
    if (n < 0) return c.fail(err::kAccessDenied);
    m_.write_linear(linear(r.ds, r.dx), buf.data(), std::size_t(n));
    g.pos += std::uint32_t(n);
    r.ax = std::uint16_t(n);
    return c.ok();
}

// 40h: write to a handle.
void Dos::fn_write(DosCall& c) {
    Regs& r = c.regs();
    int sft = sft_of_handle(r.bx);
    if (sft < 0) return c.fail(err::kInvalidHandle);
    OpenFile& f = sft_[sft];
    // Access 0 is read-only.
    if ((f.mode & 7) == 0) return c.fail(err::kAccessDenied);
    if (f.device != Device::None) {
        r.ax = device_write(c, f.device, r.ds, r.dx, r.cx);
        return c.ok();
    }
    if (std::uint16_t e = disk_access(c, true, kAreaData)) return c.fail(e);
    OpenFile& g = sft_[sft];
    // Set before anything is stored, because a change of length alone also counts as writing when
    // the file is closed.
    g.written = true;
    if (r.cx == 0) {
        // A write of nothing sets the file's length to the position.
        if (::ftruncate(g.fd, off_t(g.pos)) != 0) return c.fail(err::kAccessDenied);
        r.ax = 0;
        return c.ok();
    }
    std::uint32_t n = r.cx;
    // A negative space_left_ means no limit. With 100 bytes left and CX = 512, 100 bytes are
    // written and AX is 100. The call still succeeds; a program learns of the full disk by
    // comparing AX with CX.
    if (space_left_ >= 0 && std::int64_t(n) > space_left_) n = std::uint32_t(space_left_);  // disk full
    std::vector<std::uint8_t> buf(n);
    m_.read_linear(linear(r.ds, r.dx), buf.data(), n);
    ssize_t w = n ? ::pwrite(g.fd, buf.data(), n, g.pos) : 0;
    if (w < 0) return c.fail(err::kAccessDenied);
    // Takes off what the host really wrote, which can be less than was asked for.
    if (space_left_ >= 0) space_left_ -= w;
    g.pos += std::uint32_t(w);
    r.ax = std::uint16_t(w);
    return c.ok();
}

// 41h: delete a file.
void Dos::fn_delete(DosCall& c) {
    Regs& r = c.regs();
    Resolved p = resolve(c, r.ds, r.dx);
    if (p.error) return c.fail(p.error);
    if (p.device != Device::None) return c.fail(err::kAccessDenied);
    if (!p.exists) return c.fail(err::kFileNotFound);
    // Directories are refused here; they go through 3Ah.
    if (p.is_dir || (fs_->attributes(p) & attr::kReadOnly)) return c.fail(err::kAccessDenied);
    if (std::uint16_t e = disk_access(c, true, kAreaDirectory)) return c.fail(e);
    if (::unlink(p.host.c_str()) != 0) return c.fail(err::kAccessDenied);
    // Drops the attributes kept for this path, or a later file of the same name would take them
    // over.
    fs_->forget(p.host);
    return c.ok();
}

// 42h: move a handle's position.
void Dos::fn_seek(DosCall& c) {
    Regs& r = c.regs();
    int sft = sft_of_handle(r.bx);
    if (sft < 0) return c.fail(err::kInvalidHandle);
    if (r.al > 2) return c.fail(err::kInvalidFunction);
    OpenFile& f = sft_[sft];
    if (f.device != Device::None) {
        // Devices have no position, so every seek on one succeeds and reports 0.
        r.ax = 0;
        r.dx = 0;
        return c.ok();
    }
    // From the current position or the end, CX:DX is a signed distance: FFFFh:FFF0h is -16, so in
    // a file of 100 bytes a seek from the end goes to 84. From the start the same registers are
    // read below as an unsigned position, which reaches beyond 2 GiB.
    std::int64_t offset = std::int32_t((std::uint32_t(r.cx) << 16) | r.dx);
    std::int64_t base = 0;
    if (r.al == 1) base = f.pos;
    if (r.al == 2) {
        struct stat st {};
        if (::fstat(f.fd, &st) != 0) return c.fail(err::kInvalidHandle);
        base = st.st_size;
    } else if (r.al == 0) {
        offset = std::uint32_t((std::uint32_t(r.cx) << 16) | r.dx);
    }
    // A position past the end is accepted. The file does not grow until something is written
    // there, and a read there gives 0 bytes.
    f.pos = std::uint32_t(base + offset);
    r.ax = std::uint16_t(f.pos);
    r.dx = std::uint16_t(f.pos >> 16);
    return c.ok();
}

// 43h: get or set a file's attributes.
void Dos::fn_attributes(DosCall& c) {
    Regs& r = c.regs();
    if (r.al > 1) return c.fail(err::kInvalidFunction);
    Resolved p = resolve(c, r.ds, r.dx);
    if (p.error) return c.fail(p.error);
    // A device name counts as not found here, because only directory entries have attributes.
    if (p.device != Device::None || !p.exists) return c.fail(err::kFileNotFound);
    if (r.al == 0) {
        if (std::uint16_t e = disk_access(c, false, kAreaDirectory)) return c.fail(e);
        r.cx = fs_->attributes(p);
        r.ax = r.cx;  // as DOS leaves it
        return c.ok();
    }
    // The bits that may be set are read-only, hidden, system and archive (01h, 02h, 04h and 20h).
    // A request with the directory or volume bit is refused as a whole, not trimmed.
    if (r.cx & ~0x27u) return c.fail(err::kAccessDenied);
    if (p.is_dir) return c.fail(err::kAccessDenied);
    if (std::uint16_t e = disk_access(c, true, kAreaDirectory)) return c.fail(e);
    if (std::uint16_t e = fs_->set_attributes(p, std::uint8_t(r.cx))) return c.fail(e);
    return c.ok();
}

// 44h: device control, the few questions programs ask.
void Dos::fn_device_control(DosCall& c) {
    Regs& r = c.regs();
    if (r.al == 0x00 || r.al == 0x06 || r.al == 0x07) {
        int sft = sft_of_handle(r.bx);
        if (sft < 0) return c.fail(err::kInvalidHandle);
        const OpenFile& f = sft_[sft];
        if (r.al == 0x00) {
            // Bit 7 of the answer tells a device from a file. For a file the low bits give the
            // drive, 2 for C:, and bit 6 is set while nothing has been written: 0042h before the
            // first write, 0002h after it.
            switch (f.device) {
            case Device::Con:
                r.dx = 0x80D3;
                break;
            case Device::Nul:
                r.dx = 0x8084;
                break;
            case Device::Prn:
                r.dx = 0xA0C0;
                break;
            case Device::Aux:
                r.dx = 0x80C0;
                break;
            case Device::None:
                r.dx = std::uint16_t(0x0002 | (f.written ? 0 : 0x40));
                break;
            }
            r.ax = r.dx;
        } else {
            r.al = 0xFF;  // ready
        }
        return c.ok();
    }
    // Setting the device word is accepted and has no effect.
    if (r.al == 0x01) return c.ok();
    if (r.al == 0x08) {
        // Drive numbers in BL start at 1 for A:, so 3 is C:, and 0 stands for the current drive.
        if (r.bl != 0 && r.bl != 3) return c.fail(err::kInvalidDrive);
        r.ax = 1;  // not removable
        return c.ok();
    }
    return c.fail(err::kInvalidFunction);
}

// 47h: the current directory.
void Dos::fn_current_directory(DosCall& c) {
    Regs& r = c.regs();
    if (r.dl != 0 && r.dl != 3) return c.fail(err::kInvalidDrive);
    // cwd_ starts with a backslash, but DOS gives the path without it. For the root the result is
    // an empty string.
    std::string d = cwd_.size() > 1 ? cwd_.substr(1) : std::string();
    if (d.size() > kMaxDirectoryPath) return c.fail(err::kPathNotFound);  // never cut short
    for (std::size_t i = 0; i < d.size(); ++i) m_.wr8(r.ds, std::uint16_t(r.si + i), std::uint8_t(d[i]));
    m_.wr8(r.ds, std::uint16_t(r.si + d.size()), 0);
    if (major_ >= 5) r.ax = 0x0100;
    return c.ok();
}

// 36h: free space, of a 32 MiB drive of 2 KiB clusters.
void Dos::fn_free_space(DosCall& c) {
    Regs& r = c.regs();
    if (r.dl != 0 && r.dl != 3) {
        // An invalid drive is reported by AX = FFFFh alone; the carry flag is not used for it.
        r.ax = 0xFFFF;
        return;
    }
    constexpr std::uint32_t kCluster = 2048, kClusters = 16384;
    // With no limit set, half the drive is free: 8192 clusters of 2048 bytes, 16 MiB.
    std::uint32_t free = kClusters / 2;
    // Only whole clusters count, so 5000 bytes left give 2 clusters. The cap keeps the free space
    // from exceeding the drive's size.
    if (space_left_ >= 0) free = std::uint32_t(std::min<std::int64_t>(space_left_ / kCluster, kClusters));
    r.ax = 4;    // sectors a cluster
    r.cx = 512;  // bytes a sector
    r.bx = std::uint16_t(free);
    r.dx = std::uint16_t(kClusters);
    return;
}

// 3Bh: change the current directory.
void Dos::fn_change_directory(DosCall& c) {
    Regs& r = c.regs();
    if (!fs_) return c.fail(err::kPathNotFound);
    // resolve_dir also takes the root and paths with a backslash at the end, which resolve
    // refuses.
    Resolved d = fs_->resolve_dir(m_.read_string(r.ds, r.dx, 128), cwd_);
    if (d.error) return c.fail(err::kPathNotFound);
    // The path stored is the one the lookup built: upper case, cut to 8.3, with no dots in it.
    // make_or_remove_directory relies on that when it compares paths as text. After a failure the
    // old directory stays.
    cwd_ = d.dos_dir;
    return c.ok();
}

// 57h: get or set a file's date and time.
void Dos::fn_file_time(DosCall& c) {
    Regs& r = c.regs();
    int sft = sft_of_handle(r.bx);
    if (sft < 0) return c.fail(err::kInvalidHandle);
    if (r.al > 1) return c.fail(err::kInvalidFunction);
    OpenFile& f = sft_[sft];
    if (f.device != Device::None) {
        r.cx = r.dx = 0;
        return c.ok();
    }
    if (r.al == 0) {
        struct stat st {};
        if (::fstat(f.fd, &st) != 0) return c.fail(err::kInvalidHandle);
        // CX gets the time and DX the date.
        to_dos_time(st.st_mtime, &r.cx, &r.dx, m_.options().clock.host_zone);
        return c.ok();
    }
    struct timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = from_dos_time(r.cx, r.dx, m_.options().clock.host_zone);
    ts[0].tv_nsec = ts[1].tv_nsec = 0;
    ::futimens(f.fd, ts);
    // Without this, close_sft would put the DOS clock's time over the one just set. A later write
    // sets the flag again.
    f.written = false;  // the time set stays
    return c.ok();
}

// 56h: rename a file.
void Dos::fn_rename(DosCall& c) {
    Regs& r = c.regs();
    Resolved from = resolve(c, r.ds, r.dx);
    if (from.error) return c.fail(from.error);
    Resolved to = resolve(c, r.es, r.di);
    // A target that is not a usable name, such as one with wildcards, is reported as a bad path,
    // so that "file not found" from the lookups is about the source.
    if (to.error) return c.fail(to.error == err::kFileNotFound ? err::kPathNotFound : to.error);
    if (from.device != Device::None || to.device != Device::None) return c.fail(err::kAccessDenied);
    if (!from.exists) return c.fail(err::kFileNotFound);
    // The target must be free even when it is the same file, so renaming a file to its own name is
    // refused.
    if (from.is_dir || to.exists) return c.fail(err::kAccessDenied);
    if (std::uint16_t e = disk_access(c, true, kAreaDirectory)) return c.fail(e);
    // The new name must still be free: a rename replaces nothing.
    if (::renameat2(AT_FDCWD, from.host.c_str(), AT_FDCWD, to.host.c_str(), RENAME_NOREPLACE) != 0)
        return c.fail(err::kAccessDenied);
    // Kept attributes are stored by path, so they have to follow the file to its new name.
    fs_->moved(from.host, to.host);
    return c.ok();
}

// 39h and 3Ah: make or remove a directory.
void Dos::make_or_remove_directory(DosCall& c, bool make) {
    Regs& r = c.regs();
    Resolved p = resolve(c, r.ds, r.dx);
    if (p.error) return c.fail(err::kPathNotFound);
    // The name is empty when the path ends in "." or "..", which leaves no entry to make or
    // remove.
    if (p.device != Device::None || p.name.empty())
        return c.fail(make ? err::kAccessDenied : err::kPathNotFound);
    // "C:\SUB" becomes "\SUB", the form in which cwd_ is kept.
    std::string path = p.dos_path().substr(2);  // without the drive
    if (std::uint16_t e = disk_access(c, true, kAreaDirectory)) return c.fail(e);
    std::error_code ec;
    if (make) {
        if (p.exists) return c.fail(err::kAccessDenied);
        // The limit does not count the leading backslash.
        if (path.size() - 1 > kMaxDirectoryPath) return c.fail(err::kPathNotFound);  // deeper than DOS goes
        // create_directory returns false without an error code when the directory is already
        // there, so both results are tested.
        if (!fs::create_directory(p.host, ec) || ec) return c.fail(err::kAccessDenied);
        return c.ok();
    }
    if (!p.exists || !p.is_dir) return c.fail(err::kPathNotFound);
    // Refuses the current directory and those above it. The added backslash keeps whole names
    // apart: with "\SUBWAY" as the current directory, "\SUB" can still be removed.
    if (path == cwd_ || cwd_.rfind(path + "\\", 0) == 0) return c.fail(err::kRemoveCurrentDir);
    // Emptiness is judged on the host, so a file whose name DOS cannot show also keeps its
    // directory from being removed.
    if (!fs::is_empty(p.host, ec) || !fs::remove(p.host, ec) || ec) return c.fail(err::kAccessDenied);
    return c.ok();
}

// 39h: make a directory.
void Dos::fn_make_directory(DosCall& c) { make_or_remove_directory(c, true); }

// 3Ah: remove an empty directory.
void Dos::fn_remove_directory(DosCall& c) { make_or_remove_directory(c, false); }

// 45h: a second handle for the same open file.
void Dos::fn_duplicate_handle(DosCall& c) {
    Regs& r = c.regs();
    int sft = sft_of_handle(r.bx);
    if (sft < 0) return c.fail(err::kInvalidHandle);
    // Both handles share one entry and therefore one file position. On failure the entry stays
    // open, since BX still uses it; that is why hand_out is not used here.
    int h = new_handle(sft);
    if (h < 0) return c.fail(err::kTooManyOpenFiles);
    r.ax = std::uint16_t(h);
    return c.ok();
}

// 46h: make handle CX the same as handle BX (closing what CX was).
void Dos::fn_force_duplicate_handle(DosCall& c) {
    Regs& r = c.regs();
    int sft = sft_of_handle(r.bx);
    if (sft < 0) return c.fail(err::kInvalidHandle);
    std::uint16_t size = 0;
    FarPtr jft = jft_of(m_, major_, current_psp(), &size);
    // CX may name a free slot, but it has to lie inside the table.
    if (r.cx >= size) return c.fail(err::kInvalidHandle);
    if (int old = sft_of_handle(r.cx); old >= 0) close_sft(old);
    m_.wr8(jft.seg, std::uint16_t(jft.off + r.cx), std::uint8_t(sft));
    // The slot is written directly here, so the reference that new_handle would add has to be
    // counted by hand.
    ++sft_[sft].refs;
    return c.ok();
}

// ---- directory search ----------------------------------------------------------------

// 4Eh: the first directory entry that matches a pattern.
void Dos::fn_find_first(DosCall& c) {
    Regs& r = c.regs();
    Resolved p = resolve(c, r.ds, r.dx, true);
    // A last component that cannot be a DOS name matches nothing, so it ends the search; a bad
    // directory keeps its own error.
    if (p.error) return c.fail(p.error == err::kFileNotFound ? err::kNoMoreFiles : p.error);
    if (std::uint16_t e = disk_access(c, false, kAreaDirectory)) return c.fail(e);
    auto pattern = to_fcb_name(p.name);
    if (!pattern) return c.fail(err::kNoMoreFiles);
    // The DTA has room for a number, not for a path, so it holds an index into search_dirs_. Known
    // directories are found again and not added twice. Entries must keep their places, as a DTA in
    // guest memory may still refer to them.
    std::size_t id = 0;
    for (; id < search_dirs_.size(); ++id)
        if (search_dirs_[id] == p.dos_dir) break;
    if (id == search_dirs_.size()) search_dirs_.push_back(p.dos_dir);
    // The search goes on from what the DTA holds, so each program (and a
    // pop-up in between) keeps its own.
    FarPtr d = dta();
    m_.wr8(d.seg, std::uint16_t(d.off + dta::kDrive), 3);
    m_.write_linear(linear(d.seg, std::uint16_t(d.off + dta::kPattern)), pattern->text, 11);
    m_.wr8(d.seg, std::uint16_t(d.off + dta::kAttributes), r.cl);
    m_.wr16(d.seg, std::uint16_t(d.off + dta::kIndex), 0);
    m_.wr16(d.seg, std::uint16_t(d.off + dta::kDirectory), std::uint16_t(id));
    // A search that finds nothing still leaves its state in the DTA.
    if (!find_from(c, d, std::uint16_t(id), 0, *pattern, r.cl)) return c.fail(err::kNoMoreFiles);
    c.ok();
}

// 4Fh: the next one, from what the DTA holds.
void Dos::fn_find_next(DosCall& c) {
    // The search is continued from guest memory alone, so a program may switch between several
    // searches by changing the DTA address.
    FarPtr d = dta();
    FcbName pattern;
    // Only the 11 characters come back, not the wild flag, and fcb_match needs no more than these.
    m_.read_linear(linear(d.seg, std::uint16_t(d.off + dta::kPattern)), pattern.text, 11);
    std::uint8_t attrs = m_.rd8(d.seg, std::uint16_t(d.off + dta::kAttributes));
    std::uint16_t index = m_.rd16(d.seg, std::uint16_t(d.off + dta::kIndex));
    std::uint16_t id = m_.rd16(d.seg, std::uint16_t(d.off + dta::kDirectory));
    // The program may have overwritten the DTA, so the number is checked before it is used as an
    // index.
    if (id >= search_dirs_.size()) return c.fail(err::kNoMoreFiles);
    if (std::uint16_t e = disk_access(c, false, kAreaDirectory)) return c.fail(e);
    if (!find_from(c, d, id, index, pattern, attrs)) return c.fail(err::kNoMoreFiles);
    c.ok();
}

// Finds the next match from position index on and writes it, with the new state, to the DTA. The
// index counts entries of the directory listing, not matches, and the listing is made anew for
// each call.
bool Dos::find_from(DosCall& c, FarPtr d, std::uint16_t id, std::uint16_t index, const FcbName& pattern,
                    std::uint8_t attrs) {
    (void)c;
    if (!fs_) return false;
    if (attrs == attr::kVolume) return false;  // the drive has no label
    std::vector<DirEntry> entries = fs_->list(search_dirs_[id]);
    constexpr std::uint8_t kSpecial = attr::kHidden | attr::kSystem | attr::kDirectory;
    for (std::size_t i = index; i < entries.size(); ++i) {
        const DirEntry& e = entries[i];
        // An entry with a hidden, system or directory bit shows up only if each of those bits was
        // asked for. A hidden directory (12h) searched for with 10h leaves 02h and is passed over.
        // Read-only and archive never hide an entry.
        if ((e.attributes & kSpecial) & ~attrs) continue;
        if (!fcb_match(pattern, fcb_of_entry(e.name))) continue;
        // Points past the entry found, or the next call would return it again.
        m_.wr16(d.seg, std::uint16_t(d.off + dta::kIndex), std::uint16_t(i + 1));
        m_.wr8(d.seg, std::uint16_t(d.off + dta::kFoundAttr), e.attributes);
        m_.wr16(d.seg, std::uint16_t(d.off + dta::kFoundTime), e.dos_time);
        m_.wr16(d.seg, std::uint16_t(d.off + dta::kFoundDate), e.dos_date);
        m_.wr32(d.seg, std::uint16_t(d.off + dta::kFoundSize), e.size);
        // An 8.3 name has at most 12 characters with its dot, which leaves room for the closing
        // zero.
        char name[13] = {};
        std::memcpy(name, e.name.data(), std::min<std::size_t>(e.name.size(), 12));
        m_.write_linear(linear(d.seg, std::uint16_t(d.off + dta::kFoundName)), name, sizeof name);
        return true;
    }
    // Moves the index to the end, so a further 4Fh does not go through the same entries again.
    m_.wr16(d.seg, std::uint16_t(d.off + dta::kIndex), std::uint16_t(entries.size()));
    return false;
}

}  // namespace emu::dos
