// tam-emu on a pseudo-terminal, for tests: the program runs as a user
// would start it, on a terminal of 100 x 30 cells unless the test gives
// another size (and may change it while the program runs), and the test
// reads what the terminal would show (a small model of the terminal that
// follows the control sequences the terminal library sends) and types on
// its keyboard.
#pragma once
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "emu/cp437.h"

namespace terminal_test {

// The screen of a terminal of the xterm kind, as far as the terminal
// library uses it: text, cursor moves, erasing, repeating, scrolling
// regions; colours and modes are taken in and forgotten.
class ScreenModel {
  public:
    // The cells lie row by row in one vector, all blanks at first, and the scrolling region is the
    // whole screen. Both sizes must be above zero.
    ScreenModel(int rows, int cols) : rows_(rows), cols_(cols), cells_(std::size_t(rows * cols), U' ') {
        bottom_ = rows - 1;
    }

    // The parser's state is kept in members, so a control sequence or a UTF-8 character cut in two
    // by a read goes on with the next call.
    void feed(const std::string& bytes) {
        for (char c : bytes) feed_byte(static_cast<unsigned char>(c));
    }

    // A row as UTF-8 text.
    std::string row(int r) const {
        // Blanks at the end are kept, so a row always has cols_ characters, though it may have
        // more bytes. `r` is not checked.
        std::string s;
        for (int c = 0; c < cols_; ++c) s += emu::utf8_of(at(r, c));
        return s;
    }
    std::string text() const {
        std::string s;
        // Rows are joined by a line end, so a search for a phrase that wraps onto the next row
        // finds nothing.
        for (int r = 0; r < rows_; ++r) s += row(r) + "\n";
        return s;
    }
    std::pair<int, int> cursor() const { return {y_, x_}; }
    int rows() const { return rows_; }

    // The terminal takes another size: what fits stays, as a terminal
    // keeps it.
    void resize(int rows, int cols) {
        // A new grid is needed because a cell's index depends on the width: row 1, column 0 is
        // cell 100 at 100 columns but cell 80 at 80.
        std::vector<char32_t> cells(std::size_t(rows * cols), U' ');
        for (int r = 0; r < std::min(rows, rows_); ++r)
            for (int c = 0; c < std::min(cols, cols_); ++c) cells[std::size_t(r * cols + c)] = at(r, c);
        cells_ = std::move(cells);
        rows_ = rows;
        cols_ = cols;
        // The old region may reach past the new last row, so it becomes the whole screen again.
        top_ = 0;
        bottom_ = rows - 1;
        y_ = std::min(y_, rows - 1);
        x_ = std::min(x_, cols - 1);
        wrap_ = false;
    }

  private:
    // No bounds check: whoever moves x_ or y_ has to keep them on the screen.
    char32_t& at(int r, int c) { return cells_[std::size_t(r * cols_ + c)]; }
    char32_t at(int r, int c) const { return cells_[std::size_t(r * cols_ + c)]; }

    void feed_byte(unsigned char b) {
        // Every state but Text uses up the byte and returns; only Text goes on to the decoding of
        // characters below.
        switch (state_) {
        case State::Text:
            break;
        case State::Escape:
            escape(b);
            return;
        case State::Csi:
            // A byte from 40h to 7Eh ends the sequence, any other is collected: ESC [ 2 ; 5 H
            // calls csi('H') with "2;5" in seq_.
            if (b >= 0x40 && b <= 0x7E) {
                csi(char(b));
                state_ = State::Text;
            } else {
                seq_ += char(b);
            }
            return;
        case State::Osc:
            // The string itself is dropped. It ends with BEL, or with ESC and one more byte, which
            // OscEscape takes.
            if (b == 0x07)
                state_ = State::Text;
            else if (b == 0x1B)
                state_ = State::OscEscape;
            return;
        case State::OscEscape:
            state_ = State::Text;
            return;
        case State::Charset:
            // The byte that names the character set is dropped; otherwise the B of ESC ( B would
            // show as text.
            state_ = State::Text;
            return;
        }
        // Each continuation byte adds six bits: E2 94 94 gives 2h, then 94h, then 2514h, a box
        // corner, which is put once no bytes are left to come.
        if (utf8_left_ > 0) {
            if ((b & 0xC0) == 0x80) {
                utf8_ = (utf8_ << 6) | (b & 0x3F);
                if (--utf8_left_ == 0) put(utf8_);
                return;
            }
            // The character was broken off: what was gathered is forgotten and this byte is read
            // afresh.
            utf8_left_ = 0;
        }
        if (b == 0x1B) {
            state_ = State::Escape;
            return;
        }
        if (b < 0x20) {
            control(b);
            return;
        }
        // The first byte tells how many follow. A continuation byte without a start matches no
        // branch and is dropped.
        if (b < 0x80)
            put(b);
        else if ((b & 0xE0) == 0xC0)
            utf8_ = b & 0x1F, utf8_left_ = 1;
        else if ((b & 0xF0) == 0xE0)
            utf8_ = b & 0x0F, utf8_left_ = 2;
        else if ((b & 0xF8) == 0xF0)
            utf8_ = b & 0x07, utf8_left_ = 3;
    }

    void control(unsigned char b) {
        switch (b) {
        case '\r':
            x_ = 0;
            wrap_ = false;
            break;
        case '\n':
            // Down only; the column stays until a '\r' comes.
            line_feed();
            break;
        case '\b':
            if (x_ > 0) --x_;
            wrap_ = false;
            break;
        case '\t':
            // Tab stops are every eight columns: from column 3 to 8, from 8 to 16, but not past
            // the last column.
            x_ = std::min(cols_ - 1, (x_ / 8 + 1) * 8);
            break;
        default:
            break;
        }
    }

    void put(char32_t u) {
        // A character in the last column leaves the cursor there, and only the next one wraps.
        // Without this delay, filling the bottom right cell would scroll the screen.
        if (wrap_) {
            x_ = 0;
            line_feed();
            wrap_ = false;
        }
        at(y_, x_) = u;
        last_ = u;
        if (x_ == cols_ - 1)
            wrap_ = true;
        else
            ++x_;
    }

    void line_feed() {
        // Only the region's bottom row scrolls. A cursor below the region moves down and stops at
        // the screen's last row.
        if (y_ == bottom_)
            scroll_up(1);
        else if (y_ < rows_ - 1)
            ++y_;
    }
    void scroll_up(int n) {
        for (int k = 0; k < n; ++k) {
            // From the top down, so that each row is read before it is overwritten; scroll_down
            // goes the other way for the same reason.
            for (int r = top_; r < bottom_; ++r)
                for (int c = 0; c < cols_; ++c) at(r, c) = at(r + 1, c);
            for (int c = 0; c < cols_; ++c) at(bottom_, c) = U' ';
        }
    }
    void scroll_down(int n) {
        for (int k = 0; k < n; ++k) {
            for (int r = bottom_; r > top_; --r)
                for (int c = 0; c < cols_; ++c) at(r, c) = at(r - 1, c);
            for (int c = 0; c < cols_; ++c) at(top_, c) = U' ';
        }
    }

    void escape(unsigned char b) {
        // Most escapes end with this byte; those that take more set another state below.
        state_ = State::Text;
        switch (b) {
        case '[':
            state_ = State::Csi;
            seq_.clear();
            break;
        case ']':
            state_ = State::Osc;
            break;
        case '(':
        case ')':
        case '*':
        case '+':
            state_ = State::Charset;
            break;
        case '7':
            saved_ = {y_, x_};
            break;
        case '8':
            y_ = saved_.first;
            x_ = saved_.second;
            break;
        case 'M':
            // The reverse of line_feed: at the region's top row the text moves down instead of the
            // cursor moving up.
            if (y_ == top_)
                scroll_down(1);
            else if (y_ > 0)
                --y_;
            break;
        case 'D':
            line_feed();
            break;
        case 'E':
            x_ = 0;
            line_feed();
            break;
        default:
            break;  // '=', '>', 'c' and the like
        }
    }

    void csi(char final) {
        const bool priv =
            !seq_.empty() && (seq_[0] == '?' || seq_[0] == '>' || seq_[0] == '<' || seq_[0] == '=');
        std::vector<int> p;
        {
            std::string digits;
            for (char c : priv ? seq_.substr(1) : seq_) {
                if (c == ';') {
                    // An empty parameter counts as 0 and keeps its place: in ";5" the 5 is still
                    // the second.
                    p.push_back(digits.empty() ? 0 : std::atoi(digits.c_str()));
                    digits.clear();
                } else if (c >= '0' && c <= '9') {
                    digits += c;
                }
            }
            p.push_back(digits.empty() ? 0 : std::atoi(digits.c_str()));
        }
        if (priv) return;  // modes
        // A parameter that is missing or 0 takes the default, so ESC [ H goes to the top left
        // corner.
        auto arg = [&](std::size_t i, int dflt) { return i < p.size() && p[i] != 0 ? p[i] : dflt; };
        wrap_ = false;
        switch (final) {
        case 'A':
            y_ = std::max(0, y_ - arg(0, 1));
            break;
        case 'B':
            y_ = std::min(rows_ - 1, y_ + arg(0, 1));
            break;
        case 'C':
            x_ = std::min(cols_ - 1, x_ + arg(0, 1));
            break;
        case 'D':
            x_ = std::max(0, x_ - arg(0, 1));
            break;
        case 'E':
            x_ = 0;
            y_ = std::min(rows_ - 1, y_ + arg(0, 1));
            break;
        case 'F':
            x_ = 0;
            y_ = std::max(0, y_ - arg(0, 1));
            break;
        case 'G':
            x_ = std::clamp(arg(0, 1) - 1, 0, cols_ - 1);
            break;
        case 'd':
            y_ = std::clamp(arg(0, 1) - 1, 0, rows_ - 1);
            break;
        case 'H':
        case 'f':
            // The sequence counts from 1, the cells from 0: "3;10" is row 2, column 9.
            y_ = std::clamp(arg(0, 1) - 1, 0, rows_ - 1);
            x_ = std::clamp(arg(1, 1) - 1, 0, cols_ - 1);
            break;
        case 'J': {
            const int mode = p.empty() ? 0 : p[0];
            for (int r = 0; r < rows_; ++r)
                for (int c = 0; c < cols_; ++c) {
                    const bool before = r < y_ || (r == y_ && c < x_);
                    // The cursor's own cell belongs to `after`; mode 1 adds it by itself, so both
                    // modes erase it.
                    const bool after = r > y_ || (r == y_ && c >= x_);
                    if (mode == 2 || mode == 3 || (mode == 0 && after) ||
                        (mode == 1 && (before || (r == y_ && c == x_))))
                        at(r, c) = U' ';
                }
            break;
        }
        case 'K': {
            const int mode = p.empty() ? 0 : p[0];
            for (int c = 0; c < cols_; ++c)
                if (mode == 2 || (mode == 0 && c >= x_) || (mode == 1 && c <= x_)) at(y_, c) = U' ';
            break;
        }
        case 'X':
            for (int c = x_; c < std::min(cols_, x_ + arg(0, 1)); ++c) at(y_, c) = U' ';
            break;
        case 'b':
            // Goes through put, so it moves the cursor and wraps as typed text does: one character
            // and a repeat of 5 make six.
            for (int k = 0; k < arg(0, 1); ++k) put(last_);
            break;
        case '@': {
            const int n = arg(0, 1);
            // From the right, so no cell is overwritten before it is moved. With x_ 3 and n 2,
            // column 3 goes to 5, and columns 3 and 4 become blank.
            for (int c = cols_ - 1; c >= x_ + n; --c) at(y_, c) = at(y_, c - n);
            for (int c = x_; c < std::min(cols_, x_ + n); ++c) at(y_, c) = U' ';
            break;
        }
        case 'P': {
            const int n = arg(0, 1);
            for (int c = x_; c < cols_; ++c) at(y_, c) = c + n < cols_ ? at(y_, c + n) : U' ';
            break;
        }
        case 'r':
            top_ = std::clamp(arg(0, 1) - 1, 0, rows_ - 1);
            // Without a second parameter the region reaches the last row; it never ends above
            // top_.
            bottom_ = std::clamp(arg(1, rows_) - 1, top_, rows_ - 1);
            x_ = y_ = 0;
            break;
        case 'S':
            scroll_up(arg(0, 1));
            break;
        case 'T':
            scroll_down(arg(0, 1));
            break;
        case 'L':
        case 'M': {
            if (y_ < top_ || y_ > bottom_) break;
            const int saved_top = top_;
            // Inserting or deleting lines is scrolling only the rows from the cursor down, so the
            // region starts at the cursor's row for the moment.
            top_ = y_;
            if (final == 'L')
                scroll_down(arg(0, 1));
            else
                scroll_up(arg(0, 1));
            top_ = saved_top;
            break;
        }
        default:
            break;  // colours (m), modes (h, l), reports (n, t)
        }
    }

    enum class State { Text, Escape, Csi, Osc, OscEscape, Charset };
    int rows_, cols_;
    std::vector<char32_t> cells_;
    // All count from 0; the region includes both top_ and bottom_.
    int x_ = 0, y_ = 0, top_ = 0, bottom_ = 0;
    bool wrap_ = false;
    char32_t last_ = U' ';
    std::pair<int, int> saved_{0, 0};
    State state_ = State::Text;
    std::string seq_;
    char32_t utf8_ = 0;
    int utf8_left_ = 0;
};

// tam-emu started on a pseudo-terminal.
class PtySession {
  public:
    static constexpr int kRows = 30, kCols = 100;

    explicit PtySession(const std::vector<std::string>& args = {}, int rows = kRows, int cols = kCols)
        : screen_(rows, cols) {
        // The size is given at the start, so the program's first look at the terminal agrees with
        // screen_.
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("LANG", "C.UTF-8", 1);
            ::unsetenv("LC_ALL");
            // The pointers lead into `bin` and `copy`, which must live until execv. It returns
            // only on failure, and the child then ends with status 127.
            std::vector<char*> argv;
            std::string bin = TAM_EMU_BINARY;
            argv.push_back(bin.data());
            std::vector<std::string> copy = args;
            for (auto& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(bin.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~PtySession() {
        // Once wait_exit has collected the process, its number may belong to another one, so it
        // must not be signalled.
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGTERM);
            int st = 0;
            ::waitpid(pid_, &st, 0);
        }
        if (fd_ >= 0) ::close(fd_);
    }

    bool started() const { return pid_ > 0 && fd_ >= 0; }

    // Keys as the terminal sends them.
    void send(const std::string& bytes) {
        // A write may take only part of the bytes. On an error the rest is dropped, and the test
        // notices at its next wait.
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return;
            done += std::size_t(n);
        }
    }

    // Read what the program writes until `pred` holds on the screen or
    // `limit` of wall time passed (the limit only keeps a broken run from
    // hanging the test; nothing here depends on speed).
    template <class Pred>
    bool wait_until(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(30000)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // Looked at before reading, so a screen that already fits returns at once. A predicate
            // that is always false makes a pause that still reads.
            if (pred(screen_)) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            // The terminal is closed and no more can come, so the last screen decides.
            if (!pump(50)) return pred(screen_);
        }
    }
    bool wait_for_text(const std::string& text,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(30000)) {
        // Text already on the screen counts too: after a command, an earlier "C:\>" can satisfy
        // the wait.
        return wait_until([&](const ScreenModel& s) { return s.text().find(text) != std::string::npos; },
                          limit);
    }
    // Wait for the program to end; its exit status, or -1.
    int wait_exit(std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            // Reading must go on while waiting: with the terminal's buffer full, the program would
            // block in a write and not end.
            pump(50);
            int st = 0;
            pid_t r = ::waitpid(pid_, &st, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                // What was written just before the end may still be unread, such as the report of
                // a stopped machine.
                while (pump(10)) {
                }
                // A program ended by a signal gives -1, as does one that outlasts the limit.
                return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            }
        }
        return -1;
    }

    // The user makes the terminal window another size: the program gets
    // SIGWINCH from the terminal.
    void resize(int rows, int cols) {
        pump(10);  // what came before, at the old size
        // The model changes before the program is told, so its redraw meets a screen of the new
        // size.
        screen_.resize(rows, cols);
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ::ioctl(fd_, TIOCSWINSZ, &ws);
    }

    const ScreenModel& screen() const { return screen_; }
    // The raw bytes since the start, control sequences included, also of what has left the screen.
    const std::string& output() const { return output_; }

  private:
    // Take in what is there within `ms`; false once the program closed
    // the terminal.
    bool pump(int ms) {
        if (fd_ < 0) return false;
        pollfd p{fd_, POLLIN, 0};
        // Nothing to read yet is no end, so this is true; the callers' own limits stop the
        // waiting.
        if (::poll(&p, 1, ms) <= 0) return true;
        char buf[8192];
        ssize_t n = ::read(fd_, buf, sizeof buf);
        // On Linux, reading fails, rather than giving 0 bytes, once the program's side is closed;
        // both count as the end.
        if (n <= 0) return false;
        std::string chunk(buf, std::size_t(n));
        output_ += chunk;
        screen_.feed(chunk);
        return true;
    }

    ScreenModel screen_;
    std::string output_;
    pid_t pid_ = -1;
    int fd_ = -1;
    bool exited_ = false;
};

}  // namespace terminal_test
