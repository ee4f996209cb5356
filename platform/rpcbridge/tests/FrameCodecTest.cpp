#include "rpcbridge/FrameCodec.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace rpcbridge;

namespace
{
FrameHeader SampleHeader()
{
    FrameHeader h;
    h.type = FrameType::kCallTwoWay;
    h.callID = 0x0102030405060708ull;
    h.causality = 0xA1B2C3D4E5F60718ull;
    h.instance = -7;
    h.wire = 107;
    h.status = -19;
    for (size_t i = 0; i < h.token.size(); ++i)
        h.token[i] = static_cast<uint8_t>(0xF0 + i);
    return h;
}
} // namespace

TEST(FrameCodec, RoundTripsEveryFieldInPiecesOfAnySize)
{
    const FrameHeader h = SampleHeader();
    const std::string wire = EncodeFrame(h, "payload") + EncodeFrame(FrameHeader{}, "");
    for (size_t step : {size_t(1), size_t(7), size_t(64), wire.size()})
    {
        FrameDecoder decoder(1024);
        for (size_t at = 0; at < wire.size(); at += step)
            ASSERT_EQ(decoder.Feed(reinterpret_cast<const uint8_t*>(wire.data()) + at,
                                   std::min(step, wire.size() - at)),
                      FrameStatus::kOk);
        ASSERT_TRUE(decoder.HasFrame());
        const Frame f = decoder.TakeFrame();
        EXPECT_EQ(f.header.type, h.type);
        EXPECT_EQ(f.header.callID, h.callID);
        EXPECT_EQ(f.header.causality, h.causality);
        EXPECT_EQ(f.header.instance, h.instance);
        EXPECT_EQ(f.header.wire, h.wire);
        EXPECT_EQ(f.header.status, h.status);
        EXPECT_EQ(f.header.token, h.token);
        EXPECT_EQ(f.payload, "payload");
        ASSERT_TRUE(decoder.HasFrame()) << "an empty payload completes with its header";
        EXPECT_EQ(decoder.TakeFrame().header.type, FrameType::kPing);
        EXPECT_FALSE(decoder.HasPartial());
    }
}

TEST(FrameCodec, RefusesMalformedHeaders)
{
    struct Case
    {
        const char* name;
        size_t offset;
        uint8_t value;
        FrameStatus expected;
    };
    const Case cases[] = {
        {"magic", 0, 'X', FrameStatus::kBadMagic},
        {"version", 4, 9, FrameStatus::kBadVersion},
        {"type zero", 6, 0, FrameStatus::kBadType},
        {"type above the last", 6, 13, FrameStatus::kBadType},
        {"reserved", 60, 1, FrameStatus::kBadReserved},
        {"payload above the limit", 38, 1, FrameStatus::kTooLarge}, // length 65536 + ...
    };
    for (const Case& c : cases)
    {
        std::string wire = EncodeFrame(SampleHeader(), "abc");
        wire[c.offset] = static_cast<char>(c.value);
        FrameDecoder decoder(4096);
        EXPECT_EQ(decoder.Feed(reinterpret_cast<const uint8_t*>(wire.data()), wire.size()), c.expected)
            << c.name;
        EXPECT_FALSE(decoder.HasFrame()) << c.name;
        // Nothing more is taken after an error.
        const std::string good = EncodeFrame(SampleHeader(), "");
        EXPECT_EQ(decoder.Feed(reinterpret_cast<const uint8_t*>(good.data()), good.size()), c.expected)
            << c.name;
        EXPECT_FALSE(decoder.HasFrame()) << c.name;
    }
}

TEST(FrameCodec, TruncatedFrameStaysPartial)
{
    const std::string wire = EncodeFrame(SampleHeader(), std::string(100, 'x'));
    for (size_t cut : {size_t(10), size_t(64), size_t(120)})
    {
        FrameDecoder decoder(4096);
        EXPECT_EQ(decoder.Feed(reinterpret_cast<const uint8_t*>(wire.data()), cut), FrameStatus::kOk);
        EXPECT_FALSE(decoder.HasFrame());
        EXPECT_TRUE(decoder.HasPartial());
    }
}

TEST(FrameCodec, HeaderDecodeNeedsAllBytes)
{
    uint8_t head[kFrameHeaderSize];
    EncodeFrameHeader(SampleHeader(), head);
    FrameHeader out;
    EXPECT_EQ(DecodeFrameHeader(head, kFrameHeaderSize - 1, 100, out), FrameStatus::kNeedMore);
    EXPECT_EQ(DecodeFrameHeader(head, kFrameHeaderSize, 100, out), FrameStatus::kOk);
}
