#pragma once
// A marshalled interface: what one process hands another so that it can build a proxy of one
// of its served objects. It travels as a sub-block:
//
//   $begin '0'
//   	Endpoint='/run/user/1000/qxrpc/1234-5b1e.sock'
//   	Host='node1'
//   	Process=1234
//   	Instance=17
//   	Interface=1
//   	Factory='QuexProxyStubFactory'
//   	Token='6f0c...'        (32 hex digits: the object's 128-bit capability token)
//   $end '0'
//
// "Counted"=true marks a reference whose first count the serving side already took for the
// receiving connection (object creation); the receiving proxy then sends no add-ref.

#include "basekit/AString.h"

#include <array>
#include <cstdint>

namespace io
{
class CBlock;
}

namespace rpcbridge
{

using CapabilityToken = std::array<uint8_t, 16>;

// A new random token from the system's random source.
CapabilityToken NewCapabilityToken();
AString TokenToHex(const CapabilityToken& token);
// False when text is not 32 hex digits.
bool TokenFromHex(const AString& text, CapabilityToken& out);
// Comparison in constant time.
bool TokensEqual(const CapabilityToken& a, const CapabilityToken& b);

struct ObjectRef
{
    AString endpoint;
    AString host;
    int64_t process = 0;
    int instance = 0;
    int interfaceID = 0;
    AString factory;
    CapabilityToken token{};
    bool counted = false;

    void ToBlock(io::CBlock& block) const;
    // False when a key is missing or malformed.
    bool FromBlock(const io::CBlock& block);
};

} // namespace rpcbridge
