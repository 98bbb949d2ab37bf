// TAM-SET's DMA test on the emulated card: one byte recorded by the DSP
// over the channel under test, its end-of-transfer interrupt on the line
// the interrupt test found.
#include <gtest/gtest.h>

#include "tests/system/set_detect_support.h"

using namespace set_detect;

namespace {

constexpr const char* kMasks = "MBDB8 ";

struct ChannelCase {
    int channel;
    std::uint16_t address_port, count_port, page_port;
    std::uint8_t mode;
};

const ChannelCase kChannels[] = {
    {0, 0x00, 0x01, 0x87, 0x44},
    {1, 0x02, 0x03, 0x83, 0x45},
    {3, 0x06, 0x07, 0x82, 0x47},
};

TEST(SetDetectDma, EveryChannelIsFoundOnItsOwnCard) {
    for (const ChannelCase& c : kChannels) {
        SCOPED_TRACE("channel " + std::to_string(c.channel));
        DetectPC pc(card_at(0x220, 7, c.channel));
        ASSERT_TRUE(pc.booted());
        std::vector<std::uint16_t> dma_ports = {0x0A, 0x0B, 0x0C, c.address_port, c.count_port, c.page_port};
        PortSpy spy(pc.machine(), dma_ports);
        std::vector<Report> r = pc.probe(kMasks + std::string("P220 I7 D") + std::to_string(c.channel));
        ASSERT_EQ(r.size(), 3u);
        ASSERT_EQ(r[1]["result"], "7");
        EXPECT_EQ(r[2]["result"], std::to_string(c.channel));
        EXPECT_EQ(r[2]["table"], "kept");

        // The buffer's address, one byte, the mode of the table, and the
        // channel masked again at the end.
        std::uint32_t buffer = pc.linear_of("dma_buffer");
        std::uint8_t ch = std::uint8_t(c.channel);
        std::vector<std::pair<std::uint16_t, std::uint8_t>> expected = {
            {0x0A, std::uint8_t(0x04 | ch)},
            {0x0C, 0x00},
            {0x0B, c.mode},
            {c.page_port, std::uint8_t(buffer >> 16)},
            {c.address_port, std::uint8_t(buffer)},
            {c.address_port, std::uint8_t(buffer >> 8)},
            {c.count_port, 0x00},
            {c.count_port, 0x00},
            {0x0A, ch},
            {0x0A, std::uint8_t(0x04 | ch)},
        };
        EXPECT_EQ(spy.writes_among(dma_ports), expected);
    }
}

TEST(SetDetectDma, NoChannelIsFoundOnAnotherCard) {
    struct Case {
        int probe_channel, card_channel;
    } cases[] = {{0, 1}, {1, 3}, {3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("channel " + std::to_string(c.probe_channel) + ", card on " +
                     std::to_string(c.card_channel));
        DetectPC pc(card_at(0x220, 7, c.card_channel));
        ASSERT_TRUE(pc.booted());
        PortSpy spy(pc.machine(), {0x226});
        std::vector<Report> r = pc.probe(kMasks + std::string("P220 I7 D") + std::to_string(c.probe_channel));
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[2]["result"], "-1");
        EXPECT_EQ(r[2]["table"], "kept");
        // The DSP, still waiting for its transfer, is reset: once by the
        // address test, once after the failed transfer.
        EXPECT_EQ(spy.writes_to(0x226), (std::vector<std::uint8_t>{0x01, 0x00, 0x01, 0x00}));
    }
}

// After the test the line is masked at its controller, whatever it was
// before; line 2, the cascade, is left open. Every other line keeps its
// state. Each case starts from masks with the line under test in the state
// the DMA test changes (open, or for line 2 masked).
TEST(SetDetectDma, LineIsLeftMaskedExceptLineTwo) {
    using Writes = std::vector<std::pair<std::uint16_t, std::uint8_t>>;
    const std::pair<std::uint16_t, std::uint8_t> master{0x20, 0x20}, slave{0xA0, 0x20};
    struct Case {
        int line;
        const char* masks;  // slave, master
        const char* after_dma;
        Writes eois;  // of the interrupt test, then of the DMA test
    } cases[] = {
        {7, "MBD38", "38,BD->B8,BD", {master, master}},
        {5, "MBD98", "98,BD->B8,BD", {master, master}},
        {10, "MB9B8", "B8,B9->B8,BD", {slave, master, slave, master}},
        {2, "MBDBC", "BC,BD->B8,BD", {master, master}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line));
        DetectPC pc(card_at(0x220, c.line, 1));
        ASSERT_TRUE(pc.booted());
        PortSpy spy(pc.machine(), {0x20, 0xA0});
        std::vector<Report> r = pc.probe(std::string(c.masks) + " P220 I" + std::to_string(c.line) + " D1");
        ASSERT_EQ(r.size(), 3u);
        ASSERT_EQ(r[1]["result"], std::to_string(c.line));
        EXPECT_EQ(r[2]["result"], "1");
        EXPECT_EQ(r[2]["table"], "kept");
        EXPECT_EQ(r[2]["pic"], c.after_dma);
        EXPECT_EQ(spy.writes_among({0x20, 0xA0}), c.eois);
    }
}

// The interrupt comes, but the byte in the buffer is still 01h: no data.
TEST(SetDetectDma, SampleOfOneCountsAsNoData) {
    emu::CardOptions card = card_at(0x220, 7, 1);
    card.mic = card.cd = card.line = emu::InputSignal::constant(0x01);
    DetectPC pc(card);
    ASSERT_TRUE(pc.booted());
    PortSpy spy(pc.machine(), {0x22E});
    std::vector<Report> r = pc.probe(kMasks + std::string("P220 I7 D1"));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2]["result"], "-1");
}

TEST(SetDetectDma, TransferThatNeverReachesTheControllerFails) {
    emu::CardOptions card = card_at(0x220, 7, 1);
    card.dma_unconnected = true;
    DetectPC pc(card);
    ASSERT_TRUE(pc.booted());
    std::vector<Report> r = pc.probe(kMasks + std::string("P220 I7 D1"));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2]["result"], "-1");
}

// A channel the controller does not have, or no line from a successful
// interrupt test: refused at once, no vector, mask or DMA register touched.
TEST(SetDetectDma, TestThatCannotRunIsRefused) {
    struct Case {
        const char* args;
        const char* what;
    } cases[] = {
        {"P220 D1", "no interrupt test before"},
        {"P220 I5 D1", "a failed interrupt test before"},
        {"P220 I7 D4", "channel 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DetectPC pc(card_at(0x220, 7, 1));
        ASSERT_TRUE(pc.booted());
        PortSpy spy(pc.machine(), {0x0A, 0x0B, 0x0C});
        std::vector<Report> r = pc.probe(kMasks + std::string(c.args));
        ASSERT_FALSE(r.empty());
        Report d = r.back();
        EXPECT_EQ(d["result"], "-1");
        EXPECT_EQ(d["table"], "kept");
        EXPECT_TRUE(masks_kept(d)) << d["pic"];
        EXPECT_TRUE(spy.log().empty());
    }
}

}  // namespace
