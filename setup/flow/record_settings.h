// The settings found, recorded in AUTOEXEC.BAT: the edit and the save of
// setup/startup_file/autoexec.h, with a box for what each of them did.
#pragma once
#include <stdint.h>

// 0 when the file was written completely.
int update_autoexec(uint16_t port, int16_t irq, int16_t dma);
