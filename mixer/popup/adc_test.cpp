#include "mixer/popup/adc_test.h"

#include "mixer/popup/card.h"
#include "mixer/screen/text_screen.h"
#include "runtime/far.h"
#include "runtime/io.h"

uint8_t adc_test_on;

namespace {

constexpr uint16_t COLOUR_TEXT_SEGMENT = 0xB800;
constexpr uint16_t COLOUR_STATUS_PORT = 0x3DA;

bool dsp_ready() {
    for (uint16_t n = 0; n < DSP_WAIT_READS; ++n)
        if ((inb(dsp_write_port()) & 0x80) == 0) return true;
    return false;
}

}  // namespace

void adc_test_tick(uint16_t counter) {
    if (!dsp_ready()) goto no_dsp;
    outb(dsp_write_port(), DSP_DIRECT_ADC);
    if (!dsp_ready()) goto no_dsp;
    {
        uint8_t sample = inb(dsp_read_port());
        uint16_t at = cell_offset(ADC_TEST_ROW, adc_mark_column(sample));
        uint8_t attribute = adc_mark_attribute(counter);
        // The mark goes in while the display is not reading the buffer.
        // Not a save-and-restore pair: the step ends with interrupts
        // enabled on both paths, whatever they were on entry.
        cli();
        while ((inb(COLOUR_STATUS_PORT) & 1) == 0) {
        }
        far_write8(COLOUR_TEXT_SEGMENT, at, ADC_MARK_CHAR);
        far_write8(COLOUR_TEXT_SEGMENT, (uint16_t)(at + 1), attribute);
        sti();
        return;
    }
no_dsp:
    sti();
    draw_text(ADC_TEST_ROW, 23, "ERROR : Invalid enviroment setting.", 0x01);
}
