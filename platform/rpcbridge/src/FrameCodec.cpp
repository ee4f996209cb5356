#include "rpcbridge/FrameCodec.h"

#include <cstring>

namespace rpcbridge
{

namespace
{

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
uint64_t Get64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

} // namespace

bool IsKnownFrameType(uint16_t type)
{
    return type >= static_cast<uint16_t>(FrameType::kCallTwoWay) &&
           type <= static_cast<uint16_t>(FrameType::kFileClose);
}

const char* FrameStatusText(FrameStatus status)
{
    switch (status)
    {
    case FrameStatus::kOk:
        return "ok";
    case FrameStatus::kNeedMore:
        return "incomplete frame";
    case FrameStatus::kBadMagic:
        return "bad frame magic";
    case FrameStatus::kBadVersion:
        return "unsupported frame version";
    case FrameStatus::kBadType:
        return "unknown frame type";
    case FrameStatus::kBadReserved:
        return "reserved header bytes not zero";
    case FrameStatus::kTooLarge:
        return "frame payload above the limit";
    }
    return "?";
}

void EncodeFrameHeader(const FrameHeader& h, uint8_t out[kFrameHeaderSize])
{
    std::memset(out, 0, kFrameHeaderSize);
    Put32(out + 0, kFrameMagic);
    Put16(out + 4, kFrameVersion);
    Put16(out + 6, static_cast<uint16_t>(h.type));
    Put64(out + 8, h.callID);
    Put64(out + 16, h.causality);
    Put32(out + 24, static_cast<uint32_t>(h.instance));
    Put32(out + 28, h.wire);
    Put32(out + 32, static_cast<uint32_t>(h.status));
    Put32(out + 36, h.payloadLength);
    std::memcpy(out + 40, h.token.data(), h.token.size());
}

std::string EncodeFrame(FrameHeader header, std::string_view payload)
{
    header.payloadLength = static_cast<uint32_t>(payload.size());
    std::string out(kFrameHeaderSize, '\0');
    EncodeFrameHeader(header, reinterpret_cast<uint8_t*>(out.data()));
    out.append(payload);
    return out;
}

FrameStatus DecodeFrameHeader(const uint8_t* p, size_t size, uint32_t maxPayload, FrameHeader& out)
{
    if (size < kFrameHeaderSize)
        return FrameStatus::kNeedMore;
    if (Get32(p) != kFrameMagic)
        return FrameStatus::kBadMagic;
    if (Get16(p + 4) != kFrameVersion)
        return FrameStatus::kBadVersion;
    const uint16_t type = Get16(p + 6);
    if (!IsKnownFrameType(type))
        return FrameStatus::kBadType;
    if (Get64(p + 56) != 0)
        return FrameStatus::kBadReserved;
    const uint32_t length = Get32(p + 36);
    if (length > maxPayload)
        return FrameStatus::kTooLarge;
    out.type = static_cast<FrameType>(type);
    out.callID = Get64(p + 8);
    out.causality = Get64(p + 16);
    out.instance = static_cast<int32_t>(Get32(p + 24));
    out.wire = Get32(p + 28);
    out.status = static_cast<int32_t>(Get32(p + 32));
    out.payloadLength = length;
    std::memcpy(out.token.data(), p + 40, out.token.size());
    return FrameStatus::kOk;
}

FrameStatus FrameDecoder::Feed(const uint8_t* data, size_t size)
{
    while (size > 0 && m_Status == FrameStatus::kOk)
    {
        if (!m_HaveHeader)
        {
            const size_t take = std::min(size, kFrameHeaderSize - m_Buffer.size());
            m_Buffer.insert(m_Buffer.end(), data, data + take);
            data += take;
            size -= take;
            if (m_Buffer.size() < kFrameHeaderSize)
                break;
            const FrameStatus s =
                DecodeFrameHeader(m_Buffer.data(), m_Buffer.size(), m_MaxPayload, m_Current.header);
            m_Buffer.clear();
            if (s != FrameStatus::kOk)
            {
                m_Status = s;
                break;
            }
            m_HaveHeader = true;
            m_Current.payload.clear();
            m_Current.payload.reserve(m_Current.header.payloadLength);
        }
        const size_t want = m_Current.header.payloadLength - m_Current.payload.size();
        const size_t take = std::min(size, want);
        m_Current.payload.append(reinterpret_cast<const char*>(data), take);
        data += take;
        size -= take;
        if (m_Current.payload.size() == m_Current.header.payloadLength)
        {
            m_Frames.push_back(std::move(m_Current));
            m_Current = Frame{};
            m_HaveHeader = false;
        }
    }
    // A frame with an empty payload completes as soon as its header is in.
    if (m_Status == FrameStatus::kOk && m_HaveHeader && m_Current.header.payloadLength == 0)
    {
        m_Frames.push_back(std::move(m_Current));
        m_Current = Frame{};
        m_HaveHeader = false;
    }
    return m_Status;
}

Frame FrameDecoder::TakeFrame()
{
    Frame f = std::move(m_Frames.front());
    m_Frames.pop_front();
    return f;
}

} // namespace rpcbridge
