// Symbols of a DOS program's .elf file, to find its variables by name, and
// of the ROM the emulator carries (emu/rom.cpp).
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace emu {

class ElfSymbols {
  public:
    // Empty when the file cannot be read or is not a 32-bit ELF file.
    static std::optional<ElfSymbols> load(const std::filesystem::path& file);
    // The same from the file's bytes in memory.
    static std::optional<ElfSymbols> parse(const std::uint8_t* bytes, std::size_t size);
    // Offset of the symbol in the program's segment (its value), and size.
    std::optional<std::uint32_t> value(const std::string& name) const;
    std::optional<std::uint32_t> size(const std::string& name) const;
    std::size_t count() const { return symbols_.size(); }
    // Every name, in order.
    std::vector<std::string> names() const;

  private:
    struct Sym {
        std::uint32_t value, size;
    };
    std::map<std::string, Sym> symbols_;
};

}  // namespace emu
