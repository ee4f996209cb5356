// The proxy/stub factory template, the instance creator and the engine program's factories.
#include "OrvaneCOM/OrvaneCOMInstanceCreator.h"
#include "OrvaneCOM/OrvaneCOMProxy.h"
#include "OrvaneCOM/OrvaneCOMProxyStubFactory.h"
#include "OrvaneCOM/OrvaneCOMStub.h"
#include "OrvaneCOM/QuexProxyStubFactory.h"

#include "rpcbridge/OrvaneCOM.h"

#include "basekit/diag/Assert.h"
#include "basekit/diag/DebugLog.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

int g_Alive = 0;
int g_NextSetStubParams = 0;
int g_NextSetProxyParams = 0;

// A proxy that is not connected: SetStubParams answers what the test asks; Release counts
// down a reference count it is given (or answers a fixed code).
class FakeProxy : public OrvaneCOMProxy<FakeProxy>, public OrvaneCOMInstanceCreator<FakeProxy>
{
public:
    static constexpr int kInterfaceID = 1;
    static constexpr const char* kFactoryName = "FakeFactory";
    FakeProxy() { ++g_Alive; }
    ~FakeProxy() override { --g_Alive; }
    int SetStubParams(const io::CBlock&) override { return g_NextSetStubParams; }
    int Release() override
    {
        ++releases;
        if (fixedRelease >= 0)
            return fixedRelease;
        return --refs <= 0 ? OrvaneCOM::ZUL_CLOSE : OrvaneCOM::ZUL_OK;
    }
    int refs = 1;
    int fixedRelease = -1;
    int releases = 0;
};

class FakeStub : public OrvaneCOMStub<OrvaneCOMMultiThreadModel, FakeStub>,
                 public OrvaneCOMInstanceCreator<FakeStub>
{
public:
    FakeStub() { ++g_Alive; }
    ~FakeStub() override { --g_Alive; }
    int Invoke(unsigned, AString&, const AString&) override { return 0; }
    int SetProxyParams(const io::CBlock& b) override
    {
        OrvaneCOMStubBase::SetProxyParams(b);
        return g_NextSetProxyParams;
    }
    int Release() override { return --refs <= 0 ? OrvaneCOM::ZUL_CLOSE : OrvaneCOM::ZUL_OK; }
    int refs = 1;
};

// An RPC object with neither face.
class Plain : public IOrvaneCOMUnknown, public OrvaneCOMInstanceCreator<Plain>
{
public:
    Plain() { ++g_Alive; }
    ~Plain() override { --g_Alive; }
    int FinalConstruct() override { return 0; }
    int AddRef() override { return 0; }
    int Release() override { return 2; }
    int GetInstanceID() const override { return 1; }
    int GetInterfaceID() const override { return 0; }
    AString GetProxyStubFactoryName() const override { return {}; }
    int FinalRelease() override { return 0; }
};

class NotQueriable
{
};

class FakeFactory : public OrvaneCOMProxyStubFactory<FakeFactory>,
                    public OrvaneCOMInstanceCreator<FakeFactory>
{
public:
    static constexpr const char* kFactoryName = "FakeFactory";
};

int CreatePlain(IOrvaneCOMUnknown** out)
{
    return OrvaneCOMInstanceCreator<Plain>::CreateInstance(out);
}
int CreateFailing(IOrvaneCOMUnknown**)
{
    return -17;
}
int CreateNothing(IOrvaneCOMUnknown**)
{
    return 0;
}

class FactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Alive = 0;
        g_NextSetStubParams = 0;
        g_NextSetProxyParams = 0;
        FakeFactory::GetProxyCreatorRegistry().clear();
        FakeFactory::GetStubCreatorRegistry().clear();
        FakeFactory::RegisterProxyCreator(1, &FakeProxy::CreateInstance);
        FakeFactory::RegisterProxyCreator(2, &CreatePlain);
        FakeFactory::RegisterProxyCreator(3, &CreateFailing);
        FakeFactory::RegisterStubCreator(1, &FakeStub::CreateInstance);
        FakeFactory::RegisterStubCreator(2, &CreatePlain);
        FakeFactory::RegisterStubCreator(3, &CreateNothing);
    }
    std::ostringstream log;
    diag::DebugLogScope logScope{log, "ZulDebug:1"};
    diag::AssertionCapture asserts;
};

} // namespace

TEST_F(FactoryTest, CreateProxyCases)
{
    FakeFactory factory;
    const io::CBlock params;
    IOrvaneCOMUnknown* sentinel = reinterpret_cast<IOrvaneCOMUnknown*>(0x10);
    IOrvaneCOMUnknown* out = sentinel;
    EXPECT_EQ(factory.CreateProxy(&out, 99, params), -8) << "no creator";
    EXPECT_EQ(out, sentinel) << "out pointer left as it was";

    out = nullptr;
    EXPECT_EQ(factory.CreateProxy(&out, 3, params), -17) << "creator failure passes through";
    EXPECT_EQ(factory.CreateProxy(&out, 2, params), -8) << "object is no proxy";
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(g_Alive, 0);

    g_NextSetStubParams = -23;
    EXPECT_EQ(factory.CreateProxy(&out, 1, params), -23);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(g_Alive, 0);

    g_NextSetStubParams = 0;
    EXPECT_EQ(factory.CreateProxy(&out, 1, params), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(factory.GetProxyCount(), 1u);
    EXPECT_EQ(factory.CanClose(), OrvaneCOM::ZUL_OK);
    EXPECT_EQ(factory.ReleaseProxy(out), 0);
    EXPECT_EQ(g_Alive, 0);
    EXPECT_EQ(factory.CanClose(), OrvaneCOM::ZUL_CLOSE);
}

TEST_F(FactoryTest, CreateStubCases)
{
    FakeFactory factory;
    const io::CBlock params;
    IOrvaneCOMUnknown* out = nullptr;
    EXPECT_EQ(factory.CreateStub(&out, 99, params), -12) << "null object and no creator";
    EXPECT_EQ(factory.CreateStub(&out, 3, params), 0) << "creator that made nothing";
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory.CreateStub(&out, 2, params), -12) << "object is no stub";
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(g_Alive, 0);

    g_NextSetProxyParams = -19;
    EXPECT_EQ(factory.CreateStub(&out, 1, params), -19);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(g_Alive, 0);
    g_NextSetProxyParams = 0;

    // An object built already gets its entry without a creator.
    auto* local = new FakeStub();
    out = local;
    EXPECT_EQ(factory.CreateStub(&out, 77, params), 0);
    EXPECT_EQ(factory.GetStubCount(), 1u);

    // ReleaseStub without deleting: entry gone, object alive.
    EXPECT_EQ(factory.ReleaseStub(local, false), OrvaneCOM::ZUL_CLOSE);
    EXPECT_EQ(factory.GetStubCount(), 0u);
    EXPECT_EQ(g_Alive, 1);
    delete local;
}

TEST_F(FactoryTest, ReleaseProxyWarnsAndKeepsEntriesThatStayReferenced)
{
    FakeFactory factory;
    IOrvaneCOMUnknown* out = nullptr;
    ASSERT_EQ(factory.CreateProxy(&out, 1, io::CBlock()), 0);
    static_cast<FakeProxy*>(out)->fixedRelease = 1;
    EXPECT_EQ(factory.ReleaseProxy(out), 1);
    EXPECT_EQ(factory.GetProxyCount(), 1u);
    EXPECT_NE(
        log.str().find("*Warning: OrvaneCOMProxyStubFactory template ReleaseProxy: Unexpected result 1."),
        std::string::npos);
    EXPECT_TRUE(asserts.Contains("ret == ZUL_CLOSE"));

    // A proxy this factory did not file: warned, kept alive, 0.
    FakeProxy stranger;
    stranger.refs = 1;
    asserts.Clear();
    EXPECT_EQ(factory.ReleaseProxy(&stranger), 0);
    EXPECT_NE(log.str().find("ReleaseProxy: Proxy not found."), std::string::npos);
    EXPECT_TRUE(asserts.Contains("iter != m_ProxyMap.end()"));
    static_cast<FakeProxy*>(out)->fixedRelease = -1;
    EXPECT_EQ(factory.ReleaseProxy(out), 0);
}

TEST_F(FactoryTest, ReleaseAllReleasesEachReferenceAndEnds)
{
    FakeFactory factory;
    IOrvaneCOMUnknown* out = nullptr;
    ASSERT_EQ(factory.CreateProxy(&out, 1, io::CBlock()), 0);
    static_cast<FakeProxy*>(out)->refs = 3;
    IOrvaneCOMUnknown* stub = nullptr;
    ASSERT_EQ(factory.CreateStub(&stub, 1, io::CBlock()), 0);
    static_cast<FakeStub*>(stub)->refs = 2;
    EXPECT_EQ(g_Alive, 2);
    EXPECT_EQ(factory.ReleaseAll(), 0);
    EXPECT_EQ(g_Alive, 0);
    EXPECT_EQ(factory.CanClose(), OrvaneCOM::ZUL_CLOSE);
    const std::string text = log.str();
    size_t warnings = 0;
    for (size_t at = text.find("Unexpected result 0."); at != std::string::npos;
         at = text.find("Unexpected result 0.", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 2u) << "three ReleaseProxy calls: two warnings, then the deletion";
}

TEST_F(FactoryTest, ReleaseAllEndsWhenACountNeverReachesZero)
{
    FakeFactory factory;
    IOrvaneCOMUnknown* stuck = nullptr;
    ASSERT_EQ(factory.CreateProxy(&stuck, 1, io::CBlock()), 0);
    static_cast<FakeProxy*>(stuck)->fixedRelease = 1; // never lets go
    IOrvaneCOMUnknown* forever = nullptr;
    ASSERT_EQ(factory.CreateProxy(&forever, 1, io::CBlock()), 0);
    static_cast<FakeProxy*>(forever)->refs = 1 << 30; // would take a billion calls
    EXPECT_EQ(factory.ReleaseAll(), 0);
    EXPECT_EQ(factory.GetProxyCount(), 0u);
    EXPECT_EQ(g_Alive, 2) << "objects that kept their references are not deleted";
    delete stuck;
    delete forever;
}

TEST_F(FactoryTest, DestructorReportsLeftoversWithoutDeleting)
{
    FakeStub* stub = new FakeStub();
    IOrvaneCOMUnknown* proxy = nullptr;
    {
        FakeFactory factory;
        ASSERT_EQ(factory.CreateProxy(&proxy, 1, io::CBlock()), 0);
        IOrvaneCOMUnknown* s = stub;
        ASSERT_EQ(factory.CreateStub(&s, 5, io::CBlock()), 0);
    }
    EXPECT_NE(log.str().find("Proxy map not empty, 1 entries."), std::string::npos);
    EXPECT_NE(log.str().find("Stub map not empty, 1 entries."), std::string::npos);
    EXPECT_TRUE(asserts.Contains("m_ProxyMap.size() == 0"));
    EXPECT_TRUE(asserts.Contains("m_StubMap.size() == 0"));
    EXPECT_EQ(g_Alive, 2);
    delete stub;
    delete proxy;
}

TEST_F(FactoryTest, InstanceCreatorCases)
{
    IOrvaneCOMUnknown* out = nullptr;
    EXPECT_EQ(OrvaneCOMInstanceCreator<FakeStub>::CreateInstance(&out), 0);
    IOrvaneCOMUnknown* first = out;
    EXPECT_EQ(OrvaneCOMInstanceCreator<FakeStub>::CreateInstance(&out), 0) << "goes on after the warning";
    EXPECT_NE(log.str().find("*Warning: OrvaneCOMInstanceCreator CreateInstance: Overwriting interface."),
              std::string::npos);
    EXPECT_TRUE(asserts.Contains("*pUnk == NULL"));
    delete first;
    delete out;
    out = nullptr;
    EXPECT_EQ(OrvaneCOMInstanceCreator<NotQueriable>::CreateInstance(&out), -3);
    EXPECT_EQ(out, nullptr);
}

TEST_F(FactoryTest, EngineFactoriesAreRegisteredByName)
{
    OrvaneCOM::RegisterQuexProxyStubFactories();
    for (const char* name : {"QuexProxyStubFactory", "QuexComEngineProxyStubFactory"})
    {
        ASSERT_NE(OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetFactoryCreator(name), nullptr) << name;
        IOrvaneCOMProxyStubFactory* factory = OrvaneCOM::GetProxyStubFactory(name);
        ASSERT_NE(factory, nullptr) << name;
        EXPECT_EQ(factory->GetProxyStubFactoryName(), AString(name));
        EXPECT_EQ(factory->GetInterfaceID(), id::invalidID);
        EXPECT_EQ(OrvaneCOM::GetProxyStubFactory(name), factory) << "one factory object per name";
        IOrvaneCOMUnknown* out = nullptr;
        EXPECT_EQ(factory->CreateProxy(&out, 42, io::CBlock()), -8);
        EXPECT_EQ(factory->CreateStub(&out, 42, io::CBlock()), -12);
    }
    const int a = OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetNextUniqueID();
    EXPECT_GT(OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetNextUniqueID(), a);
}
