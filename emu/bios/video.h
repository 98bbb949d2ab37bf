// The video BIOS (INT 10h) for the text modes 0-3 and 7 (25 rows, or 28,
// 43 or 50 with another font), the BIOS data area fields it keeps, and the
// hook through which the graphics modes join in.
#pragma once
#include <cstdint>
#include <string>

#include "emu/machine.h"

namespace emu {

// Graphics modes are provided by an extension (emu/video). It sees every
// INT 10h call first: `handle` returns true when it answered the call
// (results in call.regs()), false to let the text BIOS go on. Typically it
// answers function 00h for the graphics mode numbers (and then calls
// `VideoBios::set_mode_data` to keep the data area current), and 09h, 0Ah,
// 0Ch, 0Dh, 0Eh and 13h while a graphics mode is in force.
class VideoExtension {
  public:
    virtual ~VideoExtension() = default;
    virtual bool handle(ServiceCall& call) = 0;
    // Power-on and reboot, after the text BIOS set mode 3 (or 7).
    virtual void power_on() {}
};

struct Cell {
    std::uint8_t ch = 0;
    std::uint8_t attr = 0;
    bool operator==(const Cell&) const = default;
};

class VideoBios : public Component {
  public:
    explicit VideoBios(Machine& m);

    void set_extension(VideoExtension* e) { ext_ = e; }
    void reset() override;

    // Data-area view of the current mode.
    std::uint8_t mode() const;
    int columns() const;
    int rows() const;  // from 0040:0084 (rows - 1)
    // The text screen the adapter can show, for reports and views: the data
    // area's columns and rows, which any program may write, kept to the 80
    // columns of its widest mode and the rows its scan lines hold in cells of
    // the smallest font.
    int shown_columns() const;
    int shown_rows() const;
    bool text_mode() const;  // modes 0-3 and 7
    bool mono() const { return mono_; }
    // The text modes' scan lines: 400 on colour, 350 on monochrome.
    int scan_lines() const { return mono_ ? 350 : 400; }
    std::uint16_t text_segment() const { return mode() == 7 ? 0xB000 : 0xB800; }
    std::uint8_t active_page() const;
    // Cursor of a page: row, column.
    std::pair<int, int> cursor(int page = 0) const;
    // Start and end scan line (0040:0061, 0040:0060).
    std::pair<int, int> cursor_shape() const;
    Cell cell(int row, int col, int page = 0) const;
    // The characters of the first `count` cells of a row, read at once (the
    // tests read the screen this way between slices).
    std::string row_chars(int row, int count, int page = 0) const;
    // A byte of the text segment; the offset wraps inside its 32 KiB.
    static constexpr std::uint32_t kTextWindow = 0x7FFF;
    std::uint8_t text_byte(std::uint32_t offset) const;
    void set_text_byte(std::uint32_t offset, std::uint8_t v);

    // Set a text mode as function 00h does (clearing unless `keep`).
    void set_text_mode(std::uint8_t mode, bool keep = false);
    // For extensions: record a mode in the data area (number, columns, rows,
    // page size), cursor home on every page.
    void set_mode_data(std::uint8_t mode, int columns, int rows, std::uint16_t page_bytes);

    // AX=1111h, 1112h, 1114h in a text mode: the 8x14, 8x8 or 8x16 font
    // and the rows it gives, recorded in the data area.
    void load_text_font(int height);

    // Text-mode operations as the BIOS functions do them (page `page`).
    void scroll(bool up, int lines, int top, int left, int bottom, int right, std::uint8_t attr,
                int page = 0);
    void teletype(std::uint8_t ch, int page);
    void write_cells(std::uint8_t ch, std::uint8_t attr, bool with_attr, int count, int page);
    void set_cursor(int page, int row, int col);
    // Cursor one cell on, wrapping and scrolling as teletype output does.
    void teletype_advance(int page);

  private:
    Step int10(ServiceCall& c);
    void write_string(const Regs& r);
    // Offset in the text segment, wrapped.
    std::uint32_t cell_address(int page, int row, int col) const;
    Machine& m_;
    VideoExtension* ext_ = nullptr;
    bool mono_;
};

}  // namespace emu
