// The TAMBREL environment value, the AUTOEXEC.BAT line that sets it and the
// pattern that finds that line.
#pragma once
#include <stdint.h>

// "A220 I7 D1 T2": base port in three upper-case hex digits, interrupt line
// and DMA channel in decimal, T always 2, single blanks between.
constexpr uint16_t ENV_VALUE_SIZE = 32;
void format_env_value(char* buf, uint16_t size, uint16_t base_port, int irq, int dma_channel);

// "SET TAMBREL=A220 I7 D1 T2" and a line feed.
constexpr uint16_t ENV_LINE_SIZE = 48;
void format_env_line(char* buf, uint16_t size, uint16_t base_port, int irq, int dma_channel);

// The pattern that finds an existing line.
constexpr const char* ENV_LINE_PATTERN = "^set tambrel=";
