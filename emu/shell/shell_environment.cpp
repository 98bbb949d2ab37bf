// The master environment: the shell's environment block in guest memory,
// which SET changes and programs copy, and the %NAME% and %0-%9 expansion
// of batch lines.
#include <algorithm>
#include <cstring>

#include "emu/shell/shell.h"
#include "emu/shell/shell_text.h"

namespace emu::shell {

// ---- the master environment -------------------------------------------------------------

std::vector<std::string> Shell::variables() const {
    std::vector<std::string> vars;
    // The block's size stands at offset 3 of its MCB, one paragraph below, in paragraphs: 20h
    // gives 512 bytes. It bounds the scan should the closing zero be missing.
    std::uint32_t size = std::uint32_t(m_.rd16(std::uint16_t(env_ - 1), 3)) * 16;
    std::uint32_t i = 0;
    while (i < size && m_.rd8(env_, std::uint16_t(i)) != 0) {
        std::string v;
        while (i < size && m_.rd8(env_, std::uint16_t(i)) != 0)
            v.push_back(char(m_.rd8(env_, std::uint16_t(i++))));
        ++i;
        vars.push_back(v);
    }
    return vars;
}

std::string Shell::get_var(const std::string& name) const {
    // The equals sign in the key keeps PATH from matching PATHEXT.
    std::string key = upper(name) + "=";
    for (const auto& v : variables())
        if (upper(v.substr(0, key.size())) == key) return v.substr(key.size());
    return {};
}

// The name must come in upper case, as only the stored entries are converted for the comparison. A
// changed variable moves to the end of the list.
bool Shell::set_var(const std::string& name, const std::string& value) {
    std::vector<std::string> vars = variables();
    std::string key = name + "=";
    vars.erase(std::remove_if(vars.begin(), vars.end(),
                              [&](const std::string& v) { return upper(v.substr(0, key.size())) == key; }),
               vars.end());
    if (!value.empty()) vars.push_back(key + value);
    std::string block;
    for (const auto& v : vars) block += v + '\0';
    // Each string has its own zero; this further one marks the end of the list, where variables()
    // stops.
    block += '\0';
    std::uint32_t size = std::uint32_t(m_.rd16(std::uint16_t(env_ - 1), 3)) * 16;
    // Tested before the first write, so a set that does not fit leaves the old environment whole.
    if (block.size() > size) return false;
    m_.fill_linear(linear(env_, 0), 0, size);
    m_.write_linear(linear(env_, 0), block.data(), block.size());
    return true;
}

std::string Shell::expand(const std::string& line) const {
    // Parameters come from the innermost batch file; outside one, %1 expands to nothing.
    const std::vector<std::string>* params = batch_.empty() ? nullptr : &batch_.back().params;
    std::string out;
    // One pass, in which inserted text is not expanded again: with X set to 1, "50%% %X% 5%" gives
    // "50% 1 5%".
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%' || i + 1 >= line.size()) {
            out.push_back(line[i]);
            continue;
        }
        char n = line[i + 1];
        if (n == '%') {
            out.push_back('%');
            ++i;
        } else if (n >= '0' && n <= '9') {
            std::size_t k = std::size_t(n - '0');
            if (params && k < params->size()) out += (*params)[k];
            ++i;
        } else {
            std::size_t end = line.find('%', i + 1);
            // Without a closing sign the percent stays, and the text after it is copied as usual.
            if (end == std::string::npos) {
                out.push_back('%');
                continue;
            }
            out += get_var(line.substr(i + 1, end - i - 1));
            i = end;
        }
    }
    return out;
}

}  // namespace emu::shell
