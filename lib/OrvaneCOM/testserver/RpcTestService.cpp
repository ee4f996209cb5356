#include "RpcTestService.h"

#include "rpcbridge/OrvaneCOM.h"

#include <chrono>
#include <cstdlib>

int RpcTestServiceProxy::Echo(const AString& text, const io::CBlock& data, AString& outText,
                              io::CBlock& outData)
{
    OrvaneCOM::ProxyInUse use(*this);
    OrvaneCOM::CallPacket packet;
    packet.Add(0, text);
    packet.AddObject(1, data);
    return OrvaneCOM::CallTwoWay(*this, 1, packet,
                                 [&](const OrvaneCOM::ReplyPacket& in)
                                 {
                                     in.Read(2, outText);
                                     in.ReadObject(3, outData);
                                 });
}

int RpcTestServiceProxy::Post(int value)
{
    OrvaneCOM::ProxyInUse use(*this);
    OrvaneCOM::CallPacket packet;
    packet.Add(0, value);
    return OrvaneCOM::SendOneWay(*this, 2, packet);
}

int RpcTestServiceProxy::Hold(int milliseconds, IOrvaneCOMUnknown* callback, int& outPosts)
{
    OrvaneCOM::ProxyInUse use(*this);
    OrvaneCOM::CallPacket packet;
    packet.Add(0, milliseconds);
    if (const int r = packet.AddInterface(1, callback); r != OrvaneCOM::ZUL_OK)
        return r;
    return OrvaneCOM::CallTwoWay(*this, 3, packet,
                                 [&](const OrvaneCOM::ReplyPacket& in) { in.Read(2, outPosts); });
}

int RpcTestCallbackProxy::Notify(int value, int& outValue)
{
    OrvaneCOM::ProxyInUse use(*this);
    OrvaneCOM::CallPacket packet;
    packet.Add(0, value);
    return OrvaneCOM::CallTwoWay(*this, 1, packet,
                                 [&](const OrvaneCOM::ReplyPacket& in) { in.Read(1, outValue); });
}

CRpcTestService::CRpcTestService()
{
    // Test servers let peers move files under the folder named in their environment.
    if (const char* root = std::getenv("QX_RPC_TEST_FILE_ROOT"))
        SetFileAccessRoot(root);
}

int CRpcTestService::Echo(const AString& text, const io::CBlock& data, AString& outText, io::CBlock& outData)
{
    outText = text;
    outData = data;
    return 0;
}

int CRpcTestService::Post(int value)
{
    std::lock_guard lock(m_Mutex);
    m_Posts.push_back(value);
    return 0;
}

int CRpcTestService::Hold(int milliseconds, IOrvaneCOMUnknown* callback, int& outPosts)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    {
        std::lock_guard lock(m_Mutex);
        outPosts = static_cast<int>(m_Posts.size());
    }
    if (auto* cb = dynamic_cast<IRpcTestCallback*>(callback))
    {
        int answer = 0;
        const int r = cb->Notify(outPosts, answer);
        return r != 0 ? r : (answer == outPosts + 1 ? 0 : 1);
    }
    return 0;
}

std::vector<int> CRpcTestService::GetPosts() const
{
    std::lock_guard lock(m_Mutex);
    return m_Posts;
}

int CRpcTestCallback::Notify(int value, int& outValue)
{
    lastThread = std::this_thread::get_id();
    lastValue = value;
    ++calls;
    outValue = value + 1;
    return 0;
}

void RegisterRpcTestFactory()
{
    OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->SetFactoryCreator(
        kRpcTestFactoryName, &QuexRpcTestProxyStubFactory::CreateInstance);
    QuexRpcTestProxyStubFactory::RegisterProxyCreator(1, &RpcTestServiceProxy::CreateInstance);
    QuexRpcTestProxyStubFactory::RegisterProxyCreator(2, &RpcTestCallbackProxy::CreateInstance);
    QuexRpcTestProxyStubFactory::RegisterStubCreator(
        1, &OrvaneCOMInstanceCreator<CRpcTestService>::CreateInstance);
}
