// Programs: loading a .COM file with its PSP and environment, and ending a
// program the way DOS does, which is what resident programs rely on when
// they remove themselves.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "emu/dos/dos.h"

namespace emu::dos {

namespace {
constexpr std::uint32_t kMaxComSize = 0xFF00;
constexpr std::uint16_t kStackParas = 0x10;  // at least this much stack above the image
}  // namespace

std::uint16_t Dos::copy_environment(std::uint16_t from_env, const std::string& program_path,
                                    std::uint16_t owner, std::uint16_t* error) {
    std::string data;
    if (from_env) {
        // The source block's size, from its memory control block when it has
        // one; an environment is never longer than 32 KiB.
        std::uint32_t limit = 0x8000;
        std::uint16_t mcb = std::uint16_t(from_env - 1);
        std::uint8_t kind = m_.rd8(mcb, 0);
        if (kind == 'M' || kind == 'Z')
            limit = std::min<std::uint32_t>(limit, std::uint32_t(m_.rd16(mcb, 3)) * 16);
        std::uint32_t i = 0;
        while (i < limit && m_.rd8(from_env, std::uint16_t(i)) != 0) {
            while (i < limit && m_.rd8(from_env, std::uint16_t(i)) != 0)
                data.push_back(char(m_.rd8(from_env, std::uint16_t(i++))));
            data.push_back('\0');
            ++i;
        }
    }
    data.push_back('\0');
    if (data.size() == 1) data.push_back('\0');
    if (major_ >= 3) {
        // After the variables: a count of strings (1) and the program's path.
        data.push_back('\x01');
        data.push_back('\0');
        data += program_path;
        data.push_back('\0');
    }
    std::uint16_t paras = std::uint16_t((data.size() + 15) / 16);
    std::uint16_t largest = 0;
    std::uint16_t seg = mcb_.allocate(paras, owner, error, &largest);
    if (!seg) return 0;
    m_.fill_linear(linear(seg, 0), 0, std::size_t(paras) * 16);
    m_.write_linear(linear(seg, 0), data.data(), data.size());
    return seg;
}

void Dos::exec(DosCall& c) {
    Regs& r = c.regs();
    if (r.al != 0x00) return c.fail(err::kInvalidFunction);  // only load-and-run
    Resolved p = resolve(c, r.ds, r.dx);
    if (p.error) return c.fail(p.error);
    if (p.device != Device::None || !p.exists || p.is_dir) return c.fail(err::kFileNotFound);
    if (std::uint16_t e = disk_access(c, false, 3)) return c.fail(e);

    std::vector<std::uint8_t> image;
    {
        int fd = ::open(p.host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return c.fail(err::kAccessDenied);
        std::uint8_t buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) {
            image.insert(image.end(), buf, buf + n);
            if (image.size() > kMaxComSize) break;
        }
        ::close(fd);
    }
    if (image.size() >= 2 && ((image[0] == 'M' && image[1] == 'Z') || (image[0] == 'Z' && image[1] == 'M')))
        return c.fail(0x0B);  // relocatable programs are not supported here
    if (image.size() > kMaxComSize) return c.fail(err::kInsufficientMemory);

    std::uint16_t env_param = m_.rd16(r.es, r.bx);
    FarPtr tail{m_.rd16(r.es, std::uint16_t(r.bx + 2)), m_.rd16(r.es, std::uint16_t(r.bx + 4))};
    FarPtr fcb1{m_.rd16(r.es, std::uint16_t(r.bx + 6)), m_.rd16(r.es, std::uint16_t(r.bx + 8))};
    FarPtr fcb2{m_.rd16(r.es, std::uint16_t(r.bx + 10)), m_.rd16(r.es, std::uint16_t(r.bx + 12))};
    std::uint16_t parent = current_psp();

    // The environment first, then all the rest of memory for the program.
    std::uint16_t error = 0;
    std::uint16_t env =
        copy_environment(env_param ? env_param : m_.rd16(parent, 0x2C), p.dos_path(), parent, &error);
    if (!env) return c.fail(error ? error : err::kInsufficientMemory);
    std::uint16_t largest = mcb_.largest_free();
    std::uint32_t needed = (0x100 + image.size() + 15) / 16 + kStackParas;
    if (largest < needed) {
        mcb_.release(env);
        return c.fail(err::kInsufficientMemory);
    }
    std::uint16_t largest2 = 0;
    std::uint16_t psp = mcb_.allocate(largest, parent, &error, &largest2);
    if (!psp) {
        mcb_.release(env);
        return c.fail(error);
    }
    mcb_.set_owner(psp, psp);
    mcb_.set_owner(env, psp);
    std::string name = p.name;
    if (major_ >= 4) mcb_.set_name(psp, name.substr(0, name.find('.')));

    // Where the program ends is the return address of this call.
    m_.set_vector(0x22, c.service().return_address());
    build_psp(psp, parent, env, std::uint16_t(psp + largest));
    inherit_handles(parent, psp);
    auto copy_fcb = [this, psp](FarPtr from, std::uint16_t to) {
        std::uint8_t fcb[16];
        m_.read_linear(from.linear(), fcb, sizeof fcb);
        m_.write_linear(linear(psp, to), fcb, sizeof fcb);
    };
    if (fcb1.seg || fcb1.off) copy_fcb(fcb1, 0x5C);
    if (fcb2.seg || fcb2.off) copy_fcb(fcb2, 0x6C);
    if (tail.seg || tail.off) {
        std::uint8_t len = std::min<std::uint8_t>(m_.rd8(tail.seg, tail.off), 126);
        m_.wr8(psp, 0x80, len);
        for (std::uint16_t i = 0; i <= len; ++i)
            m_.wr8(psp, std::uint16_t(0x81 + i), m_.rd8(tail.seg, std::uint16_t(tail.off + 1 + i)));
        m_.wr8(psp, std::uint16_t(0x81 + len), 0x0D);
    }
    std::uint32_t base = linear(psp, 0x100);
    m_.write_linear(base, image.data(), image.size());
    m_.invalidate_code(linear(psp, 0), base + std::uint32_t(image.size()));

    register_program(psp, name);
    note_program_loaded(name, psp);
    set_current_psp(psp);
    set_dta(FarPtr{0x80, psp});

    // Into the program: CS = DS = ES = SS = the PSP, a zero word on the
    // stack so that a near RET reaches the INT 20h at offset 0.
    std::uint32_t bytes = std::uint32_t(largest) * 16;
    std::uint16_t sp = bytes >= 0x10000 ? 0xFFFE : std::uint16_t(bytes - 2);
    m_.wr16(psp, sp, 0);
    r.ax = 0;
    r.bx = 0;
    r.cx = 0x00FF;
    r.dx = psp;
    r.si = 0x100;
    r.di = sp;
    r.bp = 0x091C;
    r.cs = r.ds = r.es = r.ss = psp;
    r.sp = sp;
    r.eflags = 0x0202;
    m_.wr8(kDosSegment, indos_offset(), std::uint8_t(indos() - 1));
    c.leave_to(FarPtr{0x100, psp});
}

void Dos::terminate(DosCall& c, std::uint8_t code, ExitKind kind, std::uint16_t keep_paras) {
    std::uint16_t psp = current_psp();
    std::uint16_t parent = m_.rd16(psp, 0x16);
    if (psp == 0 || parent == psp) {
        // The command interpreter at the root has nowhere to go back to.
        leave(c);
        c.end_with(Step::done());
    }
    m_.wr16(kDosSegment, kSda + sda::kReturnCode, std::uint16_t(code | (std::uint16_t(kind) << 8)));
    // The vectors the program may have changed are put back from its PSP.
    FarPtr end_address{m_.rd16(psp, 0x0A), m_.rd16(psp, 0x0C)};
    m_.set_vector(0x22, end_address);
    m_.set_vector(0x23, FarPtr{m_.rd16(psp, 0x0E), m_.rd16(psp, 0x10)});
    m_.set_vector(0x24, FarPtr{m_.rd16(psp, 0x12), m_.rd16(psp, 0x14)});
    bool was_resident = false;
    for (const auto& p : programs_)
        if (p.psp == psp && !p.running && p.resident) was_resident = true;
    if (kind == ExitKind::Resident) {
        std::uint16_t largest = 0;
        mcb_.resize(psp, keep_paras, &largest);
    } else {
        close_handles_of(psp);
        mcb_.release_owned_by(psp);
    }
    exits_.push_back({program_name(psp), psp, code, kind});
    if (was_resident)
        note_resident_gone(psp);
    else
        note_program_exit(psp, code, kind == ExitKind::Resident);

    set_current_psp(parent);
    set_dta(FarPtr{0x80, parent});
    m_.wr8(kDosSegment, criterr_offset(), 0);
    m_.wr8(kDosSegment, indos_offset(), std::uint8_t(indos() ? indos() - 1 : 0));

    // On with the parent where it made its last DOS call: its registers
    // from that call's frame, and the end address instead of the return.
    std::uint16_t ss = m_.rd16(parent, 0x30), sp = m_.rd16(parent, 0x2E);
    Regs& r = c.regs();
    r.ax = m_.rd16(ss, sp);
    r.bx = m_.rd16(ss, std::uint16_t(sp + 2));
    r.cx = m_.rd16(ss, std::uint16_t(sp + 4));
    r.dx = m_.rd16(ss, std::uint16_t(sp + 6));
    r.si = m_.rd16(ss, std::uint16_t(sp + 8));
    r.di = m_.rd16(ss, std::uint16_t(sp + 10));
    r.bp = m_.rd16(ss, std::uint16_t(sp + 12));
    r.ds = m_.rd16(ss, std::uint16_t(sp + 14));
    r.es = m_.rd16(ss, std::uint16_t(sp + 16));
    std::uint16_t flags = m_.rd16(ss, std::uint16_t(sp + 22));
    r.eflags = std::uint16_t((flags & ~(kFlagTrap | kFlagCarry)) | 0x0002);
    r.ss = ss;
    r.sp = std::uint16_t(sp + 24);
    c.leave_to(end_address);
}

void Dos::note_program_loaded(const std::string& name, std::uint16_t psp) {
    ProgramRecord p;
    p.name = name;
    p.psp = psp;
    programs_.push_back(p);
}

void Dos::note_program_exit(std::uint16_t psp, int status, bool resident) {
    for (auto it = programs_.rbegin(); it != programs_.rend(); ++it)
        if (it->psp == psp && it->running) {
            it->running = false;
            it->resident = resident;
            it->exit_status = status;
            return;
        }
}

void Dos::note_resident_gone(std::uint16_t psp) {
    for (auto& p : programs_)
        if (p.psp == psp) p.resident = false;
}

}  // namespace emu::dos
