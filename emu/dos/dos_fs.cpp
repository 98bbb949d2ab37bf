/*
 * Maps DOS paths on drive C: to files below one host directory and converts names, times and
 * attributes between the two. A path is split into components, and each is looked up by comparing
 * the DOS forms of the names in the host directory, which makes the case of host names irrelevant.
 * The result is a Resolved holding the DOS and the host side of the path, or an error code.
 * Attributes that the host cannot store are kept in memory under the path relative to the root, so
 * deleting, creating and renaming files has to be reported through forget and moved.
 */
#include "emu/dos/dos_fs.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

namespace fs = std::filesystem;

namespace emu::dos {

namespace {

// Bytes from 80h up are accepted as letters of the code page. strchr would also find the zero that
// ends its string, but control characters have been refused before that.
bool valid_name_char(unsigned char c) {
    if (c < 0x20) return false;
    if (c >= 0x80) return true;
    if (std::isalnum(c)) return true;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Changes ASCII letters only, whatever the host's locale; bytes from 80h up stay as they are.
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Splits at either slash and keeps empty parts, so n slashes give n + 1 parts. The flag is raised
// only for an empty part in front of a slash: "A\\B" raises it, while "A\" gives "A" and an empty
// last part without it.
std::vector<std::string> split_path(std::string_view p, bool* empty_component) {
    std::vector<std::string> out;
    std::string cur;
    *empty_component = false;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '\\' || c == '/') {
            if (cur.empty()) *empty_component = true;
            out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    out.push_back(cur);
    return out;
}

// Only the root ends in a backslash. Every other path starts with one and has none at the end.
std::string join_dir(const std::vector<std::string>& parts) {
    if (parts.empty()) return "\\";
    std::string s;
    for (const auto& p : parts) s += "\\" + p;
    return s;
}

// Works on the text of the paths without touching the disk, so it also gives the key of a file
// that is already gone.
std::string key_of(const fs::path& root, const fs::path& host) {
    return host.lexically_relative(root).generic_string();
}

}  // namespace

// The extension is ignored, so "con.txt" is the console as well.
Device device_for_name(std::string_view name83) {
    std::string base(name83.substr(0, name83.find('.')));
    for (auto& c : base) c = upper(c);
    if (base == "CON") return Device::Con;
    if (base == "NUL") return Device::Nul;
    if (base == "PRN" || base == "LPT1") return Device::Prn;
    if (base == "AUX" || base == "COM1") return Device::Aux;
    return Device::None;
}

const char* device_name(Device d) {
    switch (d) {
    case Device::Con:
        return "CON";
    case Device::Nul:
        return "NUL";
    case Device::Prn:
        return "PRN";
    case Device::Aux:
        return "AUX";
    case Device::None:
        break;
    }
    return "";
}

// Turns one path component into 11 blank-padded characters: "readme.text" becomes "README  TEX". A
// component with nothing before the dot, with a second dot or with a character DOS does not allow
// gives nullopt, which rules out "." and "..", so callers handle those first.
std::optional<FcbName> to_fcb_name(std::string_view component) {
    FcbName n;
    std::memset(n.text, ' ', sizeof n.text);
    if (component.empty()) return std::nullopt;
    size_t dot = component.find('.');
    std::string_view base = component.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : component.substr(dot + 1);
    if (base.empty() || ext.find('.') != std::string_view::npos) return std::nullopt;
    auto fill = [&](std::string_view part, char* out, size_t width) -> bool {
        for (size_t i = 0; i < part.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(part[i]);
            if (c == '*') {
                for (size_t j = i; j < width; ++j) out[j] = '?';
                n.wild = true;
                return true;  // the rest of the part is not looked at
            }
            if (c == '?') {
                n.wild = true;
            } else if (!valid_name_char(c)) {
                return false;
            }
            // Longer names are cut to 8.3, as DOS does.
            if (i < width) out[i] = upper(static_cast<char>(c));
        }
        return true;
    };
    if (!fill(base, n.text, 8) || !fill(ext, n.text + 8, 3)) return std::nullopt;
    return n;
}

bool fcb_match(const FcbName& pattern, const FcbName& name) {
    for (int i = 0; i < 11; ++i) {
        if (pattern.text[i] != '?' && pattern.text[i] != name.text[i]) return false;
    }
    return true;
}

// The reverse of to_fcb_name: "README  TXT" becomes "README.TXT", and a name without an extension
// gets no dot.
std::string fcb_to_name(const FcbName& n) {
    std::string s(n.text, 8);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    std::string e(n.text + 8, 3);
    while (!e.empty() && e.back() == ' ') e.pop_back();
    if (!e.empty()) s += "." + e;
    return s;
}

// Gives the DOS name of a host file, or nullopt if it has none. Unlike to_fcb_name it never
// shortens: a host file with a longer name stays invisible to DOS. A second dot is refused too,
// since the dot is not a valid character within the extension.
std::optional<std::string> host_name_to_dos(std::string_view host_name) {
    if (host_name.empty() || host_name.front() == '.') return std::nullopt;
    size_t dot = host_name.find('.');
    std::string_view base = host_name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : host_name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
    if (dot != std::string_view::npos && ext.empty()) return std::nullopt;
    std::string out;
    for (char c : base) {
        if (!valid_name_char(static_cast<unsigned char>(c))) return std::nullopt;
        out.push_back(upper(c));
    }
    if (!ext.empty()) {
        out.push_back('.');
        for (char c : ext) {
            if (!valid_name_char(static_cast<unsigned char>(c))) return std::nullopt;
            out.push_back(upper(c));
        }
    }
    return out;
}

std::string Resolved::dos_path() const {
    std::string s = "C:" + dos_dir;
    if (!name.empty()) {
        // The root already ends in a backslash.
        if (s.back() != '\\') s.push_back('\\');
        s += name;
    }
    return s;
}

void to_dos_time(fs::file_time_type t, uint16_t* time, uint16_t* date, bool host_zone) {
    auto sys = std::chrono::file_clock::to_sys(t);
    to_dos_time(std::chrono::system_clock::to_time_t(
                    std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys)),
                time, date, host_zone);
}

void to_dos_time(std::time_t tt, uint16_t* time, uint16_t* date, bool host_zone) {
    std::tm tm{};
    if (host_zone)
        localtime_r(&tt, &tm);
    else
        gmtime_r(&tt, &tm);
    // The packed time has 5 bits for the hour, 6 for the minute and 5 for half the seconds:
    // 13:45:30 gives 6DAFh. The date has 7 bits for the year from 1980, 4 for the month and 5 for
    // the day: 15 March 2000 gives 286Fh.
    int year = tm.tm_year + 1900;
    // Earlier times cannot be expressed and become midnight on 1 January 1980.
    if (year < 1980) {
        *time = 0;
        *date = (0 << 9) | (1 << 5) | 1;
        return;
    }
    // The last year that fits is 1980 + 127. Without this the year would overflow its field.
    if (year > 2107) year = 2107;
    *time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    *date = static_cast<uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

// The reverse of to_dos_time, in steps of two seconds. Fields out of range are not refused, as
// timegm and mktime carry them over: a date of 0 has month -1 and day 0 and becomes 30 November
// 1979.
std::time_t from_dos_time(uint16_t time, uint16_t date, bool host_zone) {
    std::tm tm{};
    tm.tm_year = (date >> 9) + 80;
    tm.tm_mon = ((date >> 5) & 15) - 1;
    tm.tm_mday = date & 31;
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_sec = (time & 31) * 2;
    if (!host_zone) return timegm(&tm);
    tm.tm_isdst = -1;  // the host's rule for that day
    return std::mktime(&tm);
}

// Uses the real path of the root with links resolved. If that fails, for example because the
// directory does not exist, the absolute path is used as given.
DosFs::DosFs(fs::path root, bool host_zone) : host_zone_(host_zone) {
    std::error_code ec;
    fs::path c = fs::canonical(root, ec);
    root_ = ec ? fs::absolute(root) : c;
}

// Looks for the host entry whose DOS name is name83, which must be in upper case. It goes on after
// a match, as only a full pass shows whether the name is ambiguous. is_dir and is_other are set
// only when something is found.
std::optional<fs::path> DosFs::find_in(const fs::path& host_dir, std::string_view name83, bool* is_dir,
                                       bool* is_other) const {
    std::optional<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(host_dir, ec), end; !ec && it != end; it.increment(ec)) {
        auto dos = host_name_to_dos(it->path().filename().string());
        if (!dos || *dos != name83) continue;
        if (found) {
            // Host names that differ only in case ("autoexec.bat" and
            // "AUTOEXEC.BAT"): DOS cannot tell which is meant, so it may use
            // neither. Reported as a special file: there, never reachable.
            *is_dir = false;
            *is_other = true;
            return found;
        }
        found = it->path();
    }
    if (!found) return std::nullopt;
    // The link itself is examined, not its target, so a link to a directory counts as other and is
    // not followed.
    fs::file_status st = fs::symlink_status(*found, ec);
    *is_dir = !ec && fs::is_directory(st);
    *is_other = ec || !(fs::is_directory(st) || fs::is_regular_file(st));
    return found;
}

namespace {
// A DOS path taken apart: the directories to walk from the root (those of
// the current directory first, unless the path starts at the root) and the
// last component. False when it names nothing on drive C:.
struct PathSteps {
    std::vector<std::string> walk;
    std::string last;
};
bool path_steps(std::string_view p, std::string_view cwd, PathSteps& out) {
    // Any drive but C: is refused. "C:SUB" without a slash stays relative to the current
    // directory.
    if (p.size() >= 2 && p[1] == ':') {
        if (upper(p[0]) != 'C') return false;
        p.remove_prefix(2);
    }
    if (p.empty()) return false;
    bool absolute = p.front() == '\\' || p.front() == '/';
    if (absolute) {
        p.remove_prefix(1);
    } else {
        bool dummy;
        // The parts of cwd come first. It starts with a backslash, so its first part is empty and
        // is dropped.
        for (auto& c : split_path(cwd, &dummy))
            if (!c.empty()) out.walk.push_back(c);
    }
    bool empty_component = false;
    std::vector<std::string> parts = split_path(p, &empty_component);
    // Doubled slashes are refused. A slash at the end leaves last empty, which resolve_entry then
    // rejects.
    if (empty_component) return false;
    out.last = parts.back();
    parts.pop_back();
    out.walk.insert(out.walk.end(), parts.begin(), parts.end());
    return true;
}
}  // namespace

// Takes one step and moves dirs and host_dir together, so they name the same directory on both
// sides. After a false result they may already have moved, so the caller must give up the walk.
bool DosFs::descend(std::vector<std::string>& dirs, fs::path& host_dir, const std::string& comp) const {
    if (comp == ".") return true;
    if (comp == "..") {
        if (dirs.empty()) return false;  // nothing above the root
        dirs.pop_back();
        // Works because each step down adds exactly one component below root_.
        host_dir = host_dir.parent_path();
        return true;
    }
    auto n = to_fcb_name(comp);
    // Wildcards are allowed only in the last component, never on the way to it.
    if (!n || n->wild) return false;
    std::string name = fcb_to_name(*n);
    bool is_dir = false, other = false;
    auto found = find_in(host_dir, name, &is_dir, &other);
    if (!found || !is_dir || other) return false;
    dirs.push_back(name);
    host_dir = *found;
    // No directory deeper than DOS can name (its current directory
    // has room for 63 characters).
    return join_dir(dirs).size() - 1 <= kMaxDirectoryPath;
}

Resolved DosFs::resolve(std::string_view dos_path, std::string_view cwd, bool allow_wild) const {
    Resolved r;
    PathSteps steps;
    if (!path_steps(dos_path, cwd, steps)) {
        r.error = err::kPathNotFound;
        return r;
    }
    std::vector<std::string> dirs;
    fs::path host_dir = root_;
    // The current directory is looked up again each time: it may have been
    // removed or renamed on the host since.
    for (const auto& comp : steps.walk) {
        if (!descend(dirs, host_dir, comp)) {
            r.error = err::kPathNotFound;
            return r;
        }
    }
    const std::string& last = steps.last;
    // The result is then the directory itself: dos_dir holds its full path and name stays empty,
    // which callers can test for.
    if (last == "." || last == "..") {
        if (!descend(dirs, host_dir, last)) {
            r.error = err::kPathNotFound;
            return r;
        }
        r.dos_dir = join_dir(dirs);
        r.host_dir = host_dir;
        r.host = host_dir;
        r.exists = true;
        r.is_dir = true;
        return r;
    }
    r.dos_dir = join_dir(dirs);
    r.host_dir = host_dir;
    resolve_entry(r, last, allow_wild);
    return r;
}

// Looks up the last component in r.host_dir. A missing file is not an error: exists stays false
// and host is the path where it could be created.
void DosFs::resolve_entry(Resolved& r, const std::string& last, bool allow_wild) const {
    auto n = to_fcb_name(last);
    if (!n || (n->wild && !allow_wild)) {
        r.error = err::kFileNotFound;
        return;
    }
    r.name = fcb_to_name(*n);
    r.wild = n->wild;
    // A pattern stands for no single file, so host and exists are not filled in.
    if (r.wild) return;
    // Device names are tested before the disk, so they work in every directory that exists and
    // hide a host file of the same name.
    r.device = device_for_name(r.name);
    if (r.device != Device::None) return;
    bool is_dir = false, other = false;
    auto found = find_in(r.host_dir, r.name, &is_dir, &other);
    if (found) {
        if (other) {
            // A link or a special file: there, but never reachable.
            r.error = err::kAccessDenied;
            r.host = *found;
            r.exists = true;
            return;
        }
        r.host = *found;
        r.exists = true;
        r.is_dir = is_dir;
    } else {
        // New files get their DOS name on the host, in upper case and cut to 8.3.
        r.host = r.host_dir / r.name;
    }
}

Resolved DosFs::resolve_dir(std::string_view dos_path, std::string_view cwd) const {
    std::string p(dos_path);
    // "SUB\" and "C:\" name the directory itself.
    while (p.size() > 1 && (p.back() == '\\' || p.back() == '/') && !(p.size() == 3 && p[1] == ':'))
        p.pop_back();
    // The root is handled here, because it has no last component for resolve to look up.
    if (p == "\\" || p == "/" || (p.size() == 3 && p[1] == ':' && (p[2] == '\\' || p[2] == '/'))) {
        if (p.size() == 3 && upper(p[0]) != 'C') {
            Resolved r;
            r.error = err::kPathNotFound;
            return r;
        }
        Resolved r;
        r.dos_dir.assign(1, '\\');
        r.host_dir = root_;
        r.host = root_;
        r.exists = r.is_dir = true;
        return r;
    }
    Resolved r = resolve(p, cwd, false);
    if (r.error) {
        r.error = err::kPathNotFound;
        return r;
    }
    // Devices are stopped here as well, since resolve does not mark them as existing.
    if (!r.exists || !r.is_dir) {
        Resolved bad;
        bad.error = err::kPathNotFound;
        return bad;
    }
    // Moves the last name into dos_dir, so the result names the directory itself: "\A" with the
    // name "B" becomes "\A\B".
    if (!r.name.empty()) {
        r.dos_dir = r.dos_dir == "\\" ? "\\" + r.name : r.dos_dir + "\\" + r.name;
        r.name.clear();
    }
    // descend has checked only the directories above, so the full path is measured here.
    if (r.dos_dir.size() - 1 > kMaxDirectoryPath) {
        Resolved bad;
        bad.error = err::kPathNotFound;
        return bad;
    }
    r.host_dir = r.host;
    return r;
}

// Puts the attributes together from two sources. Read-only comes from the host's owner write
// permission, so a change made on the host is seen at once; the rest comes from kept_attributes_.
// A file without an entry there has just the archive bit.
uint8_t DosFs::attributes_of(const fs::path& host, bool is_dir) const {
    std::error_code ec;
    auto it = kept_attributes_.find(key_of(root_, host));
    uint8_t a = is_dir ? attr::kDirectory : attr::kArchive;
    if (it != kept_attributes_.end())
        a = static_cast<uint8_t>((it->second & ~attr::kReadOnly) | (is_dir ? attr::kDirectory : 0));
    auto perms = fs::status(host, ec).permissions();
    if (!ec && (perms & fs::perms::owner_write) == fs::perms::none) a |= attr::kReadOnly;
    return a;
}

uint8_t DosFs::attributes(const Resolved& r) const { return attributes_of(r.host, r.is_dir); }

// Read-only goes into the host's permissions and the other bits into the map. If the host refuses,
// the map is left unchanged.
uint16_t DosFs::set_attributes(const Resolved& r, uint8_t a) {
    if (a & (attr::kDirectory | attr::kVolume)) return err::kAccessDenied;
    if (!r.exists) return err::kFileNotFound;
    std::error_code ec;
    if (a & attr::kReadOnly)
        fs::permissions(r.host, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, ec);
    else
        fs::permissions(r.host, fs::perms::owner_write, fs::perm_options::add, ec);
    if (ec) return err::kAccessDenied;
    uint8_t kept = static_cast<uint8_t>(a & ~attr::kReadOnly);
    // Only what differs from the default is stored. Setting 21h on a file leaves 20h to keep, the
    // default, so its entry is erased. Setting 00h needs an entry holding 0, or the archive bit
    // would come back.
    uint8_t dflt = r.is_dir ? 0 : attr::kArchive;
    std::string key = key_of(root_, r.host);
    if (kept == dflt)
        kept_attributes_.erase(key);
    else
        kept_attributes_[key] = kept;
    return 0;
}

void DosFs::mark_archive(const fs::path& host) {
    auto it = kept_attributes_.find(key_of(root_, host));
    // No entry means the default, in which the archive bit is already set.
    if (it == kept_attributes_.end()) return;
    it->second |= attr::kArchive;
    if (it->second == attr::kArchive) kept_attributes_.erase(it);
}

void DosFs::forget(const fs::path& host) { kept_attributes_.erase(key_of(root_, host)); }

void DosFs::moved(const fs::path& from, const fs::path& to) {
    auto it = kept_attributes_.find(key_of(root_, from));
    if (it == kept_attributes_.end()) return;
    // The value is copied first, because erasing makes the iterator invalid.
    uint8_t a = it->second;
    kept_attributes_.erase(it);
    kept_attributes_[key_of(root_, to)] = a;
}

std::vector<DirEntry> DosFs::list(std::string_view dos_dir) const {
    std::vector<DirEntry> out;
    // Resolved from the root, as dos_dir is a full path. A directory that has gone gives an empty
    // list, not an error.
    Resolved d = resolve_dir(dos_dir, "\\");
    if (d.error) return out;
    // The map sorts by DOS name. Searches count on that order, since they carry on by position in
    // a new listing.
    std::map<std::string, std::pair<std::string, fs::path>> by_name;  // dos name -> (host name, path)
    std::error_code ec;
    for (fs::directory_iterator it(d.host_dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string host_name = it->path().filename().string();
        auto dos = host_name_to_dos(host_name);
        if (!dos) continue;
        auto found = by_name.find(*dos);
        // Of host names that become the same DOS name, the one that sorts first is listed,
        // whatever order the host returns them in. find_in still refuses to open such a name.
        if (found != by_name.end() && found->second.first <= host_name) continue;
        by_name[*dos] = {host_name, it->path()};
    }
    auto entry_for = [&](const std::string& name, const fs::path& host, bool is_dir) {
        DirEntry e;
        e.name = name;
        e.host = host;
        e.attributes = attributes_of(host, is_dir);
        std::error_code ec2;
        if (!is_dir) {
            auto sz = fs::file_size(host, ec2);
            // DOS sizes have 32 bits, so larger files show as 4 GiB less one byte.
            e.size = ec2 ? 0 : static_cast<uint32_t>(std::min<uintmax_t>(sz, 0xFFFFFFFFu));
        }
        auto t = fs::last_write_time(host, ec2);
        if (!ec2) to_dos_time(t, &e.dos_time, &e.dos_date, host_zone_);
        return e;
    };
    // Subdirectories start with the two dot entries; the root has none.
    if (d.dos_dir != "\\") {
        out.push_back(entry_for(".", d.host_dir, true));
        out.push_back(entry_for("..", d.host_dir.parent_path(), true));
        // ".." always shows as a plain directory, without the hidden or read-only state of the
        // parent.
        out[1].attributes = attr::kDirectory;
    }
    for (const auto& [name, hp] : by_name) {
        fs::file_status st = fs::symlink_status(hp.second, ec);
        // The entry may have gone since the directory was read, so it is left out.
        if (ec) continue;
        bool is_dir = fs::is_directory(st);
        if (!is_dir && !fs::is_regular_file(st)) continue;  // links, devices, pipes
        out.push_back(entry_for(name, hp.second, is_dir));
    }
    return out;
}

}  // namespace emu::dos
