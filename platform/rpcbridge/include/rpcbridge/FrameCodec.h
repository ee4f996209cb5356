#pragma once
// The wire form of the RPC layer: length-prefixed frames on one stream connection.
//
// Header (64 bytes, little-endian):
//    0 u32 magic "QXRB"        28 u32 wire number
//    4 u16 version (1)         32 i32 status (replies: the layer's result)
//    6 u16 frame type          36 u32 payload length
//    8 u64 call ID             40 16 bytes capability token of the target
//   16 u64 causality ID        56 u64 reserved, 0
//   24 i32 target instance
// then the payload: the packed block text of a call or reply, or the raw bytes of a file chunk.
// A frame whose payload exceeds the limit, with a wrong magic or version, an unknown type or
// non-zero reserved bytes is refused; the connection cannot resynchronise and is closed.

#include "rpcbridge/OrvaneCOMObjectRef.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace rpcbridge
{

inline constexpr uint32_t kFrameMagic = 0x42525851; // "QXRB" read little-endian
inline constexpr uint16_t kFrameVersion = 1;
inline constexpr size_t kFrameHeaderSize = 64;
// File data travels in chunks of at most this size.
inline constexpr uint32_t kMaxFileChunk = 1u << 20;

enum class FrameType : uint16_t
{
    kCallTwoWay = 1,
    kCallOneWay = 2,
    kReply = 3,
    kAddRef = 4,
    kRelease = 5,
    kCreate = 6,
    kHello = 7,
    kPing = 8,
    kFileOpen = 9,
    kFileChunk = 10,
    kFileAck = 11,
    kFileClose = 12,
};

bool IsKnownFrameType(uint16_t type);

struct FrameHeader
{
    FrameType type = FrameType::kPing;
    uint64_t callID = 0;
    uint64_t causality = 0;
    int32_t instance = 0;
    uint32_t wire = 0;
    int32_t status = 0;
    uint32_t payloadLength = 0;
    CapabilityToken token{};
};

struct Frame
{
    FrameHeader header;
    std::string payload;
};

enum class FrameStatus
{
    kOk,
    kNeedMore,
    kBadMagic,
    kBadVersion,
    kBadType,
    kBadReserved,
    kTooLarge,
};

const char* FrameStatusText(FrameStatus status);

// Writes the 64 header bytes (payloadLength as given in header).
void EncodeFrameHeader(const FrameHeader& header, uint8_t out[kFrameHeaderSize]);
// Header and payload in one string (payloadLength taken from payload).
std::string EncodeFrame(FrameHeader header, std::string_view payload);
// Reads a header from size bytes: kNeedMore below 64 bytes, else the check's verdict.
FrameStatus DecodeFrameHeader(const uint8_t* data, size_t size, uint32_t maxPayload, FrameHeader& out);

// Incremental decoder of a byte stream: Feed bytes as they arrive, then take the complete
// frames. After an error it takes nothing more.
class FrameDecoder
{
public:
    explicit FrameDecoder(uint32_t maxPayload) : m_MaxPayload(maxPayload) {}

    // Adds bytes; returns the decoder's state (kOk, or the first error).
    FrameStatus Feed(const uint8_t* data, size_t size);
    bool HasFrame() const { return !m_Frames.empty(); }
    Frame TakeFrame();
    FrameStatus GetStatus() const { return m_Status; }
    // True when a partial frame is buffered (the stream ended inside a frame).
    bool HasPartial() const { return m_HaveHeader || !m_Buffer.empty(); }

private:
    uint32_t m_MaxPayload;
    FrameStatus m_Status = FrameStatus::kOk;
    std::vector<uint8_t> m_Buffer; // bytes of the header being read
    bool m_HaveHeader = false;
    Frame m_Current;
    std::deque<Frame> m_Frames;
};

} // namespace rpcbridge
