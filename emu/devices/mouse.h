// The mouse driver's state and functions, apart from the machine: position
// in driver units (8 per text column and row), limits, buttons with their
// press and release counters, the visibility counter and the text pointer,
// which inverts the cell under it while shown and puts back what it covered
// when it moves away or is hidden.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace emu {

class Mouse {
  public:
    // The screen the pointer is drawn on.
    class Screen {
      public:
        virtual ~Screen() = default;
        virtual bool text_mode() const = 0;
        virtual int columns() const = 0;       // text columns (40 or 80)
        virtual int rows() const = 0;          // text rows
        virtual int pixel_height() const = 0;  // graphics modes
        virtual int mode() const = 0;          // the video mode number
        // Character and attribute of a cell of the visible page (char low).
        virtual std::uint16_t cell(int row, int col) const = 0;
        virtual void set_cell(int row, int col, std::uint16_t v) = 0;
    };

    // The text pointer's masks: the cell becomes (cell AND screen mask) XOR
    // pointer mask, so the character stays and its colours are inverted.
    static constexpr std::uint16_t kScreenMask = 0x77FF;
    static constexpr std::uint16_t kPointerMask = 0x7700;
    // Bytes of the state the driver saves (functions 15h-17h) at least.
    static constexpr std::uint16_t kStateBytes = 44;

    enum Button { Left = 0, Right = 1 };
    struct Position {
        std::int16_t x = 0, y = 0;
    };
    struct Count {
        std::uint16_t count = 0;
        Position at;
    };

    explicit Mouse(Screen& screen) : screen_(screen) {}

    // ---- driver functions (INT 33h) ---------------------------------------
    // 00h: pointer hidden, centred, limits the whole screen, counters cleared.
    void reset();
    void show();                                        // 01h
    void hide();                                        // 02h
    std::uint16_t buttons() const { return buttons_; }  // 03h, bit 0 left, bit 1 right
    Position position() const { return pos_; }
    void move_to(int x, int y);                                  // 04h, clipped to the limits
    Count presses(int button);                                   // 05h, clears the count
    Count releases(int button);                                  // 06h
    void limit_x(int a, int b);                                  // 07h (the smaller is the minimum)
    void limit_y(int a, int b);                                  // 08h
    std::vector<std::uint8_t> save_state() const;                // 16h
    void restore_state(const std::vector<std::uint8_t>& bytes);  // 17h

    // ---- what the hardware does -------------------------------------------
    void hw_move(int x, int y);  // the pointer follows, within the limits
    void hw_button(int button, bool down);

    // ---- for tests ---------------------------------------------------------
    int visibility() const { return visible_; }  // 0 shown, below 0 hidden
    std::pair<int, int> limits_x() const { return {min_x_, max_x_}; }
    std::pair<int, int> limits_y() const { return {min_y_, max_y_}; }
    bool pointer_drawn() const { return drawn_; }
    // Forget a drawn pointer without touching the screen (the screen was
    // cleared under it, e.g. at a reboot).
    void forget_pointer() { drawn_ = false; }

  private:
    void clip();
    void update_pointer();
    void undraw();
    int column_of(int x) const;

    Screen& screen_;
    Position pos_;
    int min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
    std::uint16_t buttons_ = 0;
    std::array<Count, 2> presses_{}, releases_{};
    int visible_ = -1;
    // The pointer as drawn: where, over what, in which mode.
    bool drawn_ = false;
    int drawn_row_ = 0, drawn_col_ = 0, drawn_mode_ = -1;
    std::uint16_t under_ = 0;
};

}  // namespace emu
