// The sound card's ports and its mixer chip. The chip is the only store of
// the settings: every panel reads it when it opens and writes every change
// at once; nothing is kept in memory.
#pragma once
#include <stdint.h>

// Mixer register indices.
constexpr uint8_t REG_RESET = 0x00;
constexpr uint8_t REG_VOC = 0x04;
constexpr uint8_t REG_FM_OUTPUT = 0x06;
constexpr uint8_t REG_MIC = 0x0A;
constexpr uint8_t REG_ADC_INPUT = 0x0C;
constexpr uint8_t REG_OUTPUT_MODE = 0x0E;
constexpr uint8_t REG_MASTER = 0x22;
constexpr uint8_t REG_FM = 0x26;
constexpr uint8_t REG_CD = 0x28;
constexpr uint8_t REG_LINE = 0x2E;

// Pauses between the index write and the data access, in no-operation
// instructions: none for volume writes, short in the volume panel and most
// level adjusters, the ordinary one everywhere else.
constexpr uint8_t MIXER_NO_PAUSE = 0;
constexpr uint8_t MIXER_SHORT_PAUSE = 3;
constexpr uint8_t MIXER_PAUSE = 6;

// Kept between pop-ups; re-derived at each one by select_card_ports.
extern uint16_t card_base;         // 220h until the environment says otherwise
extern uint16_t mixer_index_port;  // card_base + 4
extern uint16_t mixer_data_port;   // card_base + 5
extern uint16_t env_base_port;     // last port found in the environment, 0 for never

inline uint16_t dsp_read_port() { return (uint16_t)(card_base + 0x0A); }
inline uint16_t dsp_write_port() { return (uint16_t)(card_base + 0x0C); }  // read: status, bit 7 busy

#ifdef TAM_DOS
// Takes the base port from the TAMBREL variable and sets the mixer ports.
// A port other than 220h or 240h prints the error lines and fails: the
// window must not open.
bool select_card_ports();
// Updates env_base_port when the variable carries a port.
void scan_environment_port();

uint8_t mixer_read(uint8_t index, uint8_t pause = MIXER_PAUSE);
void mixer_write(uint8_t index, uint8_t value, uint8_t pause);
// Writes 00h to REG_RESET.
void mixer_reset(uint8_t pause);
#endif
