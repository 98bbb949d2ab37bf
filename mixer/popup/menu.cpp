/*
 * Supplies the labels and fixed lines as constant text, with no logic.
 */
#include "mixer/popup/menu.h"

// The order is tied to MENU_ADC_TEST, MENU_EXIT and menu_volume_register.
const char* const menu_labels[MENU_ENTRIES] = {
    " Card reset       ", " MASTER volume    ", " VOC volume       ", " LINE volume      ",
    " CD volume        ", " MIC volume       ", " FM volume        ", " FM channel       ",
    " ADC channel      ", " ADC test on/off  ", " Stereo on/off    ", " Exit             ",
};

const char TITLE_TEXT[] = " TAMBREL PRO  Mixer Control      Arrow keys or mouse, Enter to choose ";
const char CREDIT_TEXT[] = "  Stereo card mixer     ";
// Padded to the 24 characters of CREDIT_TEXT, so it covers that line completely.
const char VERSION_TEXT[] = "    Version 1.00        ";
const char ADC_TEST_OFF_TEXT[] = "The ADC input test is OFF";
