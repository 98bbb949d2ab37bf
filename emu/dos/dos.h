// DOS for the emulated PC: INT 20h, INT 21h and the few other DOS vectors,
// written in C++ behind ROM stubs. What programs can see of it lives in
// guest memory as on the real thing: the InDOS and critical-error bytes in
// the swappable data area (which also holds the current PSP, the DTA and the
// extended error), the memory control block chain, PSPs and environments.
// Drive C: is a host folder (dos_fs.h).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emu/dos/dos_fs.h"
#include "emu/dos/mcb.h"
#include "emu/machine.h"
#include "emu/service_fiber.h"

namespace emu::dos {

// Where DOS keeps its data in conventional memory.
constexpr std::uint16_t kDosSegment = 0x0080;
constexpr std::uint16_t kNulDevice = 0x0000;  // device chain: NUL, CON, PRN, AUX, then drive C:
constexpr std::uint16_t kConDevice = 0x0020;
constexpr std::uint16_t kPrnDevice = 0x0040;
constexpr std::uint16_t kAuxDevice = 0x0060;
constexpr std::uint16_t kDiskDevice = 0x0080;
constexpr std::uint16_t kDeviceStub = 0x00A0;  // strategy/interrupt entries: a RETF
constexpr std::uint16_t kSda = 0x0100;         // swappable data area
constexpr std::uint16_t kSdaSwapAlways = 0x18;
constexpr std::uint16_t kSdaSwapInDos = 0x80;
constexpr std::uint16_t kSectorBuffer = 0x0200;  // 512 bytes for the disk BIOS calls
constexpr std::uint16_t kDosDataEnd = 0x0400;
constexpr std::uint16_t kFirstMcb = kDosSegment + (kDosDataEnd >> 4);
constexpr std::uint16_t kMemoryTop = 0xA000;

// Offsets in the swappable data area after its two flag bytes (the order
// of those two depends on the version; see indos_offset()).
namespace sda {
constexpr std::uint16_t kErrorDrive = 0x02;
constexpr std::uint16_t kErrorLocus = 0x03;
constexpr std::uint16_t kErrorCode = 0x04;
constexpr std::uint16_t kErrorAction = 0x06;
constexpr std::uint16_t kErrorClass = 0x07;
constexpr std::uint16_t kErrorPointer = 0x08;
constexpr std::uint16_t kDta = 0x0C;
constexpr std::uint16_t kCurrentPsp = 0x10;
constexpr std::uint16_t kBreakSp = 0x12;
constexpr std::uint16_t kReturnCode = 0x14;
constexpr std::uint16_t kCurrentDrive = 0x16;
constexpr std::uint16_t kBreakFlag = 0x17;
}  // namespace sda

// How a program ended, as function 4Dh reports it in AH.
enum class ExitKind : std::uint8_t { Normal = 0, CtrlC = 1, CriticalError = 2, Resident = 3 };

// A program DOS loaded, as the test API finds it and its variables.
struct ProgramRecord {
    std::string name;       // file name as run, upper case, e.g. "TAM-MIX.COM"
    std::uint16_t psp = 0;  // its PSP segment (= CS of a .COM)
    bool running = true;    // not terminated yet
    bool resident = false;  // terminated and stayed resident
    int exit_status = -1;   // -1 while running
    // The machine restarted while it ran or stayed resident: it is gone
    // (running and resident are then false).
    bool ended_by_restart = false;
};

struct ExitRecord {
    std::string name;  // "TAM-MIX.COM"
    std::uint16_t psp = 0;
    std::uint8_t code = 0;
    ExitKind kind = ExitKind::Normal;
};

// Critical-error answers (INT 24h, AL).
enum class CritAction : std::uint8_t { Ignore = 0, Retry = 1, Abort = 2, Fail = 3 };

class Dos;

// One DOS call being served. Calls that must let the guest run (console,
// disk, critical errors) run their body in a fiber; see emu/service_fiber.h.
class DosCall : public FiberCall {
  public:
    DosCall(Dos& dos, ServiceCall* sc) : FiberCall(sc), dos_(dos) {}
    Dos& dos() { return dos_; }

    // Results.
    void ok() { service().set_carry(false); }
    void fail(std::uint16_t code);

  private:
    Dos& dos_;
};

class Dos : public Component {
  public:
    explicit Dos(Machine& m);
    ~Dos() override;

    void reset() override;
    Machine& machine() { return m_; }

    // ---- version ------------------------------------------------------------
    int major() const { return major_; }
    int minor() const { return minor_; }
    bool at_least(int major, int minor) const {
        return major_ > major || (major_ == major && minor_ >= minor);
    }

    // ---- guest state (all in guest memory) -----------------------------------
    std::uint16_t indos_offset() const { return major_ < 3 ? kSda : std::uint16_t(kSda + 1); }
    std::uint16_t criterr_offset() const { return major_ < 3 ? std::uint16_t(kSda + 1) : kSda; }
    std::uint8_t indos() const { return m_.rd8(kDosSegment, indos_offset()); }
    std::uint8_t critical_error_flag() const { return m_.rd8(kDosSegment, criterr_offset()); }
    std::uint16_t current_psp() const { return m_.rd16(kDosSegment, kSda + sda::kCurrentPsp); }
    void set_current_psp(std::uint16_t psp) { m_.wr16(kDosSegment, kSda + sda::kCurrentPsp, psp); }
    FarPtr dta() const;
    void set_dta(FarPtr p);
    void set_error(std::uint16_t code);
    std::uint16_t extended_error() const { return m_.rd16(kDosSegment, kSda + sda::kErrorCode); }

    McbChain& memory() { return mcb_; }
    DosFs* drive_c() { return fs_.get(); }
    const std::string& current_dir() const { return cwd_; }

    // ---- faults of drive C: a test can switch on ----------------------------
    void set_write_protected(bool on) { write_protected_ = on; }
    void set_not_ready(bool on) { not_ready_ = on; }
    // Bytes that can still be written before the disk is full; -1 no limit.
    void set_disk_full_after(std::int64_t bytes) { space_left_ = bytes; }
    // DOS calls that wrote to drive C: since the first power-on.
    std::uint64_t write_calls() const { return write_calls_; }

    // ---- what tests read ----------------------------------------------------
    const std::vector<ExitRecord>& exits() const { return exits_; }
    // Every program loaded since power-on, oldest first (kept across reboots).
    const std::vector<ProgramRecord>& programs() const { return programs_; }
    std::string program_name(std::uint16_t psp) const;
    // What was written to the console since power-on, as bytes: the last
    // DosOptions::transcript_bytes of it (at most twice that for a moment).
    const std::string& transcript() const { return transcript_; }

    // ---- used by the command interpreter ------------------------------------
    // The shell sets up its own PSP and environment at boot through these.
    void build_psp(std::uint16_t psp, std::uint16_t parent, std::uint16_t env, std::uint16_t top);
    void register_program(std::uint16_t psp, const std::string& name);
    // Handles 0-2 on CON, 3 on AUX, 4 on PRN, as the first program has them.
    void open_standard_handles(std::uint16_t psp);
    // Wrap a host routine that needs the guest (the shell's step, its INT
    // 24h handler) so it runs in a fiber like a DOS call.
    ServiceHandler fibered(std::function<void(DosCall&)> body);

    // Writes a character to the console (through the BIOS and into the
    // transcript), from inside a fiber.
    void con_out(DosCall& c, std::uint8_t ch);

  private:
    friend class DosCall;
    struct OpenFile {
        Device device = Device::None;
        int fd = -1;
        std::string dos_path;
        std::filesystem::path host;
        std::uint32_t pos = 0;
        std::uint8_t mode = 0;  // access bits of the open
        int refs = 0;
        bool written = false;
    };

    // Service entries.
    Step int20(ServiceCall& sc);
    Step int21(ServiceCall& sc);
    Step int27(ServiceCall& sc);
    Step run_fibered(ServiceCall& sc, std::function<void(DosCall&)> body);
    void enter(DosCall& c);  // InDOS up, caller's frame saved as DOS saves it
    void leave(DosCall& c);

    // ---- INT 21h: one handler per function, in a table indexed by AH ----------
    // A quick handler serves a call at once, without a fiber and without
    // counting as inside DOS; it may decline (false), and the call then goes
    // the long way. A serving handler runs in a fiber, between enter and
    // leave. Functions of later versions than this one are not offered.
    struct Function {
        bool (Dos::*quick)(DosCall&) = nullptr;
        void (Dos::*serve)(DosCall&) = nullptr;
        std::uint8_t major = 2, minor = 0;  // the first version that has it
    };
    static const Function& function(std::uint8_t ah);
    static std::array<Function, 256> make_function_table();  // dos_functions.cpp
    void fn_not_offered(DosCall& c);

    // Answered at once (dos_functions.cpp).
    bool fn_select_drive(DosCall& c);    // 0Eh
    bool fn_current_drive(DosCall& c);   // 19h
    bool fn_set_dta(DosCall& c);         // 1Ah
    bool fn_set_vector(DosCall& c);      // 25h
    bool fn_date(DosCall& c);            // 2Ah
    bool fn_time(DosCall& c);            // 2Ch
    bool fn_get_dta(DosCall& c);         // 2Fh
    bool fn_version(DosCall& c);         // 30h
    bool fn_break_check(DosCall& c);     // 33h
    bool fn_indos_address(DosCall& c);   // 34h
    bool fn_get_vector(DosCall& c);      // 35h
    bool fn_set_psp(DosCall& c);         // 50h
    bool fn_get_psp(DosCall& c);         // 51h, 62h
    bool fn_extended_error(DosCall& c);  // 59h
    bool fn_server_call(DosCall& c);     // 5Dh
    // Programs and memory (dos_functions.cpp).
    void fn_terminate(DosCall& c);      // 00h
    void fn_keep_resident(DosCall& c);  // 31h
    void fn_allocate(DosCall& c);       // 48h
    void fn_release(DosCall& c);        // 49h
    void fn_resize(DosCall& c);         // 4Ah
    void fn_exec(DosCall& c);           // 4Bh
    void fn_exit(DosCall& c);           // 4Ch
    void fn_return_code(DosCall& c);    // 4Dh
    // The console (dos_console.cpp).
    void fn_read_char_echo(DosCall& c);         // 01h
    void fn_write_char(DosCall& c);             // 02h
    void fn_aux_input(DosCall& c);              // 03h
    void fn_aux_or_printer_output(DosCall& c);  // 04h, 05h
    void fn_direct_console(DosCall& c);         // 06h
    void fn_read_char_raw(DosCall& c);          // 07h
    void fn_read_char(DosCall& c);              // 08h
    void fn_write_string(DosCall& c);           // 09h
    void fn_read_line(DosCall& c);              // 0Ah
    void fn_input_status(DosCall& c);           // 0Bh
    void fn_flush_then_input(DosCall& c);       // 0Ch
    // Files and directories (dos_files.cpp).
    void fn_free_space(DosCall& c);              // 36h
    void fn_make_directory(DosCall& c);          // 39h
    void fn_remove_directory(DosCall& c);        // 3Ah
    void fn_change_directory(DosCall& c);        // 3Bh
    void fn_create(DosCall& c);                  // 3Ch
    void fn_open(DosCall& c);                    // 3Dh
    void fn_close(DosCall& c);                   // 3Eh
    void fn_read(DosCall& c);                    // 3Fh
    void fn_write(DosCall& c);                   // 40h
    void fn_delete(DosCall& c);                  // 41h
    void fn_seek(DosCall& c);                    // 42h
    void fn_attributes(DosCall& c);              // 43h
    void fn_device_control(DosCall& c);          // 44h
    void fn_duplicate_handle(DosCall& c);        // 45h
    void fn_force_duplicate_handle(DosCall& c);  // 46h
    void fn_current_directory(DosCall& c);       // 47h
    void fn_find_first(DosCall& c);              // 4Eh
    void fn_find_next(DosCall& c);               // 4Fh
    void fn_rename(DosCall& c);                  // 56h
    void fn_file_time(DosCall& c);               // 57h
    void fn_create_new(DosCall& c);              // 5Bh

    // Console and character devices (dos_console.cpp).
    std::uint16_t key_wait(DosCall& c, bool idle_calls);  // INT 16h, with INT 28h while waiting
    std::optional<std::uint16_t> key_poll(DosCall& c);
    std::uint8_t con_read_char(DosCall& c, bool echo, bool check_break);
    void con_read_line(DosCall& c, std::uint16_t seg, std::uint16_t off);
    std::string con_edit_line(DosCall& c, std::size_t max);
    void con_write(DosCall& c, const std::uint8_t* p, std::size_t n);
    void control_c(DosCall& c);
    std::uint16_t device_read(DosCall& c, Device d, std::uint16_t seg, std::uint16_t off, std::uint16_t n);
    std::uint16_t device_write(DosCall& c, Device d, std::uint16_t seg, std::uint16_t off, std::uint16_t n);

    // Files (dos_files.cpp).
    void create(DosCall& c, bool only_new);
    void make_or_remove_directory(DosCall& c, bool make);
    Resolved resolve(DosCall& c, std::uint16_t seg, std::uint16_t off, bool wild = false);
    int alloc_sft();
    int sft_of_handle(std::uint16_t handle);
    int new_handle(int sft);
    // Ends a create or open: a handle of the caller's for the fresh entry
    // `sft` in AX, or, with no handle free, the entry given up again.
    void hand_out(DosCall& c, int sft);
    void close_sft(int sft);
    void close_handles_of(std::uint16_t psp);
    void inherit_handles(std::uint16_t parent, std::uint16_t child);
    // A disk access: calls the disk BIOS, runs the critical-error handler on
    // a device error. Returns 0, or the error the call fails with
    // (`ignored` is set when the handler answered ignore).
    std::uint16_t disk_access(DosCall& c, bool write, std::uint8_t area, bool* ignored = nullptr);
    CritAction critical_error(DosCall& c, std::uint8_t flags, std::uint8_t drive, std::uint8_t code);
    bool find_from(DosCall& c, FarPtr dta, std::uint16_t dir_id, std::uint16_t index, const FcbName& pattern,
                   std::uint8_t attrs);

    // Programs (dos_process.cpp).
    void note_program_loaded(const std::string& name, std::uint16_t psp);
    void note_program_exit(std::uint16_t psp, int status, bool resident);
    void note_resident_gone(std::uint16_t psp);  // a resident program was removed
    void exec(DosCall& c);
    [[noreturn]] void terminate(DosCall& c, std::uint8_t code, ExitKind kind, std::uint16_t keep_paras = 0);
    std::uint16_t copy_environment(std::uint16_t from_env, const std::string& program_path,
                                   std::uint16_t owner, std::uint16_t* error);

    // The clock (dos.cpp).
    std::uint8_t last_function() const;  // the highest INT 21h function of this version
    void time_of_day(std::uint8_t* h, std::uint8_t* m, std::uint8_t* s, std::uint8_t* hs);
    void date_today(int* y, int* mo, int* d, int* wd);

    Machine& m_;
    McbChain mcb_;
    std::unique_ptr<DosFs> fs_;
    int major_ = 6, minor_ = 22;
    std::string cwd_ = "\\";

    std::vector<OpenFile> sft_;
    std::vector<std::string> search_dirs_;
    std::vector<ExitRecord> exits_;
    std::vector<ProgramRecord> programs_;
    std::string transcript_;
    std::vector<std::pair<std::uint16_t, std::string>> names_;  // psp -> program file name

    bool write_protected_ = false;
    bool not_ready_ = false;
    std::int64_t space_left_ = -1;
    // The faults of DosOptions::faults_at that have come, `first` at the
    // call that brings them, and every one so far after a restart.
    std::uint64_t write_calls_ = 0;
    void bring_faults(std::uint64_t first);

    std::optional<std::uint8_t> pending_scan_;  // second byte of an extended key
    std::string con_line_;                      // rest of a line read from CON by handle
    int con_column_ = 0;                        // for tab stops
    int day_number_ = 0;                        // days since 1980-01-01
};

Dos* find_dos(Machine& m);

}  // namespace emu::dos
