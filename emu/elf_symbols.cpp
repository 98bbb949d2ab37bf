/*
 * Builds a map from symbol name to value and size out of a 32-bit ELF image. load() reads the
 * whole file and hands its bytes to parse(), which checks the header, walks the section table and
 * collects the entries of each symbol table; the lookups then use only the map. A bad header gives
 * no result at all, while a table that reaches past the data is just skipped, so a result may hold
 * no symbols.
 */
#include "emu/elf_symbols.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

namespace emu {

std::optional<ElfSymbols> ElfSymbols::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // Read at once: a program's file with its line tables is large, and
    // tests look programs up often.
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::vector<char> data(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(data.data(), size)) return std::nullopt;
    return parse(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

std::optional<ElfSymbols> ElfSymbols::parse(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);
    if (data.size() < sizeof(Elf32_Ehdr)) return std::nullopt;
    Elf32_Ehdr eh;
    std::memcpy(&eh, data.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS32)
        return std::nullopt;
    if (eh.e_shoff == 0 || eh.e_shentsize != sizeof(Elf32_Shdr)) return std::nullopt;
    // Summed in 64 bits, as a 32-bit sum could wrap round and pass. This check is what lets
    // section() copy any header below e_shnum without one of its own.
    if (std::uint64_t(eh.e_shoff) + std::uint64_t(eh.e_shnum) * sizeof(Elf32_Shdr) > data.size())
        return std::nullopt;
    auto section = [&](unsigned i) {
        Elf32_Shdr sh;
        // Copied rather than cast, because the offset in the file need not be aligned for the
        // struct.
        std::memcpy(&sh, data.data() + eh.e_shoff + i * sizeof(Elf32_Shdr), sizeof sh);
        return sh;
    };
    ElfSymbols out;
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Elf32_Shdr sh = section(i);
        if (sh.sh_type != SHT_SYMTAB || sh.sh_link >= eh.e_shnum) continue;
        // For a symbol table, sh_link is the index of the string table that holds its names.
        Elf32_Shdr strs = section(sh.sh_link);
        if (std::uint64_t(sh.sh_offset) + sh.sh_size > data.size() ||
            std::uint64_t(strs.sh_offset) + strs.sh_size > data.size())
            continue;
        for (std::uint32_t off = 0; off + sizeof(Elf32_Sym) <= sh.sh_size; off += sizeof(Elf32_Sym)) {
            Elf32_Sym s;
            std::memcpy(&s, data.data() + sh.sh_offset + off, sizeof s);
            if (s.st_name == 0 || s.st_name >= strs.sh_size) continue;
            int type = ELF32_ST_TYPE(s.st_info);
            if (type != STT_OBJECT && type != STT_FUNC && type != STT_NOTYPE) continue;
            const char* name = data.data() + strs.sh_offset + s.st_name;
            // A name may lack its closing zero at the end of the string table, so the search for
            // it stops there.
            std::size_t max = strs.sh_size - s.st_name;
            std::string n(name, strnlen(name, max));
            if (n.empty()) continue;
            // A global wins over a local of the same name.
            auto it = out.symbols_.find(n);
            // Among locals of one name the first stays; a later global replaces whatever is there.
            if (it == out.symbols_.end() || ELF32_ST_BIND(s.st_info) == STB_GLOBAL)
                out.symbols_[n] = Sym{s.st_value, s.st_size};
        }
    }
    return out;
}

std::optional<std::uint32_t> ElfSymbols::value(const std::string& name) const {
    auto it = symbols_.find(name);
    if (it == symbols_.end()) return std::nullopt;
    return it->second.value;
}

std::vector<std::string> ElfSymbols::names() const {
    std::vector<std::string> out;
    out.reserve(symbols_.size());
    for (const auto& [name, sym] : symbols_) out.push_back(name);
    return out;
}

std::optional<std::uint32_t> ElfSymbols::size(const std::string& name) const {
    auto it = symbols_.find(name);
    if (it == symbols_.end()) return std::nullopt;
    return it->second.size;
}

}  // namespace emu
