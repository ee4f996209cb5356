#pragma once
// The call and reply packets of every RPC method.
//
// A call packs its arguments into a block named "OrvaneCOM" under their positions written in
// decimal ("0", "1", ...): every declared argument owns its position, also an interface
// pointer and an argument that is only returned. Scalars travel as named values; a block (or
// another object with block packing) as its Pack(4096, 16) text in a string value; an
// interface pointer as a sub-block filled by the object's GetCommParamsToMarshall (no entry
// at all for a null pointer). The packet text is the block's Pack(4096, 16).
//
// A two-way reply is a block "OrvaneCOM" with "ZUL_HRESULT" (the method's result) and each
// returned argument under its key. A returned argument whose key is missing keeps its
// previous value; a missing "ZUL_HRESULT" gives 0; a reply that does not unpack is a
// transport error.

#include "rpcbridge/IOrvaneCOMStub.h"
#include "rpcbridge/OrvaneCOMProxyBase.h"
#include "rpcbridge/OrvaneCOMResult.h"

#include "basekit/io/CBlock.h"

#include <type_traits>
#include <vector>

namespace OrvaneCOM
{

inline constexpr int kPackFlags = 4096;
inline constexpr int kPackPrecision = 16;
inline constexpr const char* kPacketName = "OrvaneCOM";
inline constexpr const char* kResultKey = "ZUL_HRESULT";
// The fixed numbers the proxies hand the layer with their packets.
inline constexpr long kGetDataKind = 3;
inline constexpr long kSendDataKind = 4;
inline constexpr unsigned kSendDataFlags = 0;

// The key of the argument at position.
AString ArgumentKey(int position);
// Parses packed text with the block reader's limits into block (named "OrvaneCOM").
[[nodiscard]] bool UnpackPacket(const AString& text, io::CBlock& block);

// Proxy side: the call packet.
class CallPacket
{
public:
    CallPacket() : m_Block(kPacketName) {}

    template <io::BlockScalarArg T> void Add(int position, const T& value)
    {
        m_Block.Add(ArgumentKey(position), value);
    }
    // A block or other object with block packing, as its packed text.
    void AddObject(int position, const io::CStreamio_object& object);
    // A callback object: its marshalled sub-block; nothing for null. 1 (after the assertion
    // "stub != NULL") when the object is not served by this process's stubs.
    [[nodiscard]] int AddInterface(int position, IOrvaneCOMUnknown* object);

    AString Pack() const { return m_Block.Pack(kPackFlags, kPackPrecision); }
    const io::CBlock& GetBlock() const { return m_Block; }

private:
    io::CBlock m_Block;
};

// Proxy side: the reply of a two-way call.
class ReplyPacket
{
public:
    ReplyPacket() : m_Block(kPacketName) {}
    [[nodiscard]] bool Unpack(const AString& text) { return UnpackPacket(text, m_Block); }

    // A returned argument (unchanged when its key is missing or does not convert).
    template <io::BlockScalarType T> void Read(int position, T& value) const
    {
        m_Block.Query(ArgumentKey(position), value);
    }
    // A returned object from its packed text (unchanged when the key is missing).
    void ReadObject(int position, io::CStreamio_object& object) const;
    int GetResult() const;
    const io::CBlock& GetBlock() const { return m_Block; }

private:
    io::CBlock m_Block;
};

// Marks a proxy busy for one call (InUse before the packet is built, NotInUse on every path).
class ProxyInUse
{
public:
    explicit ProxyInUse(OrvaneCOMProxyBase& proxy) : m_Proxy(proxy) { m_Proxy.InUse(); }
    ~ProxyInUse() { m_Proxy.NotInUse(); }
    ProxyInUse(const ProxyInUse&) = delete;
    ProxyInUse& operator=(const ProxyInUse&) = delete;

private:
    OrvaneCOMProxyBase& m_Proxy;
};

// Sends a one-way call: SendData (method, packet, 4, 0), its result unchanged.
int SendOneWay(OrvaneCOMProxyBase& proxy, unsigned method, const CallPacket& packet);

// Sends a two-way call: GetData (method, reply, packet, 3). A non-zero transport result is
// returned and readReply is not called; otherwise the reply is unpacked (a reply that does not
// unpack gives ZUL_TRANSPORT_ERROR), readReply reads the returned arguments and the result is
// "ZUL_HRESULT".
template <class ReadReply>
int CallTwoWay(OrvaneCOMProxyBase& proxy, unsigned method, const CallPacket& packet, ReadReply&& readReply)
{
    AString reply;
    const int r = proxy.GetData(method, reply, packet.Pack(), kGetDataKind);
    if (r != ZUL_OK)
        return r;
    ReplyPacket in;
    if (!in.Unpack(reply))
        return ZUL_TRANSPORT_ERROR;
    readReply(in);
    return in.GetResult();
}
inline int CallTwoWay(OrvaneCOMProxyBase& proxy, unsigned method, const CallPacket& packet)
{
    return CallTwoWay(proxy, method, packet, [](const ReplyPacket&) {});
}

// Stub side: the arguments of an incoming call.
class StubArguments
{
public:
    StubArguments() : m_Block(kPacketName) {}
    [[nodiscard]] bool Unpack(const AString& packet) { return UnpackPacket(packet, m_Block); }

    // An argument (the stub's default stays when the key is missing).
    template <io::BlockScalarType T> void Get(int position, T& value) const
    {
        m_Block.Query(ArgumentKey(position), value);
    }
    // A block argument from its packed text; false when present but not unpackable.
    [[nodiscard]] bool GetObject(int position, io::CStreamio_object& object) const;
    // An interface argument as a proxy (null for a missing or empty sub-block); a non-zero
    // result ends the dispatch.
    [[nodiscard]] int GetInterface(int position, IOrvaneCOMStub& stub, IOrvaneCOMUnknown** out) const;
    void Clear() { m_Block.Clear(); }

private:
    io::CBlock m_Block;
};

// Stub side: the reply of a two-way method.
class StubReply
{
public:
    explicit StubReply(int result) : m_Block(kPacketName) { m_Block.Add(kResultKey, result); }
    template <io::BlockScalarArg T> void Set(int position, const T& value)
    {
        m_Block.Add(ArgumentKey(position), value);
    }
    void SetObject(int position, const io::CStreamio_object& object);
    AString Pack() const { return m_Block.Pack(kPackFlags, kPackPrecision); }

private:
    io::CBlock m_Block;
};

// Stub side: the reply of a wire the stub has no method for: only "ZUL_HRESULT" = -3, packed
// with the packer's default arguments.
AString NotSupportedReply();

// Gives up one reference to an object: a proxy's last reference goes through its factory (which
// deletes the proxy), any other just drops the count; a local object only drops its count.
int ReleaseReference(IOrvaneCOMUnknown* object);

// Stub side: the interface arguments of one call, released when the dispatch ends (the called
// method adds a reference to what it keeps).
class ReceivedInterfaces
{
public:
    ReceivedInterfaces() = default;
    ~ReceivedInterfaces();
    ReceivedInterfaces(const ReceivedInterfaces&) = delete;
    ReceivedInterfaces& operator=(const ReceivedInterfaces&) = delete;
    void Add(IOrvaneCOMUnknown* object)
    {
        if (object)
            m_Objects.push_back(object);
    }

private:
    std::vector<IOrvaneCOMUnknown*> m_Objects;
};

} // namespace OrvaneCOM
