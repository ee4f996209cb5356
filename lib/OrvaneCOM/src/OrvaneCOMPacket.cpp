#include "OrvaneCOM/OrvaneCOMPacket.h"

#include "rpcbridge/OrvaneCOM.h"

#include "basekit/diag/Assert.h"

namespace OrvaneCOM
{

AString ArgumentKey(int position)
{
    return AString::Fmt("%d", position);
}

bool UnpackPacket(const AString& text, io::CBlock& block)
{
    io::CBlock parsed;
    if (!io::CBlock::FromText(text, parsed, nullptr, io::CBlockParseLimits{}))
        return false;
    parsed.SetName(kPacketName);
    block = std::move(parsed);
    return true;
}

void CallPacket::AddObject(int position, const io::CStreamio_object& object)
{
    m_Block.Add(ArgumentKey(position), object.Pack(kPackFlags, kPackPrecision));
}

int CallPacket::AddInterface(int position, IOrvaneCOMUnknown* object)
{
    if (!object)
        return ZUL_OK;
    IOrvaneCOMStub* stub = OrvaneCOMFaceCast<IOrvaneCOMStub>(object);
    if (!stub)
    {
        BK_ASSERT_MSG(false, "stub != NULL");
        return 1;
    }
    io::CBlock sub(ArgumentKey(position));
    if (const int r = stub->GetCommParamsToMarshall(sub); r != ZUL_OK)
        return r;
    m_Block.AddBlock(std::move(sub));
    return ZUL_OK;
}

void ReplyPacket::ReadObject(int position, io::CStreamio_object& object) const
{
    AString text;
    if (m_Block.Query(ArgumentKey(position), text))
        object.Unpack(text);
}

int ReplyPacket::GetResult() const
{
    int result = 0;
    m_Block.Query(kResultKey, result);
    return result;
}

int SendOneWay(OrvaneCOMProxyBase& proxy, unsigned method, const CallPacket& packet)
{
    return proxy.SendData(method, packet.Pack(), kSendDataKind, kSendDataFlags);
}

bool StubArguments::GetObject(int position, io::CStreamio_object& object) const
{
    AString text;
    if (!m_Block.Query(ArgumentKey(position), text))
        return true;
    return object.Unpack(text);
}

int StubArguments::GetInterface(int position, IOrvaneCOMStub& stub, IOrvaneCOMUnknown** out) const
{
    *out = nullptr;
    const io::CBlock* sub = m_Block.FindBlock(ArgumentKey(position));
    if (!sub || sub->Empty())
        return ZUL_OK;
    return stub.MarshallParamsToInterface(out, *sub);
}

void StubReply::SetObject(int position, const io::CStreamio_object& object)
{
    m_Block.Add(ArgumentKey(position), object.Pack(kPackFlags, kPackPrecision));
}

AString NotSupportedReply()
{
    io::CBlock block(kPacketName);
    block.Add(kResultKey, static_cast<int>(ZUL_NOTSUPPORTED));
    return block.Pack();
}

int ReleaseReference(IOrvaneCOMUnknown* object)
{
    if (!object)
        return ZUL_NOTSUPPORTED;
    auto* proxy = dynamic_cast<OrvaneCOMProxyBase*>(object);
    if (!proxy)
        return object->Release();
    if (proxy->GetRefCount() > 1)
        return proxy->Release();
    return ReleaseInstance(object);
}

ReceivedInterfaces::~ReceivedInterfaces()
{
    for (IOrvaneCOMUnknown* object : m_Objects)
        ReleaseReference(object);
}

} // namespace OrvaneCOM
