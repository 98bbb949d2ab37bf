// Drive C: as a host folder. DOS paths are resolved one component at a time
// against what is really in the folder, with 8.3 names compared without
// regard to case, so that no DOS path can name anything outside the folder:
// ".." stops at the root, host paths are only ever built from names found
// in a directory listing, and symbolic links, devices and other special
// files in the folder are invisible to DOS.
#pragma once
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emu::dos {

// DOS error codes, as INT 21h returns them in AX with the carry set.
namespace err {
constexpr uint16_t kInvalidFunction = 0x01;
constexpr uint16_t kFileNotFound = 0x02;
constexpr uint16_t kPathNotFound = 0x03;
constexpr uint16_t kTooManyOpenFiles = 0x04;
constexpr uint16_t kAccessDenied = 0x05;
constexpr uint16_t kInvalidHandle = 0x06;
constexpr uint16_t kMcbDestroyed = 0x07;
constexpr uint16_t kInsufficientMemory = 0x08;
constexpr uint16_t kInvalidBlock = 0x09;
constexpr uint16_t kInvalidAccessCode = 0x0C;
constexpr uint16_t kInvalidDrive = 0x0F;
constexpr uint16_t kRemoveCurrentDir = 0x10;
constexpr uint16_t kNotSameDevice = 0x11;
constexpr uint16_t kNoMoreFiles = 0x12;
constexpr uint16_t kWriteProtect = 0x13;
constexpr uint16_t kDriveNotReady = 0x15;
constexpr uint16_t kWriteFault = 0x1D;
constexpr uint16_t kReadFault = 0x1E;
constexpr uint16_t kGeneralFailure = 0x1F;
constexpr uint16_t kFileExists = 0x50;
constexpr uint16_t kFailOnInt24 = 0x53;
}  // namespace err

// File attribute bits.
namespace attr {
constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kHidden = 0x02;
constexpr uint8_t kSystem = 0x04;
constexpr uint8_t kVolume = 0x08;
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kArchive = 0x20;
}  // namespace attr

// The longest directory path DOS takes ("SUB\DIR", without the drive and
// the first backslash): what the 64-byte buffer of INT 21h 47h holds.
constexpr std::size_t kMaxDirectoryPath = 63;

enum class Device : uint8_t { None, Con, Nul, Prn, Aux };

// The character device a file name stands for ("CON", "nul.txt", ...), in
// whatever directory it is given.
Device device_for_name(std::string_view name83);
const char* device_name(Device d);

// "readme.txt" -> "README.TXT" when it is a valid 8.3 name, else nothing.
// Wildcards are not valid here.
std::optional<std::string> host_name_to_dos(std::string_view host_name);

// The 11-byte directory form of a name ("FILE    TXT"), with * expanded to
// ? as DOS does; `ok` is false when the text cannot be a DOS name.
struct FcbName {
    char text[11];
    bool wild = false;
};
std::optional<FcbName> to_fcb_name(std::string_view component);
bool fcb_match(const FcbName& pattern, const FcbName& name);
std::string fcb_to_name(const FcbName& n);  // "FILE.TXT"

// One entry of a directory as DOS sees it.
struct DirEntry {
    std::string name;  // 8.3, upper case; "." and ".." for the dot entries
    std::filesystem::path host;
    uint8_t attributes = 0;
    uint32_t size = 0;
    uint16_t dos_time = 0;
    uint16_t dos_date = 0;
};

struct Resolved {
    uint16_t error = 0;  // 0 or a DOS error code
    Device device = Device::None;
    std::string dos_dir;  // directory part, "\" or "\SUB\DIR" (no drive)
    std::string name;     // last component, 8.3 upper case (may hold ? when wild)
    bool wild = false;    // the last component holds wildcards
    bool exists = false;  // an entry of that name is there
    bool is_dir = false;
    std::filesystem::path host_dir;  // host folder of dos_dir
    std::filesystem::path host;      // host path of the entry (set even when it does not exist)

    std::string dos_path() const;  // "C:\SUB\FILE.TXT"
};

class DosFs {
  public:
    explicit DosFs(std::filesystem::path root, bool host_zone = false);

    const std::filesystem::path& root() const { return root_; }

    // Resolves a path given to DOS relative to the current directory `cwd`
    // ("\" or "\SUB"). Wildcards are allowed in the last component only when
    // `allow_wild` is set. A drive other than C: gives kPathNotFound (this
    // machine has one drive).
    Resolved resolve(std::string_view dos_path, std::string_view cwd, bool allow_wild = false) const;

    // Resolves a directory path (for CHDIR and the like); the result's
    // dos_dir is the directory itself.
    Resolved resolve_dir(std::string_view dos_path, std::string_view cwd) const;

    // The entries of a DOS directory in a stable order: "." and ".." first
    // in a subdirectory, then the others sorted by name. Host entries that
    // have no 8.3 name, links and special files are left out.
    std::vector<DirEntry> list(std::string_view dos_dir) const;

    // Attributes. Read-only is the host file's owner write permission; the
    // others are kept here, with archive set for files this machine has not
    // been told otherwise about.
    uint8_t attributes(const Resolved& r) const;
    uint16_t set_attributes(const Resolved& r, uint8_t a);
    void mark_archive(const std::filesystem::path& host);
    void forget(const std::filesystem::path& host);
    void moved(const std::filesystem::path& from, const std::filesystem::path& to);

  private:
    std::optional<std::filesystem::path> find_in(const std::filesystem::path& host_dir,
                                                 std::string_view name83, bool* is_dir, bool* is_other) const;
    uint8_t attributes_of(const std::filesystem::path& host, bool is_dir) const;
    // One step of a path's walk from the root (into a directory, "." or
    // ".."); false when it leads nowhere.
    bool descend(std::vector<std::string>& dirs, std::filesystem::path& host_dir,
                 const std::string& comp) const;
    // The last component of a path, in the directory `r` names.
    void resolve_entry(Resolved& r, const std::string& last, bool allow_wild) const;

    std::filesystem::path root_;
    bool host_zone_ = false;  // file times in the host's time zone
    // Attribute bits other than read-only, for entries whose bits differ
    // from the default (archive on files, nothing on directories).
    std::map<std::string, uint8_t> kept_attributes_;
};

// Host time <-> DOS packed date and time, in the host's time zone when
// `host_zone`, else as UTC (see ClockOptions::host_zone).
void to_dos_time(std::filesystem::file_time_type t, uint16_t* time, uint16_t* date, bool host_zone = false);
void to_dos_time(std::time_t t, uint16_t* time, uint16_t* date, bool host_zone);
std::time_t from_dos_time(uint16_t time, uint16_t date, bool host_zone);

}  // namespace emu::dos
