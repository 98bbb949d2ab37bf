/*
 * Drives an emulated PC from outside: files go into the folder that serves as drive C:, scan codes
 * and mouse actions go to the devices, and screen, memory and program records are read back. The
 * calls share the one machine built by the constructor, so each one starts from the state the
 * calls before it left. Sending input does not by itself let virtual time pass; the waits after it
 * do, and these end in run_until or wait_ms. Completion of a boot or a command is recognised by
 * the shell's prompt count rising above a value noted beforehand. Guest variables are found by
 * joining a loaded program's segment with an offset from its ELF symbols.
 */
#include "emu/testpc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

#include "emu/bios/video.h"
#include "emu/board.h"
#include "emu/devices/keyboard_controller.h"
#include "emu/key_names.h"
#include "emu/shell/shell.h"

namespace emu {

namespace fs = std::filesystem;

// A name that already has a dot keeps its extension: "tam-mix" becomes "TAM-MIX.COM", but
// "setup.exe" becomes "SETUP.EXE". Lookups in the program list and the symbol cache compare with
// this form exactly.
std::string program_file_name(const std::string& program) {
    std::string n;
    for (char c : program) n += char(std::toupper(static_cast<unsigned char>(c)));
    if (n.find('.') == std::string::npos) n += ".COM";
    return n;
}

namespace {
fs::path make_temp_folder() {
    // Named from a counter and the process id only: the machine itself never
    // sees the name, so runs stay deterministic.
    static int counter = 0;
    fs::path base = fs::temp_directory_path();
    for (;;) {
        fs::path p = base / ("tam-emu-c-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::error_code ec;
        // True only when this call made the folder. A folder left behind under the same process id
        // and number gives false, and the next number is tried, so no existing folder is taken
        // over and later deleted.
        if (fs::create_directory(p, ec)) return p;
    }
}

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

fs::path TestPC::dos_build_dir() {
#ifdef TAM_DOS_DIR
    return fs::path(TAM_DOS_DIR);
#else
    return fs::path("build/dos");
#endif
}

TestPC::TestPC(MachineOptions options) : options_(std::move(options)) {
    if (options_.dos.drive_c.empty()) {
        drive_c_ = make_temp_folder();
        own_drive_c_ = true;
        // The options must name the folder before the Machine is built from them below.
        options_.dos.drive_c = drive_c_.string();
    } else {
        drive_c_ = options_.dos.drive_c;
    }
    machine_ = std::make_unique<Machine>(options_);
    // Borrowed pointers into machine_, which owns both components; they are valid only as long as
    // it lives.
    dos_ = &machine_->component<dos::Dos>();
    shell_ = &machine_->component<shell::Shell>();
}

TestPC::~TestPC() {
    // The machine goes first, so that nothing in it still uses the folder when the folder is
    // removed. Only a folder made by the constructor is deleted; one given in the options stays.
    machine_.reset();
    if (own_drive_c_) {
        std::error_code ec;
        fs::remove_all(drive_c_, ec);
    }
}

void TestPC::copy_program(const std::string& file_name) {
    fs::path src = dos_build_dir() / file_name;
    std::error_code ec;
    fs::copy_file(src, drive_c_ / upper(file_name), fs::copy_options::overwrite_existing, ec);
}

void TestPC::write_file(const std::string& dos_name, const std::string& content) {
    std::string rel = dos_name;
    // Turns a DOS path into one relative to the drive folder: "\DIR\A.TXT" becomes "DIR/A.TXT".
    // The leading slashes must go, because joining an absolute path with / would drop drive_c_ and
    // leave the drive folder.
    std::replace(rel.begin(), rel.end(), '\\', '/');
    while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
    fs::path p = drive_c_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

std::optional<std::string> TestPC::read_file(const std::string& dos_name) const {
    std::string rel = dos_name;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
    // Case-insensitive, one component at a time, as DOS sees the folder.
    fs::path cur = drive_c_;
    std::stringstream ss(rel);
    std::string comp;
    while (std::getline(ss, comp, '/')) {
        if (comp.empty()) continue;
        bool found = false;
        std::error_code ec;
        // With an error code the iterator does not throw: a path that is not a readable folder
        // gives an empty loop, so the lookup ends as not found.
        for (const auto& e : fs::directory_iterator(cur, ec)) {
            if (upper(e.path().filename().string()) == upper(comp)) {
                cur = e.path();
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    std::ifstream in(cur, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

bool TestPC::boot(int limit_ms) {
    machine_->reset();
    // Noted after the reset, so only a prompt of this boot can satisfy the comparison.
    const std::uint64_t p = prompts();
    const Time start = machine_->now();
    for (;;) {
        const std::uint64_t lines = shell_->batch_lines();
        // The wait ends at a prompt or at a change in the batch line count, and each change starts
        // a new limit_ms. With the default 5000, a start-up file of ten lines taking 3 s each
        // boots, though it needs 30 s in all.
        if (!run_until([&] { return prompts() > p || shell_->batch_lines() != lines; }, limit_ms))
            return false;
        if (prompts() > p) return true;
        // Checked only between waits, so the total can pass kBootMost by up to one limit_ms.
        if (machine_->now() - start >= kBootMost) return false;
    }
}

std::string TestPC::boot_report() const {
    const shell::Shell::BatchPlace at = shell_->batch_place();
    if (at.dos_path.empty()) return {};
    return at.dos_path + " was on its line " + std::to_string(at.line) + " (\"" + at.text + "\")";
}

std::uint64_t TestPC::prompts() const { return shell_->prompts(); }

bool TestPC::at_prompt_since(std::uint64_t n) const { return prompts() > n; }

bool TestPC::run(const std::string& line, int limit_ms) {
    // Noted before typing, since typing already lets time pass. Enter is sent with no wait of its
    // own, so that run_until watches from the moment the line is entered.
    std::uint64_t p = prompts();
    type(line);
    press("Enter", 0);
    return run_until([&] { return prompts() > p; }, limit_ms);
}

bool TestPC::wait_ms(int ms) { return machine_->run_for(Time(ms) * kMillisecond); }

bool TestPC::run_until(const std::function<bool()>& done, int limit_ms) {
    return machine_->run_until(done, Time(limit_ms) * kMillisecond);
}

bool TestPC::wait_for_text(const std::string& text, int row, int limit_ms) {
    return run_until(
        [&] {
            if (row >= 0) return row_text(row).find(text) != std::string::npos;
            // The rows are joined with line feeds, so text that wraps from one row to the next is
            // not found.
            return screen_text().find(text) != std::string::npos;
        },
        limit_ms);
}

std::string TestPC::fault_report() const {
    const auto& f = machine_->fault();
    return f ? f->report : std::string();
}

void TestPC::send_scan_codes(const std::vector<std::uint8_t>& bytes) { machine_->keyboard().send(bytes); }

void TestPC::press(const std::string& combo, int after_ms) {
    auto c = parse_combo(combo);
    if (!c) {
        // A misspelt key raises a machine fault, so the mistake shows up in fault_report() instead
        // of as a key press that silently went missing.
        machine_->raise_fault(Fault::Kind::Service, "test pressed an unknown key \"" + combo + "\"");
        return;
    }
    send_scan_codes(combo_bytes(*c));
    if (after_ms > 0) wait_ms(after_ms);
}

void TestPC::keys(const std::string& names, int gap_ms) {
    std::stringstream ss(names);
    std::string k;
    while (ss >> k) press(k, gap_ms);
}

void TestPC::type(const std::string& text, int gap_ms) {
    for (char ch : text) {
        auto c = combo_for_char(ch);
        if (!c) {
            // As press() does for a key it does not know: a test never loses
            // a character without a word.
            char code[8];
            std::snprintf(code, sizeof code, "%02Xh", static_cast<unsigned char>(ch));
            machine_->raise_fault(Fault::Kind::Service,
                                  std::string("test typed a character no key makes (") + code + ")");
            return;
        }
        send_scan_codes(combo_bytes(*c));
        if (gap_ms > 0) wait_ms(gap_ms);
    }
}

void TestPC::key_down(const std::string& name) {
    // Unlike press(), an unknown name sends nothing and raises no fault.
    if (auto k = key_by_name(name)) send_scan_codes(make_bytes(*k));
}

void TestPC::key_up(const std::string& name) {
    if (auto k = key_by_name(name)) send_scan_codes(break_bytes(*k));
}

Cell TestPC::cell(int row, int col) const {
    return machine_->video().cell(row, col, machine_->video().active_page());
}

// Tests poll the screen between slices, under the sanitizers too: a row is
// read at once.
std::string TestPC::row_text(int row) const {
    const VideoBios& v = machine_->video();
    return v.row_chars(row, v.shown_columns(), v.active_page());
}

std::string TestPC::screen_text() const {
    const int rows = machine_->video().shown_rows();
    std::string s;
    s.reserve(std::size_t(rows) * std::size_t(machine_->video().shown_columns() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r) s += '\n';
        s += row_text(r);
    }
    return s;
}

std::pair<int, int> TestPC::cursor() const {
    return machine_->video().cursor(machine_->video().active_page());
}
std::pair<int, int> TestPC::cursor_shape() const { return machine_->video().cursor_shape(); }
std::uint8_t TestPC::video_mode() const { return machine_->video().mode(); }

int TestPC::exit_status(const std::string& program) const {
    std::string name = program_file_name(program);
    const auto& ps = programs();
    // Newest first, so after several runs the latest finished one counts, and a copy still running
    // is passed over.
    for (auto it = ps.rbegin(); it != ps.rend(); ++it)
        if (it->name == name && !it->running) return it->exit_status;
    return -1;
}

std::optional<std::uint16_t> TestPC::program_segment(const std::string& program) const {
    std::string name = program_file_name(program);
    const auto& ps = programs();
    // A resident copy wins over a running one: starting the program again to talk to its resident
    // part must not move the lookup to the short-lived second copy.
    for (const auto& p : ps)
        if (p.name == name && p.resident) return p.psp;
    for (auto it = ps.rbegin(); it != ps.rend(); ++it)
        if (it->name == name && it->running) return it->psp;
    return std::nullopt;
}

std::vector<TestPC::MemoryBlock> TestPC::memory_chain() const {
    // The chain is where a walk of 'M' headers, each followed by its size,
    // ends in a 'Z' at the top of conventional memory.
    const Machine& m = *machine_;
    // Follows the chain from one candidate header and returns it only if it is intact to the end;
    // any broken link gives an empty list.
    auto walk = [&](std::uint16_t first) {
        std::vector<MemoryBlock> out;
        // Wider than a segment, so that adding a size cannot wrap: 9FFFh + 1 + FFFFh stays 19FFFh
        // and fails the range checks instead of pointing back into low memory.
        std::uint32_t seg = first;
        for (int n = 0; n < 4096 && seg < 0xA000; ++n) {
            char kind = char(m.rd8(std::uint16_t(seg), 0));
            if (kind != 'M' && kind != 'Z') return std::vector<MemoryBlock>{};
            MemoryBlock b{std::uint16_t(seg), kind, m.rd16(std::uint16_t(seg), 1),
                          m.rd16(std::uint16_t(seg), 3), ""};
            for (int i = 8; i < 16; ++i) {
                char c = char(m.rd8(std::uint16_t(seg), std::uint16_t(i)));
                if (!c) break;
                b.name += c;
            }
            out.push_back(b);
            // The header takes one paragraph and the size counts those after it: a block at 0100h
            // of size 0010h is followed by a header at 0111h. Even size 0 moves on by one, so the
            // walk cannot stand still.
            std::uint32_t end = seg + 1 + b.size;
            if (kind == 'Z') return end >= 0x9000 && end <= 0xA000 ? out : std::vector<MemoryBlock>{};
            seg = end;
        }
        return std::vector<MemoryBlock>{};
    };
    // Tries each paragraph from the bottom up, so the first intact chain is returned from its
    // start and not from a block in its middle. At least two blocks are required, which makes a
    // stray 'M' byte less likely to pass as a header.
    for (std::uint32_t s = 0x0050; s < 0x2000; ++s) {
        if (m.rd8(std::uint16_t(s), 0) != 'M') continue;
        auto chain = walk(std::uint16_t(s));
        if (chain.size() >= 2) return chain;
    }
    return {};
}

const ElfSymbols* TestPC::symbols_of(const std::string& program) const {
    std::string name = program_file_name(program);
    // Parsed symbols are kept per program name. They are held by unique_ptr, so pointers handed
    // out earlier stay valid when the vector grows. A failed load is not remembered, and the next
    // call tries the file again.
    for (auto& [n, s] : elf_cache_)
        if (n == name) return s.get();
    std::string stem = name.substr(0, name.find('.'));
    auto loaded = ElfSymbols::load(dos_build_dir() / (stem + ".elf"));
    if (!loaded) return nullptr;
    elf_cache_.emplace_back(name, std::make_unique<ElfSymbols>(std::move(*loaded)));
    return elf_cache_.back().second.get();
}

std::optional<FarPtr> TestPC::symbol(const std::string& program, const std::string& name) const {
    auto seg = program_segment(program);
    const ElfSymbols* syms = symbols_of(program);
    if (!seg || !syms) return std::nullopt;
    auto v = syms->value(name);
    if (!v) return std::nullopt;
    // The symbol's value is used as an offset from the PSP segment, cut to 16 bits.
    return FarPtr{std::uint16_t(*v), *seg};
}

FarPtr TestPC::variable_address(const std::string& program, const std::string& name, std::size_t size) const {
    std::string file = program_file_name(program);
    auto seg = program_segment(program);
    if (!seg) throw Misread(file + " is not in memory (reading \"" + name + "\")");
    const ElfSymbols* syms = symbols_of(program);
    if (!syms) throw Misread("no symbols for " + file + " in " + dos_build_dir().string());
    auto value = syms->value(name);
    if (!value) throw Misread(file + " has no symbol \"" + name + "\"");
    // A symbol without a recorded size counts as 0 bytes, so a typed read of it throws, while
    // address(), which passes size 0, accepts it.
    std::uint32_t have = syms->size(name).value_or(0);
    if (size != 0 && have != size)
        throw Misread(file + ": \"" + name + "\" is " + std::to_string(have) + " bytes, read as " +
                      std::to_string(size));
    return FarPtr{std::uint16_t(*value), *seg};
}

// ---- mouse, sound card, graphics ----------------------------------------------
namespace {
int button_number(const std::string& name) {
    if (name == "left") return Mouse::Left;
    if (name == "right") return Mouse::Right;
    return -1;
}
}  // namespace

void TestPC::mouse_move(int x, int y, int after_ms) {
    mouse_driver(*machine_).move(x, y);
    wait_ms(after_ms);
}

void TestPC::click(const std::string& button, int times, int after_ms) {
    // An unknown button name, such as "none", skips the click, but the time still passes.
    if (int b = button_number(button); b >= 0) mouse_driver(*machine_).click(b, times);
    wait_ms(after_ms);
}

void TestPC::mouse_down(const std::string& button, int after_ms) {
    if (int b = button_number(button); b >= 0) mouse_driver(*machine_).press(b);
    wait_ms(after_ms);
}

void TestPC::mouse_up(const std::string& button, int after_ms) {
    if (int b = button_number(button); b >= 0) mouse_driver(*machine_).release(b);
    wait_ms(after_ms);
}

std::uint8_t TestPC::mixer(std::uint8_t reg) const {
    SoundCard* card = sound_card(*machine_);
    return card ? card->mixer().reg(reg) : 0xFF;
}

Picture TestPC::picture() const { return graphics(*machine_).framebuffer().picture(); }

std::string TestPC::screen_row(int row, const Picture* base) const {
    GraphicsBios& g = graphics(*machine_);
    // Graphics modes have their text recognised from the pixels; in text modes the row comes from
    // the character cells and `base` plays no part.
    if (g.mode()) return g.framebuffer().row_text(row, base);
    return row_text(row);
}

bool TestPC::screenshot(const std::string& path, std::string* error) const {
    return graphics(*machine_).screenshot(path, error);
}

}  // namespace emu
