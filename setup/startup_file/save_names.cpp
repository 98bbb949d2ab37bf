#include "setup/startup_file/save_names.h"

#include "runtime/string.h"

namespace {

// The path with the extension of its file name replaced by `extension`
// (dot included), or `extension` appended when the name has none.
bool with_extension(const char* path, const char* extension, char* buf, uint16_t size) {
    const uint16_t len = rt_strlen(path);
    // Only a dot in the file name itself starts the extension, not one in a
    // directory name in front of it.
    uint16_t stem = len;
    for (uint16_t i = len; i > 0; --i) {
        char c = path[i - 1];
        if (c == '\\' || c == '/' || c == ':') break;
        if (c == '.') {
            stem = (uint16_t)(i - 1);
            break;
        }
    }
    const uint16_t extension_size = (uint16_t)(rt_strlen(extension) + 1);
    if ((uint32_t)stem + extension_size > size) return false;
    memcpy(buf, path, stem);
    memcpy(buf + stem, extension, extension_size);
    return true;
}

}  // namespace

bool backup_name(const char* path, char* buf, uint16_t size) {
    return with_extension(path, ".B~K", buf, size);
}

bool numbered_name(const char* path, uint8_t n, char* buf, uint16_t size) {
    const char extension[] = {'.', '~', (char)('0' + n / 10 % 10), (char)('0' + n % 10), 0};
    return with_extension(path, extension, buf, size);
}
