// INT 21h: the table of DOS functions, indexed by AH, and the handlers that
// are neither file nor console functions (dos_files.cpp, dos_console.cpp).
#include <array>

#include "emu/dos/dos.h"

namespace emu::dos {

std::array<Dos::Function, 256> Dos::make_function_table() {
    // A function every version has, served in a fiber; one that needs none.
    auto serve = [](void (Dos::*handler)(DosCall&)) { return Function{nullptr, handler, 2, 0}; };
    auto quick = [](bool (Dos::*handler)(DosCall&), int major = 2, int minor = 0) {
        return Function{handler, nullptr, std::uint8_t(major), std::uint8_t(minor)};
    };
    std::array<Function, 256> t{};
    t[0x00] = serve(&Dos::fn_terminate);
    t[0x01] = serve(&Dos::fn_read_char_echo);
    t[0x02] = serve(&Dos::fn_write_char);
    t[0x03] = serve(&Dos::fn_aux_input);
    t[0x04] = serve(&Dos::fn_aux_or_printer_output);
    t[0x05] = serve(&Dos::fn_aux_or_printer_output);
    t[0x06] = serve(&Dos::fn_direct_console);
    t[0x07] = serve(&Dos::fn_read_char_raw);
    t[0x08] = serve(&Dos::fn_read_char);
    t[0x09] = serve(&Dos::fn_write_string);
    t[0x0A] = serve(&Dos::fn_read_line);
    t[0x0B] = serve(&Dos::fn_input_status);
    t[0x0C] = serve(&Dos::fn_flush_then_input);
    t[0x0E] = quick(&Dos::fn_select_drive);
    t[0x19] = quick(&Dos::fn_current_drive);
    t[0x1A] = quick(&Dos::fn_set_dta);
    t[0x25] = quick(&Dos::fn_set_vector);
    t[0x2A] = quick(&Dos::fn_date);
    t[0x2C] = quick(&Dos::fn_time);
    t[0x2F] = quick(&Dos::fn_get_dta);
    t[0x30] = quick(&Dos::fn_version);
    t[0x31] = serve(&Dos::fn_keep_resident);
    t[0x33] = quick(&Dos::fn_break_check);
    t[0x34] = quick(&Dos::fn_indos_address);
    t[0x35] = quick(&Dos::fn_get_vector);
    t[0x36] = serve(&Dos::fn_free_space);
    t[0x39] = serve(&Dos::fn_make_directory);
    t[0x3A] = serve(&Dos::fn_remove_directory);
    t[0x3B] = serve(&Dos::fn_change_directory);
    t[0x3C] = serve(&Dos::fn_create);
    t[0x3D] = serve(&Dos::fn_open);
    t[0x3E] = serve(&Dos::fn_close);
    t[0x3F] = serve(&Dos::fn_read);
    t[0x40] = serve(&Dos::fn_write);
    t[0x41] = serve(&Dos::fn_delete);
    t[0x42] = serve(&Dos::fn_seek);
    t[0x43] = serve(&Dos::fn_attributes);
    t[0x44] = serve(&Dos::fn_device_control);
    t[0x45] = serve(&Dos::fn_duplicate_handle);
    t[0x46] = serve(&Dos::fn_force_duplicate_handle);
    t[0x47] = serve(&Dos::fn_current_directory);
    t[0x48] = serve(&Dos::fn_allocate);
    t[0x49] = serve(&Dos::fn_release);
    t[0x4A] = serve(&Dos::fn_resize);
    t[0x4B] = serve(&Dos::fn_exec);
    t[0x4C] = serve(&Dos::fn_exit);
    t[0x4D] = serve(&Dos::fn_return_code);
    t[0x4E] = serve(&Dos::fn_find_first);
    t[0x4F] = serve(&Dos::fn_find_next);
    t[0x50] = quick(&Dos::fn_set_psp);
    t[0x51] = quick(&Dos::fn_get_psp);
    t[0x56] = serve(&Dos::fn_rename);
    t[0x57] = serve(&Dos::fn_file_time);
    t[0x59] = quick(&Dos::fn_extended_error, 3, 0);
    t[0x5B] = serve(&Dos::fn_create_new);
    t[0x5B].major = 3;
    t[0x5D] = quick(&Dos::fn_server_call, 3, 10);
    t[0x62] = quick(&Dos::fn_get_psp, 3, 0);
    return t;
}

const Dos::Function& Dos::function(std::uint8_t ah) {
    static const std::array<Function, 256> table = make_function_table();
    return table[ah];
}

Step Dos::int21(ServiceCall& sc) {
    const Function& f = function(sc.regs().ah);
    const bool offered = at_least(f.major, f.minor);
    // Functions that never need the guest and do not count as being inside
    // DOS for long enough for anyone to see it; a quick handler may still
    // leave a call to the long way (a subfunction it does not know).
    DosCall direct(*this, &sc);
    if (offered && f.quick && (this->*f.quick)(direct)) return Step::done();
    auto handler = offered && f.serve ? f.serve : &Dos::fn_not_offered;
    return run_fibered(sc, [this, handler](DosCall& c) {
        enter(c);
        (this->*handler)(c);
        leave(c);
    });
}

// Not a function of this version: DOS answers AL = 0 and changes nothing
// else. One this version has but this machine does not offer fails plainly,
// so that a program can tell.
void Dos::fn_not_offered(DosCall& c) {
    Regs& r = c.regs();
    if (r.ah <= last_function()) {
        c.fail(err::kInvalidFunction);
        return;
    }
    r.al = 0;
}

// ---- answered at once ------------------------------------------------------------

// 0Eh: select a drive; only C: is there.
bool Dos::fn_select_drive(DosCall& c) {
    Regs& r = c.regs();
    if (r.dl == 2) m_.wr8(kDosSegment, kSda + sda::kCurrentDrive, 2);
    r.al = major_ >= 3 ? 5 : 3;
    return true;
}

// 19h: the current drive.
bool Dos::fn_current_drive(DosCall& c) {
    c.regs().al = m_.rd8(kDosSegment, kSda + sda::kCurrentDrive);
    return true;
}

// 1Ah: set the disk transfer address.
bool Dos::fn_set_dta(DosCall& c) {
    set_dta(FarPtr{c.regs().dx, c.regs().ds});
    return true;
}

// 2Fh: the disk transfer address.
bool Dos::fn_get_dta(DosCall& c) {
    Regs& r = c.regs();
    FarPtr d = dta();
    r.es = d.seg;
    r.bx = d.off;
    return true;
}

// 25h: set an interrupt vector.
bool Dos::fn_set_vector(DosCall& c) {
    Regs& r = c.regs();
    m_.set_vector(r.al, FarPtr{r.dx, r.ds});
    return true;
}

// 35h: an interrupt vector.
bool Dos::fn_get_vector(DosCall& c) {
    Regs& r = c.regs();
    FarPtr v = m_.vector(r.al);
    r.es = v.seg;
    r.bx = v.off;
    return true;
}

// 2Ah: the date.
bool Dos::fn_date(DosCall& c) {
    Regs& r = c.regs();
    int y, mo, d, wd;
    date_today(&y, &mo, &d, &wd);
    r.cx = std::uint16_t(y);
    r.dh = std::uint8_t(mo);
    r.dl = std::uint8_t(d);
    r.al = std::uint8_t(wd);
    return true;
}

// 2Ch: the time of day.
bool Dos::fn_time(DosCall& c) {
    Regs& r = c.regs();
    time_of_day(&r.ch, &r.cl, &r.dh, &r.dl);
    return true;
}

// 30h: the version.
bool Dos::fn_version(DosCall& c) {
    Regs& r = c.regs();
    r.al = std::uint8_t(major_);
    r.ah = std::uint8_t(minor_);
    r.bx = 0xFF00;  // OEM FFh, no serial number
    r.cx = 0;
    return true;
}

// 33h: Ctrl-Break checking, and (DOS 4 on) the boot drive.
bool Dos::fn_break_check(DosCall& c) {
    Regs& r = c.regs();
    if (r.al == 0x00) {
        r.dl = m_.rd8(kDosSegment, kSda + sda::kBreakFlag);
    } else if (r.al == 0x01) {
        m_.wr8(kDosSegment, kSda + sda::kBreakFlag, r.dl & 1);
    } else if (r.al == 0x05 && major_ >= 4) {
        r.dl = 3;  // booted from C:
    } else {
        r.al = 0xFF;
    }
    return true;
}

// 34h: where the InDOS byte is.
bool Dos::fn_indos_address(DosCall& c) {
    Regs& r = c.regs();
    r.es = kDosSegment;
    r.bx = indos_offset();
    return true;
}

// 50h: set the current PSP.
bool Dos::fn_set_psp(DosCall& c) {
    set_current_psp(c.regs().bx);
    return true;
}

// 51h and 62h: the current PSP.
bool Dos::fn_get_psp(DosCall& c) {
    c.regs().bx = current_psp();
    return true;
}

// 59h: the extended error of the last call that failed.
bool Dos::fn_extended_error(DosCall& c) {
    Regs& r = c.regs();
    r.ax = extended_error();
    r.bh = m_.rd8(kDosSegment, kSda + sda::kErrorClass);
    r.bl = m_.rd8(kDosSegment, kSda + sda::kErrorAction);
    r.ch = m_.rd8(kDosSegment, kSda + sda::kErrorLocus);
    r.di = m_.rd16(kDosSegment, kSda + sda::kErrorPointer);
    r.es = m_.rd16(kDosSegment, kSda + sda::kErrorPointer + 2);
    return true;
}

// 5Dh: of the server calls, 06h (where the swappable data area is) and 0Ah
// (set the extended error).
bool Dos::fn_server_call(DosCall& c) {
    Regs& r = c.regs();
    if (r.al == 0x06) {
        r.ds = kDosSegment;
        r.si = kSda;
        r.cx = kSdaSwapInDos;
        r.dx = kSdaSwapAlways;
        c.service().set_carry(false);
        return true;
    }
    if (r.al == 0x0A) {
        // DS:DX: AX, BX, CX, DX, SI, DI, DS, ES, reserved, computer, process.
        std::uint16_t s = r.ds, o = r.dx;
        m_.wr16(kDosSegment, kSda + sda::kErrorCode, m_.rd16(s, o));
        m_.wr8(kDosSegment, kSda + sda::kErrorAction, m_.rd8(s, std::uint16_t(o + 2)));
        m_.wr8(kDosSegment, kSda + sda::kErrorClass, m_.rd8(s, std::uint16_t(o + 3)));
        m_.wr8(kDosSegment, kSda + sda::kErrorLocus, m_.rd8(s, std::uint16_t(o + 5)));
        m_.wr16(kDosSegment, kSda + sda::kErrorPointer, m_.rd16(s, std::uint16_t(o + 0x0A)));
        m_.wr16(kDosSegment, kSda + sda::kErrorPointer + 2, m_.rd16(s, std::uint16_t(o + 0x0E)));
        return true;
    }
    return false;
}

// ---- programs --------------------------------------------------------------------

// 00h: end the program.
void Dos::fn_terminate(DosCall& c) { terminate(c, 0, ExitKind::Normal); }

// 31h: end the program and keep DX paragraphs of it resident.
void Dos::fn_keep_resident(DosCall& c) {
    Regs& r = c.regs();
    std::uint16_t keep = r.dx < 6 ? 6 : r.dx;
    terminate(c, r.al, ExitKind::Resident, keep);
}

// 4Bh: load and run a program.
void Dos::fn_exec(DosCall& c) { exec(c); }

// 4Ch: end the program with a return code.
void Dos::fn_exit(DosCall& c) { terminate(c, c.regs().al, ExitKind::Normal); }

// 4Dh: the return code of the last program that ended (once).
void Dos::fn_return_code(DosCall& c) {
    c.regs().ax = m_.rd16(kDosSegment, kSda + sda::kReturnCode);
    m_.wr16(kDosSegment, kSda + sda::kReturnCode, 0);
    c.ok();
}

// ---- memory ------------------------------------------------------------------------

// 48h: allocate BX paragraphs.
void Dos::fn_allocate(DosCall& c) {
    Regs& r = c.regs();
    std::uint16_t error = 0, largest = 0;
    std::uint16_t seg = mcb_.allocate(r.bx, current_psp(), &error, &largest);
    if (error) {
        c.fail(error);
        r.bx = largest;
        return;
    }
    if (major_ >= 4) {
        // Blocks a program asks for carry its name, as its own block does.
        std::string name = program_name(current_psp());
        mcb_.set_name(seg, name.substr(0, name.find('.')));
    }
    r.ax = seg;
    c.ok();
}

// 49h: release the block at ES.
void Dos::fn_release(DosCall& c) {
    if (std::uint16_t error = mcb_.release(c.regs().es)) return c.fail(error);
    c.ok();
}

// 4Ah: resize the block at ES to BX paragraphs.
void Dos::fn_resize(DosCall& c) {
    Regs& r = c.regs();
    std::uint16_t largest = 0;
    if (std::uint16_t error = mcb_.resize(r.es, r.bx, &largest)) {
        c.fail(error);
        if (error == err::kInsufficientMemory) r.bx = largest;
        return;
    }
    c.ok();
}

}  // namespace emu::dos
