#include "emu/terminal/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <langinfo.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "emu/bios/video.h"
#include "emu/cp437.h"
#include "emu/devices/keyboard_controller.h"
#include "emu/devices/sound_card.h"
#include "emu/drivers/mouse_driver.h"
#include "emu/terminal/bios_text.h"
#include "emu/terminal/graphics_text.h"
#include "emu/terminal/key_prompt.h"
#include "emu/terminal/layout.h"
#include "emu/terminal/mixer_line.h"
#include "emu/terminal/palette.h"
#include "emu/terminal/terminal_keys.h"
#include "emu/testpc.h"
#include "emu/video/graphics_bios.h"

// The wide-character interface of the terminal library, for the code page
// 437 glyphs; its functions only, without the macros that would take the
// names of the machine's own functions (move, scroll, clear).
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>

namespace emu::terminal {

std::string starter_autoexec(const std::vector<std::string>& programs) {
    // The programs in the order they are used, any others after them.
    static const char* const kOrder[] = {"TAM-SET.COM", "TAM-MIX.COM", "TAM-VOL.COM", "GFXDEMO.COM"};
    std::vector<std::string> names;
    for (const char* p : kOrder)
        if (std::find(programs.begin(), programs.end(), p) != programs.end()) names.emplace_back(p);
    std::vector<std::string> others;
    for (const auto& p : programs)
        if (std::find(names.begin(), names.end(), p) == names.end()) others.push_back(p);
    std::sort(others.begin(), others.end());
    names.insert(names.end(), others.begin(), others.end());
    auto has = [&](const char* p) { return std::find(names.begin(), names.end(), p) != names.end(); };

    // The list over as many lines as it takes, each within 79 columns.
    std::string text = "@ECHO OFF\r\n";
    std::string line = "Drive C: holds";
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string word = (i == 0                  ? " "
                                  : i + 1 == names.size() ? " and "
                                                          : ", ") +
                                 names[i] + (i + 1 == names.size() ? "." : "");
        if (line.size() + word.size() > 79) {
            text += "ECHO " + line + (word[0] == ',' ? "," : "") + "\r\n";
            line = word.substr(word[0] == ',' ? 2 : 1);
        } else {
            line += word;
        }
    }
    if (!names.empty()) text += "ECHO " + line + "\r\n";
    if (has("TAM-SET.COM") && has("TAM-MIX.COM"))
        text += "ECHO Type TAM-SET to set up the card, then TAM-MIX; ALT-1 then opens the mixer.\r\n";
    if (has("TAM-VOL.COM"))
        text += "ECHO TAM-VOL shows the mixer's settings and sets them; TAM-VOL /? tells how.\r\n";
    if (has("GFXDEMO.COM"))
        text += "ECHO GFXDEMO 12 draws a graphics picture; ALT-1 there opens the function line.\r\n";
    text +=
        "ECHO Ctrl-], a key name and Enter press a key the terminal cannot send (Ctrl+3);\r\n"
        "ECHO Ctrl-] twice quits tam-emu.\r\n";
    return text;
}

bool available() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = Layout::kRows, kColumns = Layout::kColumns;
// How long the status line tells what the key prompt did.
constexpr std::uint64_t kMessageMs = 4000;
// How often the screen is brought up to date, and the longest slice of
// virtual time run between two looks at the keyboard.
constexpr auto kFrame = std::chrono::milliseconds(25);
constexpr Time kSlice = 20 * kMillisecond;
// Slices shorter than this are not worth their cost.
constexpr Time kMinSlice = 1 * kMillisecond;
// When the host falls further behind the wall clock than this, the machine
// stops trying to catch up (it then simply runs slower than real time).
constexpr Time kMaxLag = 200 * kMillisecond;

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

std::uint64_t wall_ms() {
    return std::uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

std::string hex2(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02Xh", v & 0xFF);
    return b;
}

class Session {
  public:
    Session(TestPC& pc, bool fresh_drive) : pc_(pc), m_(pc.machine()), fresh_drive_(fresh_drive) {}
    ~Session() { close_terminal(); }

    int run();

  private:
    bool open_terminal();
    void close_terminal();
    void setup_colours();

    // ---- input -------------------------------------------------------------
    void read_input();
    void take_key(const TerminalKey& key, bool alt);
    void take_prompt_key(const TerminalKey& key, bool alt);
    void take_sequence(wchar_t first);
    void take_mouse();
    void take_mouse_event(MouseDriver& driver, const MEVENT& ev);
    TerminalKey key_of(int result, wint_t wc) const;

    // ---- output ------------------------------------------------------------
    void draw();
    void update_layout();
    bool cursor_shown() const;
    int pc_rows() const;
    void draw_text_screen();
    void draw_graphics_screen();
    void draw_status();
    void put_cell(int row, int col, std::uint8_t ch, std::uint8_t attr);
    void put_text(int row, int col, const std::string& text, attr_t attrs, short pair);
    short pair_for(int fg, int bg) const;
    void invalidate() { shadow_valid_.fill(false); }

    TestPC& pc_;
    Machine& m_;
    bool fresh_drive_;
    SCREEN* screen_ = nullptr;
    bool mouse_motion_ = false;
    ColourDepth depth_ = ColourDepth::None;
    bool quit_ = false;
    KeyPrompt prompt_;
    std::string message_;  // what the key prompt did, shown until `message_until_`
    std::uint64_t message_until_ = 0;

    // Where the PC's screen and the lines below it go on the terminal.
    Layout layout_ = layout_for(0, 0, -1, -1, false);
    // What the terminal shows of the PC's screen, by terminal row and
    // column, to write only what changed.
    std::array<Cell, Layout::kMaxRows * kColumns> shadow_{};
    std::array<bool, Layout::kMaxRows * kColumns> shadow_valid_{};
    bool showing_graphics_ = false;
    std::unique_ptr<BiosText> bios_text_;
    MixerLine mixer_;

    // Pacing: virtual time `v0_` stood at wall time `t0_`.
    Clock::time_point t0_;
    Time v0_ = 0;
    // The speed the machine kept over the last second, in per cent.
    Clock::time_point speed_t_;
    Time speed_v_ = 0;
    int speed_ = 100;
};

// ---- the terminal ---------------------------------------------------------------

bool Session::open_terminal() {
    // Wide characters need a UTF-8 locale; take the user's, or the plain
    // UTF-8 one when the user's is not UTF-8.
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    screen_ = newterm(nullptr, stdout, stdin);
    if (!screen_) return false;
    set_term(screen_);
    raw();  // Ctrl-C, Ctrl-Z and Ctrl-S are keys for the PC
    noecho();
    nonl();  // Enter arrives as CR
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // Alt arrives as ESC just before the key: a short wait tells the two
    // apart from a lone Esc.
    set_escdelay(25);
    // Cells are independent; inserting and deleting characters to scroll
    // them would only make the output harder to follow.
    idlok(stdscr, FALSE);
    idcok(stdscr, FALSE);
    setup_colours();
    mouseinterval(0);  // presses and releases as they come, no clicks made up from them
    mmask_t want = ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION;
    mmask_t got = mousemask(want, nullptr);
    if ((got & REPORT_MOUSE_POSITION) && tigetstr(const_cast<char*>("kmous")) != nullptr) {
        // Report moves without a button held too (the library asks only
        // for presses and releases).
        std::fputs("\033[?1003h", stdout);
        std::fflush(stdout);
        mouse_motion_ = true;
    }
    std::signal(SIGTERM, on_signal);
    std::signal(SIGHUP, on_signal);
    return true;
}

void Session::close_terminal() {
    if (!screen_) return;
    if (mouse_motion_) {
        std::fputs("\033[?1003l", stdout);
        std::fflush(stdout);
    }
    mousemask(0, nullptr);
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
}

void Session::setup_colours() {
    depth_ = ColourDepth::None;
    if (!has_colors() || start_color() == ERR) return;
    depth_ = depth_for(COLORS);
    // Sixteen foregrounds on eight backgrounds need 128 pairs; eight on
    // eight need 63 (a character in its own background colour is drawn as
    // a blank).
    if (depth_ != ColourDepth::Eight && COLOR_PAIRS <= 128) depth_ = ColourDepth::Eight;
    if (depth_ == ColourDepth::Eight && COLOR_PAIRS < 64) depth_ = ColourDepth::None;
    if (depth_ == ColourDepth::None) return;
    const int fgs = depth_ == ColourDepth::Eight ? 8 : 16;
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < fgs; ++fg) {
            if (depth_ == ColourDepth::Eight && fg == bg) continue;
            init_pair(pair_for(fg, bg), short(terminal_colour(fg, depth_)),
                      short(terminal_colour(bg, depth_)));
        }
}

short Session::pair_for(int fg, int bg) const {
    if (depth_ == ColourDepth::None) return 0;
    if (depth_ == ColourDepth::Eight) {
        fg &= 7;
        if (fg == bg) fg = bg == 0 ? 7 : 0;  // drawn as a blank, see put_cell
        return short(1 + bg * 8 + fg - (fg > bg ? 1 : 0));
    }
    return short(1 + bg * 16 + fg);
}

// ---- input ----------------------------------------------------------------------

TerminalKey Session::key_of(int result, wint_t wc) const {
    if (result == KEY_CODE_YES) {
        const char* name = keyname(int(wc));
        return TerminalKey::code(name ? name : "");
    }
    return TerminalKey::character(std::uint32_t(wc));
}

void Session::read_input() {
    for (;;) {
        wint_t wc = 0;
        int r = wget_wch(stdscr, &wc);
        if (r == ERR) return;
        if (r == KEY_CODE_YES && wc == KEY_MOUSE) {
            take_mouse();
            continue;
        }
        if (r == KEY_CODE_YES && wc == KEY_RESIZE) {
            clear();
            invalidate();
            continue;
        }
        if (r != KEY_CODE_YES && wc == 0x1B) {
            // An ESC with a key right behind it is Alt held with that key.
            wint_t next = 0;
            int r2 = wget_wch(stdscr, &next);
            if (r2 == ERR) {
                take_key(TerminalKey::character(0x1B), false);
            } else if (r2 != KEY_CODE_YES && next == 0x1B) {
                take_key(TerminalKey::character(0x1B), false);
                unget_wch(next);
            } else if (r2 == KEY_CODE_YES && (next == KEY_MOUSE || next == KEY_RESIZE)) {
                take_key(TerminalKey::character(0x1B), false);
                if (next == KEY_MOUSE)
                    take_mouse();
                else {
                    clear();
                    invalidate();
                }
            } else if (r2 != KEY_CODE_YES && (next == '[' || next == 'O')) {
                take_sequence(wchar_t(next));
            } else {
                take_key(key_of(r2, next), true);
            }
            continue;
        }
        take_key(key_of(r, wc), false);
    }
}

// ESC and `first` came, and the terminal library did not know them as the
// start of a key's sequence: the rest of a sequence comes at once; a lone
// "ESC [" is Alt with [.
void Session::take_sequence(wchar_t first) {
    std::string seq(1, char(first));
    for (;;) {
        wint_t c = 0;
        int r = wget_wch(stdscr, &c);
        if (r == ERR) break;
        if (r == KEY_CODE_YES || c < 0x20 || c > 0x7E) {
            // Not part of a sequence after all.
            if (seq.size() == 1) take_key(TerminalKey::character(std::uint32_t(first)), true);
            if (r == KEY_CODE_YES)
                ungetch(int(c));
            else
                unget_wch(c);
            return;
        }
        seq += char(c);
        const bool done = seq[0] == 'O' ? seq.size() == 2 : (c >= 0x40 && c <= 0x7E);
        if (done || seq.size() > 16) break;
    }
    if (seq.size() == 1) {
        take_key(TerminalKey::character(std::uint32_t(first)), true);
        return;
    }
    if (prompt_.is_open()) return;  // cursor and function keys do nothing there
    Translation t = translate_sequence(seq);
    if (t.action == Translation::Action::Press) m_.keyboard().send(combo_bytes(t.combo));
}

void Session::take_key(const TerminalKey& key, bool alt) {
    if (prompt_.is_open()) {
        take_prompt_key(key, alt);
        return;
    }
    Translation t = translate(key, alt);
    switch (t.action) {
    case Translation::Action::Ignore:
        // A character the PC's keyboard has no key for (é, €) reaches
        // nothing; say so rather than lose it without a word.
        if (!key.function && key.ch >= 0x80) {
            message_ = "no PC key types \"" + utf8_of(key.ch) + "\" (nothing was pressed)";
            message_until_ = wall_ms() + kMessageMs;
        }
        break;
    case Translation::Action::Prompt:
        prompt_.open();
        message_.clear();
        break;
    case Translation::Action::Press:
        m_.keyboard().send(combo_bytes(t.combo));
        break;
    }
}

void Session::take_prompt_key(const TerminalKey& key, bool alt) {
    KeyPrompt::Outcome out = prompt_.take(key, alt);
    switch (out.action) {
    case KeyPrompt::Outcome::Action::None:
        return;
    case KeyPrompt::Outcome::Action::Quit:
        quit_ = true;
        return;
    case KeyPrompt::Outcome::Action::Press:
        for (const auto& combo : out.keys) m_.keyboard().send(combo_bytes(combo));
        break;
    case KeyPrompt::Outcome::Action::Closed:
        break;
    }
    message_ = out.message;
    message_until_ = wall_ms() + kMessageMs;
}

void Session::take_mouse() {
    // Reports that came in together wait in the library's queue, which
    // gives the newest first: take them all and act on the oldest first
    // (a quick click is a press and a release in one read).
    std::vector<MEVENT> events;
    MEVENT ev{};
    while (events.size() < 64 && getmouse(&ev) == OK) events.push_back(ev);
    auto* driver = m_.find_component<MouseDriver>();
    if (!driver) return;
    for (auto it = events.rbegin(); it != events.rend(); ++it) take_mouse_event(*driver, *it);
}

void Session::take_mouse_event(MouseDriver& driver, const MEVENT& ev) {
    // The terminal's cell as a cell of the PC's screen, by the layout.
    if (layout_.pc_rows.empty()) return;
    const int col = std::clamp(ev.x + layout_.first_column, 0, kColumns - 1);
    const int row = layout_.pc_rows[std::size_t(std::clamp(ev.y, 0, int(layout_.pc_rows.size()) - 1))];
    // Driver units: the screen is 640 wide; text rows are 8 high, graphics
    // rows as high as the mode's picture makes them.
    VideoBios& v = m_.video();
    int x = col * 8, y = row * 8;
    if (v.text_mode()) {
        const int cols = std::max(1, std::min(v.columns(), kColumns));
        x = col < cols ? col * 640 / cols : 639;
    } else if (auto* g = m_.find_component<GraphicsBios>(); g && g->mode()) {
        y = row * g->mode()->height / kRows;
    }
    driver.move(x, y);
    struct Button {
        mmask_t pressed, released, clicked;
        int number;
    };
    constexpr Button kButtons[] = {{BUTTON1_PRESSED, BUTTON1_RELEASED, BUTTON1_CLICKED, Mouse::Left},
                                   {BUTTON3_PRESSED, BUTTON3_RELEASED, BUTTON3_CLICKED, Mouse::Right}};
    for (const auto& b : kButtons) {
        if (ev.bstate & b.pressed) driver.press(b.number);
        if (ev.bstate & b.released) driver.release(b.number);
        if (ev.bstate & b.clicked) driver.click(b.number);
    }
}

// ---- output ---------------------------------------------------------------------

void Session::put_cell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    Look l = look_of(attr, depth_, m_.video().mono());
    attr_t a = A_NORMAL;
    if (l.bold) a |= A_BOLD;
    if (l.blink) a |= A_BLINK;
    if (l.underline) a |= A_UNDERLINE;
    if (l.reverse) a |= A_REVERSE;
    bool blank = l.hidden && depth_ != ColourDepth::Full && depth_ != ColourDepth::Sixteen;
    if (depth_ == ColourDepth::Eight && (l.fg & 7) == l.bg) blank = true;
    wchar_t text[2] = {blank ? L' ' : wchar_t(cp437_to_unicode(ch)), L'\0'};
    cchar_t cc;
    setcchar(&cc, text, a, pair_for(l.fg, l.bg), nullptr);
    mvadd_wch(row, col, &cc);
}

void Session::put_text(int row, int col, const std::string& text, attr_t attrs, short pair) {
    if (row >= LINES) return;
    attr_set(attrs, pair, nullptr);
    // As many characters as fit, never part of one.
    std::size_t bytes = 0;
    for (int room = std::max(0, COLS - col); bytes < text.size(); ++bytes)
        if ((static_cast<unsigned char>(text[bytes]) & 0xC0) != 0x80 && room-- == 0) break;
    mvaddnstr(row, col, text.c_str(), int(bytes));
    attr_set(A_NORMAL, 0, nullptr);
}

void Session::draw_text_screen() {
    VideoBios& v = m_.video();
    const int page = v.active_page();
    const int cols = std::min(v.columns(), kColumns), rows = pc_rows();
    for (int y = 0; y < int(layout_.pc_rows.size()); ++y) {
        const int r = layout_.pc_rows[std::size_t(y)];
        for (int x = 0; x < layout_.columns; ++x) {
            const int c = layout_.first_column + x;
            Cell cell = (r < rows && c < cols) ? v.cell(r, c, page) : Cell{' ', 0x07};
            std::size_t i = std::size_t(y) * kColumns + std::size_t(x);
            if (shadow_valid_[i] && shadow_[i] == cell) continue;
            shadow_[i] = cell;
            shadow_valid_[i] = true;
            put_cell(y, x, cell.ch, cell.attr);
        }
    }
    auto [crow, ccol] = v.cursor(page);
    const int y = cursor_shown() ? layout_.terminal_row(crow) : -1;
    const int x = ccol - layout_.first_column;
    const bool shown = y >= 0 && x >= 0 && x < layout_.columns;
    curs_set(shown ? 1 : 0);
    if (shown) move(y, x);
}

void Session::draw_graphics_screen() {
    auto* g = m_.find_component<GraphicsBios>();
    const GraphicsMode* mode = g ? g->mode() : nullptr;
    std::array<std::string, kRows> lines;
    std::string title = "Graphics mode " + hex2(m_.video().mode());
    if (mode)
        title += ", " + std::to_string(mode->width) + " x " + std::to_string(mode->height) + ", " +
                 std::to_string(mode->colours()) + " colours";
    lines[10] = title;
    lines[12] = "The terminal shows text only: the picture is left out here.";
    lines[13] = "Row 24 below shows the text on the screen's row 24 (the pop-up's function line).";
    // Row 24 as the program wrote it through the BIOS; cells it did not
    // write as far as they read from the picture.
    std::string row24(kColumns, ' ');
    if (g && mode) {
        const std::string seen = readable_text(g->framebuffer(), 24);
        const std::string written = bios_text_ ? bios_text_->row(24) : std::string();
        for (std::size_t i = 0; i < row24.size(); ++i) {
            if (i < written.size() && written[i] != ' ')
                row24[i] = written[i];
            else if (i < seen.size())
                row24[i] = seen[i];
        }
    }
    for (int y = 0; y < int(layout_.pc_rows.size()); ++y) {
        const int r = layout_.pc_rows[std::size_t(y)];
        std::string text = r == 24 ? row24 : lines[std::size_t(r)];
        const int left = r == 24 ? 0 : std::max(0, (kColumns - int(text.size())) / 2);
        // The placeholder in grey on blue, row 24 as white on black.
        const std::uint8_t attr = r == 24 ? 0x0F : 0x17;
        for (int x = 0; x < layout_.columns; ++x) {
            const int k = layout_.first_column + x - left;
            std::uint8_t ch = (k >= 0 && k < int(text.size())) ? std::uint8_t(text[std::size_t(k)]) : ' ';
            Cell cell{ch, attr};
            std::size_t i = std::size_t(y) * kColumns + std::size_t(x);
            if (shadow_valid_[i] && shadow_[i] == cell) continue;
            shadow_[i] = cell;
            shadow_valid_[i] = true;
            put_cell(y, x, ch, attr);
        }
    }
    curs_set(0);
}

void Session::draw_status() {
    const short bar = pair_for(0, 7), mark = pair_for(15, 4);
    const attr_t bar_attr = depth_ == ColourDepth::None ? A_REVERSE : A_NORMAL;
    const attr_t mark_attr = depth_ == ColourDepth::None ? (A_BOLD | A_UNDERLINE) : A_BOLD;
    const int status_row = layout_.status_row, mixer_row = layout_.mixer_row;
    if (status_row < 0) return;

    // The whole width of the terminal: on a wide one a long message shows
    // to its end.
    const std::size_t width = std::size_t(std::max(COLS, 0));
    std::string line;
    if (prompt_.is_open()) {
        line = prompt_.line(width);
    } else {
        // What the key prompt did comes first, where the narrowest line shows it.
        if (!message_.empty() && wall_ms() < message_until_) line += " " + message_ + " |";
        line += std::string(" ") + kPromptKeyText + ": quit or press a key |";
        if (const std::string notice = layout_.notice(); !notice.empty()) line += " " + notice + " |";
        if (m_.faulted()) {
            line += " The machine stopped: " + m_.fault()->message + " ";
        } else {
            line += " mode " + hex2(m_.video().mode());
            // The share of real time the machine kept up with over the last second.
            if (speed_ < 95) line += ", speed " + std::to_string(speed_) + "%";
            line += "  drive C: " + pc_.drive_c().string() + " ";
        }
        line = fit_columns(line, width);
    }
    move(status_row, 0);
    clrtoeol();
    put_text(status_row, 0, line, bar_attr, bar);

    if (mixer_row < 0) return;
    if (auto* card = m_.find_component<SoundCard>())
        mixer_.update(card->mixer().regs(), wall_ms());
    else
        mixer_.no_card();
    move(mixer_row, 0);
    clrtoeol();
    int col = 0;
    for (const auto& seg : mixer_.segments(wall_ms())) {
        if (seg.marked)
            put_text(mixer_row, col, seg.text, mark_attr, mark);
        else
            put_text(mixer_row, col, seg.text, A_NORMAL, 0);
        col += int(seg.text.size());
    }
}

bool Session::cursor_shown() const {
    VideoBios& v = m_.video();
    if (!v.text_mode()) return false;
    auto [start, end] = v.cursor_shape();
    (void)end;
    auto [row, col] = v.cursor(v.active_page());
    return (start & 0x20) == 0 && row < pc_rows() && col < std::min(v.columns(), kColumns);
}

// A text screen's rows (more than 25 after a program loaded a smaller
// font); the graphics modes' placeholder has 25.
int Session::pc_rows() const {
    VideoBios& v = m_.video();
    return v.text_mode() ? std::clamp(v.rows(), 1, Layout::kMaxRows) : kRows;
}

void Session::update_layout() {
    int row = -1, col = -1;
    if (cursor_shown()) {
        auto [r, c] = m_.video().cursor(m_.video().active_page());
        row = r;
        col = c;
    }
    Layout l = layout_for(LINES, COLS, row, col, prompt_.is_open(), pc_rows());
    if (l == layout_) return;
    // Another part of the screen in other places: all of it again.
    layout_ = std::move(l);
    erase();
    invalidate();
}

void Session::draw() {
    const bool graphics = !m_.video().text_mode();
    if (graphics != showing_graphics_) {
        showing_graphics_ = graphics;
        invalidate();
    }
    update_layout();
    // The status lines first: the cursor is left where the PC has it.
    draw_status();
    if (graphics)
        draw_graphics_screen();
    else
        draw_text_screen();
    refresh();
}

// ---- the run --------------------------------------------------------------------

int Session::run() {
    if (fresh_drive_ && !pc_.read_file("AUTOEXEC.BAT")) {
        std::vector<std::string> programs;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(pc_.drive_c(), ec)) {
            const std::string name = e.path().filename().string();
            if (name.size() > 4 && name.substr(name.size() - 4) == ".COM") programs.push_back(name);
        }
        pc_.write_file("AUTOEXEC.BAT", starter_autoexec(programs));
    }
    if (!open_terminal()) {
        std::cerr << "tam-emu: cannot use this terminal (TERM="
                  << (std::getenv("TERM") ? std::getenv("TERM") : "")
                  << "); give --step or --screen options to run without one\n";
        return 1;
    }
    if (auto* g = m_.find_component<GraphicsBios>()) bios_text_ = std::make_unique<BiosText>(m_, *g);
    m_.reset();
    t0_ = speed_t_ = Clock::now();
    v0_ = speed_v_ = m_.now();
    auto next_draw = Clock::now();
    // Where virtual time should stand now, by the wall clock.
    auto target = [this] {
        return v0_ + Time(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0_).count());
    };
    while (!quit_ && !g_stop) {
        read_input();
        if (quit_) break;
        if (!m_.faulted() && m_.now() + kMinSlice <= target())
            m_.run_for(std::min(target() - m_.now(), kSlice));
        if (!m_.faulted() && m_.now() + kMaxLag < target()) {
            // The host cannot keep up: go on from here rather than race to
            // make up for lost time.
            t0_ = Clock::now();
            v0_ = m_.now();
        }
        const auto wall = Clock::now();
        if (wall - speed_t_ >= std::chrono::seconds(1)) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wall - speed_t_).count();
            speed_ = m_.faulted() ? 100
                                  : int(std::min<Time>(
                                        100, (m_.now() - speed_v_) * 100 / Time(std::max<long long>(1, ns))));
            speed_t_ = wall;
            speed_v_ = m_.now();
        }
        if (wall >= next_draw) {
            draw();
            next_draw = Clock::now() + kFrame;
        }
        // Ahead of the wall clock (or stopped): wait for a key, the next
        // frame or the next slice, whichever comes first.
        const Time t = target();
        if (m_.faulted() || m_.now() + kMinSlice > t) {
            auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(next_draw - Clock::now()).count() + 1;
            if (!m_.faulted())
                wait = std::min<long long>(wait, (m_.now() + kMinSlice - t) / kMillisecond + 1);
            pollfd p{STDIN_FILENO, POLLIN, 0};
            ::poll(&p, 1, int(std::clamp<long long>(wait, 0, 25)));
        }
    }
    close_terminal();
    bios_text_.reset();
    int status = 0;
    if (m_.faulted()) {
        std::cerr << "tam-emu: the machine stopped:\n" << pc_.fault_report();
        status = 1;
    }
    if (fresh_drive_)
        std::cerr << "tam-emu: drive C: was a fresh folder and is gone again; --drive-c DIR keeps the files "
                     "in a folder of your own\n";
    return status;
}

}  // namespace

int run(TestPC& pc, bool fresh_drive) {
    Session s(pc, fresh_drive);
    return s.run();
}

}  // namespace emu::terminal
