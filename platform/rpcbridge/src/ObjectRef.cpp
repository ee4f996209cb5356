#include "rpcbridge/OrvaneCOMObjectRef.h"

#include "basekit/io/CBlock.h"

#include <cerrno>
#include <stdexcept>
#include <sys/random.h>

namespace rpcbridge
{

CapabilityToken NewCapabilityToken()
{
    // The kernel's random source: blocks only until it is seeded at boot, never fails short
    // for 16 bytes once seeded. A token that is not random is never handed out.
    CapabilityToken token{};
    size_t got = 0;
    while (got < token.size())
    {
        const ssize_t n = getrandom(token.data() + got, token.size() - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("no random source for capability tokens");
        got += static_cast<size_t>(n);
    }
    return token;
}

AString TokenToHex(const CapabilityToken& token)
{
    static const char* digits = "0123456789abcdef";
    AString out;
    out.reserve(32);
    for (uint8_t b : token)
    {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

bool TokenFromHex(const AString& text, CapabilityToken& out)
{
    if (text.size() != 32)
        return false;
    auto nibble = [](char c) -> int
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    CapabilityToken t{};
    for (size_t i = 0; i < 16; ++i)
    {
        const int hi = nibble(text[2 * i]);
        const int lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        t[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = t;
    return true;
}

bool TokensEqual(const CapabilityToken& a, const CapabilityToken& b)
{
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

void ObjectRef::ToBlock(io::CBlock& block) const
{
    block.Add("Endpoint", endpoint);
    block.Add("Host", host);
    block.Add("Process", static_cast<long long>(process));
    block.Add("Instance", instance);
    block.Add("Interface", interfaceID);
    block.Add("Factory", factory);
    block.Add("Token", TokenToHex(token));
    if (counted)
        block.Add("Counted", true);
}

bool ObjectRef::FromBlock(const io::CBlock& block)
{
    ObjectRef r;
    AString tokenText;
    long long processValue = 0;
    if (!block.Query("Process", processValue) || !block.Query("Instance", r.instance) ||
        !block.Query("Interface", r.interfaceID) || !block.Query("Factory", r.factory) ||
        !block.Query("Token", tokenText) || !TokenFromHex(tokenText, r.token))
        return false;
    r.process = processValue;
    block.Query("Endpoint", r.endpoint);
    block.Query("Host", r.host);
    block.Query("Counted", r.counted);
    block.ResetFound();
    *this = std::move(r);
    return true;
}

} // namespace rpcbridge
