/*
 * Reads console fonts in PSF format and hands out one shared face per height. font() picks the
 * face and looks in a cache under a lock; on a miss load_psf() gets the unpacked bytes from
 * read_gz(), works out the layout from the header, checks the glyph order where there is a Unicode
 * table, and copies 256 glyphs into slots of 16 bytes. A file that cannot be opened, read or
 * accepted ends in a FontError.
 */
#include "emu/video/font.h"

#include <zlib.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace emu {

namespace {

std::vector<std::uint8_t> read_gz(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb");  // also reads uncompressed files
    if (!f) throw FontError("cannot open font " + path + " (is the console-data package installed?)");
    std::vector<std::uint8_t> data;
    std::uint8_t buf[16384];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
    gzclose(f);
    // gzread() returns 0 at the end of the data and a negative number on an error. Both end the
    // loop, so they are told apart here, once the file is closed.
    if (n < 0) throw FontError("cannot read font " + path);
    return data;
}

// The caller must have checked that four bytes stand at the offset. The top byte is made unsigned
// first, since 0x80 or more shifted by 24 does not fit an int.
std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (std::uint32_t(d[at + 3]) << 24);
}

// Characters that stand at different places in the other code pages: the
// box-drawing lines, the full block, the note and a few accented letters.
constexpr std::pair<std::uint8_t, std::uint32_t> kCp437Checks[] = {
    {0x0E, 0x266B}, {0x81, 0x00FC}, {0x9B, 0x00A2}, {0xB3, 0x2502}, {0xC4, 0x2500},
    {0xC9, 0x2554}, {0xDA, 0x250C}, {0xDB, 0x2588}, {0xE0, 0x03B1}, {0xFE, 0x25A0},
};

// Decodes one UTF-8 sequence of a PSF2 table.
std::uint32_t utf8(const std::vector<std::uint8_t>& d, std::size_t& at) {
    std::uint8_t b = d[at++];
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // The lead byte holds 5, 4 or 3 payload bits when 1, 2 or 3 bytes follow. E2 94 82 gives 2,
    // then 0x94, then 0x2502.
    std::uint32_t u = more ? (b & (0x3F >> more)) : b;
    while (more-- && at < d.size()) u = (u << 6) | (d[at++] & 0x3F);
    return u;
}

}  // namespace

Font load_psf(const std::string& path) {
    std::vector<std::uint8_t> d = read_gz(path);
    std::size_t header = 0, count = 0, height = 0, bytes_per_glyph = 0;
    bool table = false, psf2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        header = 4;
        count = (d[2] & 1) ? 512 : 256;
        table = (d[2] & 2) != 0;
        height = bytes_per_glyph = d[3];
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572) {
        psf2 = true;
        header = le32(d, 8);
        table = (le32(d, 12) & 1) != 0;
        count = le32(d, 16);
        bytes_per_glyph = le32(d, 20);
        height = le32(d, 24);
        if (le32(d, 28) != 8) throw FontError("font " + path + " is not 8 pixels wide");
    } else {
        throw FontError("font " + path + " is not a PSF font");
    }
    if (count < 256 || height == 0 || height > 32 || d.size() < header + count * bytes_per_glyph)
        throw FontError("font " + path + " is truncated or has too few characters");

    if (table) {
        // emplace() keeps the first glyph listed for a code point; later duplicates do not count.
        std::map<std::uint32_t, std::size_t> glyph_of;
        std::size_t at = header + count * bytes_per_glyph;
        for (std::size_t g = 0; g < count && at < d.size(); ++g) {
            for (;;) {
                if (psf2) {
                    if (at >= d.size() || d[at] == 0xFF) {
                        ++at;
                        break;
                    }
                    if (d[at] == 0xFE) {
                        ++at;
                        continue;
                    }  // sequences follow; not needed
                    glyph_of.emplace(utf8(d, at), g);
                } else {
                    if (at + 1 >= d.size()) break;
                    std::uint32_t u = d[at] | (d[at + 1] << 8);
                    at += 2;
                    if (u == 0xFFFF) break;
                    if (u != 0xFFFE) glyph_of.emplace(u, g);
                }
            }
        }
        for (auto [c, u] : kCp437Checks) {
            auto it = glyph_of.find(u);
            if (it == glyph_of.end() || it->second != c)
                throw FontError("font " + path + " is not in code page 437 order");
        }
    }

    Font f;
    // A slot has 16 rows, so a taller face loses its lower ones.
    f.height = int(std::min<std::size_t>(height, 16));
    for (int c = 0; c < 256; ++c)
        for (int r = 0; r < f.height; ++r)
            f.rows[std::size_t(c) * 16 + r] = d[header + c * bytes_per_glyph + r];
    return f;
}

const Font& font(int height) {
    static std::mutex lock;
    static std::map<int, std::unique_ptr<Font>> cache;
    // Heights round up to the next face: 9 gives 14, 15 gives 16, and so does anything above.
    int h = height <= 8 ? 8 : height <= 14 ? 14 : 16;
    std::lock_guard<std::mutex> g(lock);
    // The slot stays null when loading throws, so the next call tries again.
    auto& slot = cache[h];
    if (slot) return *slot;
    const std::string dir = kConsoleFontDir;
    Font f;
    if (h == 8) {
        f = load_psf(dir + "/default8x9.psf.gz");
        f.height = 8;
        for (int c = 0; c < 256; ++c) f.rows[std::size_t(c) * 16 + 8] = 0;
    } else {
        f = load_psf(dir + "/default8x16.psf.gz");
        if (h == 14) {
            Font g14;
            g14.height = 14;
            // Row r comes from row r + 1 of the 16-line face, so rows 0 and 15 drop out and the
            // last two bytes of each slot stay zero.
            for (int c = 0; c < 256; ++c)
                for (int r = 0; r < 14; ++r)
                    g14.rows[std::size_t(c) * 16 + r] = f.rows[std::size_t(c) * 16 + r + 1];
            f = g14;
        }
    }
    slot = std::make_unique<Font>(f);
    return *slot;
}

}  // namespace emu
