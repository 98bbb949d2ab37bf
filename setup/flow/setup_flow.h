// TAM-SET's dialogue from start to end: the introduction, the three steps
// (base I/O address, interrupt line, DMA channel), the status line, the
// AUTOEXEC.BAT update and the reboot question.
//
// Each step offers its values and "Auto Scan" in a menu. A chosen value is
// tested once; a failed test explains itself in a box and the menu comes
// back. A scan tries the step's candidates in a fixed order and ends the
// program when none answers. The settings found live in detect_state.
#pragma once
#include <stdint.h>

// The program: 0 when the settings were recorded in AUTOEXEC.BAT, 1 when
// the user left or something failed.
int setup_main();

// 1 when all three steps found a value.
int choose_settings();

uint16_t choose_port();  // the base port found, or 0
int16_t choose_irq();    // the interrupt line found, or 0
int choose_dma();        // 1 when a channel was found

// One candidate's test, through detect_state (setup/detect/detect.h).
uint16_t test_port(uint16_t port);  // the port, or 0
int16_t test_irq(int16_t n);        // the line, or 0
int16_t test_dma(int16_t channel);  // the channel, or -1

// A one-line result box in yellow on blue, waiting for Enter.
void show_found(const char* format, int value);
