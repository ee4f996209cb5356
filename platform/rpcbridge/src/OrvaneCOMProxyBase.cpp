#include "rpcbridge/OrvaneCOMProxyBase.h"

#include "Connection.h"
#include "Runtime.h"

#include "rpcbridge/OrvaneCOM.h"
#include "rpcbridge/OrvaneCOMGlobalsInitializer.h"
#include "rpcbridge/OrvaneCOMResult.h"

#include "basekit/io/CBlock.h"

namespace
{
// Brackets the wait of a two-way call: a worker that drains a causality serves that
// causality's later frames (nested calls) while it waits.
class CausalityWaitScope
{
public:
    CausalityWaitScope() { rpcbridge::Runtime::Get().BeginWait(); }
    ~CausalityWaitScope() { rpcbridge::Runtime::Get().EndWait(); }
};
} // namespace

OrvaneCOMProxyBase::OrvaneCOMProxyBase()
    : m_InstanceID(OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetNextUniqueID())
{
}

OrvaneCOMProxyBase::~OrvaneCOMProxyBase() = default;

int OrvaneCOMProxyBase::FinalConstruct()
{
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMProxyBase::FinalRelease()
{
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMProxyBase::AddRef()
{
    ++m_RefCount;
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMProxyBase::Release()
{
    if (--m_RefCount > 0)
        return OrvaneCOM::ZUL_OK;
    if (!m_Released)
    {
        m_Released = true;
        if (m_Connection && m_Connection->IsOpen())
        {
            rpcbridge::FrameHeader h;
            h.type = rpcbridge::FrameType::kRelease;
            h.callID = rpcbridge::Runtime::Get().NextCallID();
            h.causality = rpcbridge::Runtime::Get().CurrentCausality();
            h.instance = m_Target.instance;
            h.token = m_Target.token;
            (void)m_Connection->Send(h, {});
        }
    }
    return OrvaneCOM::ZUL_CLOSE;
}

int OrvaneCOMProxyBase::EventHandler(CommMessage*, long, int)
{
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMProxyBase::ProcessMessageQueue(IOrvaneCOMProxy*, int)
{
    return OrvaneCOM::PumpMessages();
}

int OrvaneCOMProxyBase::Initialize(CommMessage*, long)
{
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMProxyBase::SendData(unsigned method, const AString& packet, long, unsigned)
{
    const std::shared_ptr<rpcbridge::Connection> c = m_Connection;
    if (!c || !c->IsOpen())
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    auto& runtime = rpcbridge::Runtime::Get();
    if (packet.size() > runtime.GetSettings().maxPayloadBytes)
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    rpcbridge::FrameHeader h;
    h.type = rpcbridge::FrameType::kCallOneWay;
    h.callID = runtime.NextCallID();
    h.causality = runtime.CurrentCausality();
    h.instance = m_Target.instance;
    h.wire = method;
    h.token = m_Target.token;
    return c->Send(h, packet);
}

int OrvaneCOMProxyBase::GetData(unsigned method, AString& reply, const AString& packet, long)
{
    const std::shared_ptr<rpcbridge::Connection> c = m_Connection;
    if (!c || !c->IsOpen())
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    auto& runtime = rpcbridge::Runtime::Get();
    if (packet.size() > runtime.GetSettings().maxPayloadBytes)
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    rpcbridge::FrameHeader h;
    h.type = rpcbridge::FrameType::kCallTwoWay;
    std::lock_guard turn(m_CallMutex);
    h.callID = runtime.NextCallID();
    h.causality = runtime.CurrentCausality();
    h.instance = m_Target.instance;
    h.wire = method;
    h.token = m_Target.token;

    std::shared_ptr<rpcbridge::PendingCall> pending = c->AddPending(h.callID);
    if (!pending)
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    ResetProxyCallbackEvent();
    {
        std::lock_guard lock(pending->mutex);
        pending->notify = [this] { SetProxyCallbackEvent(); };
    }
    auto detach = [&]
    {
        std::lock_guard lock(pending->mutex);
        pending->notify = nullptr;
    };
    if (c->Send(h, packet) != OrvaneCOM::ZUL_OK)
    {
        c->RemovePending(h.callID);
        detach();
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    }
    const int limit = runtime.GetSettings().callTimeoutMs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit < 0 ? 0 : limit);
    int status = OrvaneCOM::ZUL_OK;
    {
        CausalityWaitScope scope;
        for (;;)
        {
            if (pending->IsDone())
                break;
            int ms = -1;
            if (limit >= 0)
            {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count();
                if (left <= 0)
                {
                    status = OrvaneCOM::ZUL_TRANSPORT_ERROR;
                    break;
                }
                ms = static_cast<int>(left);
            }
            const int w = WaitForProxyCallbackEvent(ms);
            if (pending->IsDone())
                break;
            if (w == 1)
            {
                status = OrvaneCOM::ZUL_THREADMODEL_COMM_ERROR;
                break;
            }
        }
    }
    c->RemovePending(h.callID);
    detach();
    if (status != OrvaneCOM::ZUL_OK)
        return status;
    std::lock_guard lock(pending->mutex);
    if (pending->status == OrvaneCOM::ZUL_OK)
        reply = AString(std::move(pending->reply));
    return pending->status;
}

int OrvaneCOMProxyBase::ProcessReplyFromStub(CommMessage*, long)
{
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMProxyBase::GetProxyParams(io::CBlock& block)
{
    m_Target.ToBlock(block);
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMProxyBase::GetProxyParamsToMarshall(io::CBlock& block)
{
    rpcbridge::ObjectRef ref = m_Target;
    ref.counted = false;
    ref.ToBlock(block);
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMProxyBase::SetStubParams(const io::CBlock& block)
{
    rpcbridge::ObjectRef ref;
    if (!ref.FromBlock(block))
        return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    std::shared_ptr<rpcbridge::Connection> c;
    auto& runtime = rpcbridge::Runtime::Get();
    if (const int r = runtime.ResolveConnection(ref, c); r != OrvaneCOM::ZUL_OK)
        return r;
    m_Target = ref;
    m_Connection = c;
    AddRef();
    if (!ref.counted)
    {
        rpcbridge::FrameHeader h;
        h.type = rpcbridge::FrameType::kAddRef;
        h.callID = runtime.NextCallID();
        h.causality = runtime.CurrentCausality();
        h.instance = ref.instance;
        h.token = ref.token;
        if (c->Send(h, {}) != OrvaneCOM::ZUL_OK)
            return OrvaneCOM::ZUL_TRANSPORT_ERROR;
    }
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMProxyBase::SetCommParamsBlock(const io::CBlock&)
{
    return OrvaneCOM::ZUL_OK;
}

int OrvaneCOMProxyBase::GetBinaryData(unsigned, char*, int, CommMessage*&, long)
{
    return OrvaneCOM::ZUL_NOTSUPPORTED;
}

int OrvaneCOMProxyBase::SendBinaryData(unsigned, char*, int, long, unsigned)
{
    return OrvaneCOM::ZUL_NOTSUPPORTED;
}

void OrvaneCOMProxyBase::InUse()
{
    ++m_InUse;
}

void OrvaneCOMProxyBase::NotInUse()
{
    --m_InUse;
}

bool OrvaneCOMProxyBase::IsConnected() const
{
    return m_Connection && m_Connection->IsOpen();
}

int OrvaneCOMProxyBase::GetServerProcessID() const
{
    return m_Connection ? static_cast<int>(m_Connection->peerPid) : 0;
}
