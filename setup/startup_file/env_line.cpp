/*
 * Writes the settings as a bare value and as a whole batch line; the two formats must agree after
 * the "=".
 */
#include "setup/startup_file/env_line.h"

#include "runtime/format.h"

void format_env_value(char* buf, uint16_t size, uint16_t base_port, int irq, int dma_channel) {
    rt_format(buf, size, "A%03X I%d D%d T%d", base_port, irq, dma_channel, 2);
}

void format_env_line(char* buf, uint16_t size, uint16_t base_port, int irq, int dma_channel) {
    // ENV_LINE_PATTERN must match this start, or a later edit would not find the line.
    rt_format(buf, size, "SET TAMBREL=A%03X I%d D%d T%d\n", base_port, irq, dma_channel, 2);
}
