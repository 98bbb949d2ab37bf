#include "setup/startup_file/env_line.h"

#include "runtime/format.h"
#include "runtime/string.h"

void format_env_value(char* buf, uint16_t size, uint16_t base_port, int irq, int dma_channel) {
    rt_format(buf, size, "A%03X I%d D%d T%d", base_port, irq, dma_channel, 2);
}

void format_env_line(char* buf, uint16_t size, uint16_t base_port, int irq, int dma_channel) {
    rt_format(buf, size, "SET TAMBREL=A%03X I%d D%d T%d\n", base_port, irq, dma_channel, 2);
}

bool backup_name(const char* path, char* buf, uint16_t size) {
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
    static const char kExtension[] = ".B~K";
    if ((uint32_t)stem + sizeof kExtension > size) return false;
    memcpy(buf, path, stem);
    memcpy(buf + stem, kExtension, sizeof kExtension);
    return true;
}
