// The emulator's DOS paths over a drive C: folder that holds traps: links
// to the folder above and to the host's root, a link to a file outside, a
// pipe, names that are not 8.3, two names differing only in case, and a
// sibling folder whose name begins like drive C:'s own. Whatever the path
// and the current directory, nothing DOS is given leaves the folder: every
// host path resolved, every directory listed and every entry listed lies
// inside it (also when the links are followed), and names are plain 8.3.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "emu/dos/dos_fs.h"
#include "fuzz/fuzz_input.h"

namespace fs = std::filesystem;
using emu::dos::DosFs;
using emu::dos::Resolved;

namespace {

fs::path g_top;   // the temporary folder
fs::path g_root;  // drive C: inside it
DosFs* g_fs = nullptr;

void put(const fs::path& p, const char* text) { std::ofstream(p) << text; }

void remove_top() {
    std::error_code ec;
    fs::remove_all(g_top, ec);
}

bool starts_with(const fs::path& p, const fs::path& prefix) {
    auto [a, b] = std::mismatch(prefix.begin(), prefix.end(), p.begin(), p.end());
    return a == prefix.end();
}

// Inside the folder, as written and as the host's links resolve it.
void check_inside(const fs::path& p) {
    if (p.empty()) return;
    FUZZ_CHECK(p.is_absolute());
    FUZZ_CHECK(starts_with(p.lexically_normal(), g_root));
    std::error_code ec;
    if (fs::exists(p, ec)) {
        const fs::path real = fs::canonical(p, ec);
        FUZZ_CHECK(!ec && starts_with(real, g_root));
    }
}

void check_dos_dir(const std::string& d) {
    FUZZ_CHECK(!d.empty() && d[0] == '\\');
    FUZZ_CHECK(d.find("\\\\") == std::string::npos && d.find('/') == std::string::npos);
    FUZZ_CHECK(d.find("\\.") == std::string::npos);  // no "." or ".." component
}

void check_resolved(const Resolved& r, bool dir) {
    if (r.error != 0) {
        // A link or special file is reported, never entered.
        if (r.exists) check_inside(r.host.parent_path());
        return;
    }
    check_dos_dir(r.dos_dir);
    check_inside(r.host_dir);
    check_inside(r.host);
    FUZZ_CHECK(r.name.find_first_of("\\/:") == std::string::npos && r.name.find('\0') == std::string::npos);
    FUZZ_CHECK(r.name.size() <= 12);
    std::error_code ec;
    if (r.exists && r.device == emu::dos::Device::None && !r.wild) {
        const fs::file_status st = fs::symlink_status(r.host, ec);
        FUZZ_CHECK(!ec && (fs::is_regular_file(st) || fs::is_directory(st)));
    }
    if (dir) FUZZ_CHECK(r.exists && r.is_dir && r.name.empty());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char templ[] = "/tmp/tam-fuzz-path-XXXXXX";
    if (!mkdtemp(templ)) std::abort();
    g_top = fs::canonical(templ);
    std::atexit(remove_top);
    g_root = g_top / "C";
    fs::create_directories(g_root / "SUB" / "DEEP");
    fs::create_directories(g_top / "C2");
    put(g_top / "OUTSIDE.TXT", "outside\n");
    put(g_top / "C2" / "OTHER.TXT", "other\n");
    put(g_root / "AUTOEXEC.BAT", "SET TAMBREL=A220 I7 D1 T2\r\n");
    put(g_root / "lower.txt", "x");
    put(g_root / "Dup.txt", "1");
    put(g_root / "DUP.TXT", "2");
    put(g_root / "toolongname.text", "x");
    put(g_root / "SUB" / "FILE.TXT", "x");
    put(g_root / "SUB" / "DEEP" / "X.DAT", "x");
    fs::create_directory_symlink("..", g_root / "UP");
    fs::create_directory_symlink("/", g_root / "HOSTROOT");
    fs::create_directory_symlink("../C2", g_root / "C2");
    fs::create_symlink("../OUTSIDE.TXT", g_root / "ESCAPE.TXT");
    fs::create_directory_symlink("../..", g_root / "SUB" / "UPUP");
    mkfifo((g_root / "PIPE").c_str(), 0600);
    g_fs = new DosFs(g_root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::string cwd = in.text();
    const std::string path = in.text();
    const std::uint8_t mode = in.byte();

    switch (mode % 3) {
    case 0:
        check_resolved(g_fs->resolve(path, cwd, (mode & 4) != 0), false);
        break;
    case 1:
        check_resolved(g_fs->resolve_dir(path, cwd), true);
        break;
    case 2:
        for (const emu::dos::DirEntry& e : g_fs->list(path)) {
            check_inside(e.host);
            FUZZ_CHECK(!e.name.empty() && e.name.size() <= 12);
            FUZZ_CHECK(e.name.find_first_of("\\/:") == std::string::npos);
        }
        break;
    }
    return 0;
}
