// The generated proxies and stubs against their wire tables, in one process: every wire of the
// five interfaces is driven through its proxy, whose packets go straight to a recording stub;
// each call packet and each reply is checked key by key and kind by kind against the table.
#include "IdlFiles/IQuexEngineConformance.h"
#include "IdlFiles/IQuexFileXferCBInterfaceConformance.h"
#include "IdlFiles/IQuexPrimaryEngineCBInterfaceConformance.h"
#include "IdlFiles/IQuexProgressCBInterfaceConformance.h"
#include "IdlFiles/IQuexSolutionCBInterfaceConformance.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using QuexWire::ArgDir;
using QuexWire::ArgKind;
using QuexWire::WireInterface;
using QuexWire::WireMethod;

namespace
{

// The kind of value a key carries in a packet.
bool KindMatches(const io::CBlock& packet, const std::string& key, ArgKind kind)
{
    if (kind == ArgKind::kInterface)
        return packet.FindBlock(key) != nullptr;
    const io::CBlock_value* v = packet.FindValue(key);
    if (!v)
        return false;
    switch (kind)
    {
    case ArgKind::kInt:
    case ArgKind::kLong:
        return v->IsInteger();
    case ArgKind::kBool:
        return v->IsBool();
    case ArgKind::kDouble:
        return v->IsDouble();
    case ArgKind::kString:
        return v->IsString();
    case ArgKind::kBlock:
    {
        io::CBlock b;
        return v->IsString() && OrvaneCOM::UnpackPacket(v->ToText(), b);
    }
    case ArgKind::kInterface:
        break;
    }
    return false;
}

// Checks that packet holds exactly the keys of the table's arguments that travel its way
// (plus "ZUL_HRESULT" for a reply), each with its kind.
void CheckPacket(const WireInterface& face, const WireMethod& m, const AString& text, bool reply,
                 std::vector<std::string>& faults)
{
    io::CBlock packet;
    const std::string where = std::string(face.name) + "::" + m.name + (reply ? " reply" : " call");
    if (!OrvaneCOM::UnpackPacket(text, packet) || packet.GetName() != AString("OrvaneCOM"))
    {
        faults.push_back(where + ": not an OrvaneCOM packet");
        return;
    }
    std::set<std::string> expected;
    if (reply)
        expected.insert("ZUL_HRESULT");
    for (int i = 0; i < m.argCount; ++i)
    {
        const QuexWire::WireArg& a = m.args[i];
        const bool travels = reply ? a.dir != ArgDir::kIn : a.dir != ArgDir::kOut;
        if (!travels)
            continue;
        const std::string key = std::to_string(a.key);
        if (a.kind == ArgKind::kInterface && !packet.FindItem(key))
            continue; // a null interface leaves out its key
        expected.insert(key);
        if (!KindMatches(packet, key, a.kind))
            faults.push_back(where + ": key " + key + " is not a " + QuexWire::KindName(a.kind));
    }
    for (const auto& item : packet.GetItems())
        if (!expected.count(std::string(item->GetName())))
            faults.push_back(where + ": unexpected key " + std::string(item->GetName()));
    if (packet.Size() != expected.size())
        faults.push_back(where + ": key count differs");
}

// A proxy whose calls go straight to an in-process stub, checking both packets on the way.
template <class Proxy> class LoopProxy : public Proxy
{
public:
    LoopProxy(IOrvaneCOMStub& stub, const WireInterface& face) : m_Stub(stub), m_Face(face) {}

    int SendData(unsigned method, const AString& packet, long, unsigned) override
    {
        const WireMethod* m = m_Face.FindWire(static_cast<int>(method));
        if (!m || !m->oneWay)
            faults.push_back(std::string(m_Face.name) + ": one-way send of wire " + std::to_string(method));
        else
            CheckPacket(m_Face, *m, packet, false, faults);
        AString reply;
        const int r = m_Stub.Invoke(method, reply, packet);
        if (!reply.empty())
            faults.push_back(std::string(m_Face.name) + ": one-way wire " + std::to_string(method) +
                             " wrote a reply");
        return r;
    }
    int GetData(unsigned method, AString& reply, const AString& packet, long) override
    {
        const WireMethod* m = m_Face.FindWire(static_cast<int>(method));
        if (!m || m->oneWay)
            faults.push_back(std::string(m_Face.name) + ": two-way call of wire " + std::to_string(method));
        else
            CheckPacket(m_Face, *m, packet, false, faults);
        const int r = m_Stub.Invoke(method, reply, packet);
        if (r == OrvaneCOM::ZUL_OK && m)
            CheckPacket(m_Face, *m, reply, true, faults);
        return r;
    }

    std::vector<std::string> faults;

private:
    IOrvaneCOMStub& m_Stub;
    const WireInterface& m_Face;
};

template <template <class, class> class Stub, template <class> class Recorder>
class Served : public Recorder<Stub<OrvaneCOMMultiThreadModel, Served<Stub, Recorder>>>
{
};

template <class Proxy, class Object, class Drive>
void DriveThroughLoop(const WireInterface& face, Drive drive)
{
    Object object;
    object.GetWireCheck().SetExpectInterfaces(false);
    LoopProxy<Proxy> proxy(object, face);
    QuexWire::WireCheck answers;
    drive(proxy, answers, [](int, int, const char*) -> IOrvaneCOMUnknown* { return nullptr; });

    for (const std::string& f : proxy.faults)
        ADD_FAILURE() << f;
    for (const std::string& f : object.GetWireCheck().Failures())
        ADD_FAILURE() << "stub: " << f;
    for (const std::string& f : answers.Failures())
        ADD_FAILURE() << "proxy: " << f;
    EXPECT_EQ(static_cast<int>(object.GetWireCheck().SeenWires(face).size()), face.methodCount) << face.name;
}

} // namespace

TEST(WireMapTest, TablesHaveTheirMethodCountsAndOneWayWires)
{
    struct Case
    {
        const WireInterface* face;
        int methods;
        std::vector<int> oneWay;
    };
    const Case cases[] = {
        {&QuexWire::kIQuexEngine, 20, {4, 9, 10, 11, 12, 14, 16, 17}},
        {&QuexWire::kIQuexSolutionCBInterface, 102, {49, 52, 53, 54, 55, 58}},
        {&QuexWire::kIQuexProgressCBInterface, 14, {1, 2, 3, 4, 5, 8, 14}},
        {&QuexWire::kIQuexFileXferCBInterface, 1, {}},
        {&QuexWire::kIQuexPrimaryEngineCBInterface, 7, {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.face->methodCount, c.methods) << c.face->name;
        std::vector<int> oneWay;
        for (int i = 0; i < c.face->methodCount; ++i)
        {
            EXPECT_EQ(c.face->methods[i].position, i);
            if (c.face->methods[i].oneWay)
                oneWay.push_back(c.face->methods[i].wire);
        }
        EXPECT_EQ(oneWay, c.oneWay) << c.face->name;
    }
}

TEST(WireMapTest, SolutionPositionsMapToTheirWires)
{
    const std::pair<int, int> cases[] = {{0, 1}, {2, 5}, {30, 33}, {31, 36}, {41, 46}, {42, 48}, {101, 107}};
    for (auto [position, wire] : cases)
    {
        const WireMethod* m = QuexWire::kIQuexSolutionCBInterface.AtPosition(position);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->wire, wire) << "position " << position;
    }
    // The other interfaces number their wires as positions plus one.
    for (const WireInterface* face :
         {&QuexWire::kIQuexEngine, &QuexWire::kIQuexProgressCBInterface, &QuexWire::kIQuexFileXferCBInterface,
          &QuexWire::kIQuexPrimaryEngineCBInterface})
        for (int i = 0; i < face->methodCount; ++i)
            EXPECT_EQ(face->methods[i].wire, i + 1) << face->name;
}

TEST(WireMapTest, WiresWithoutAMethodAnswerNotSupported)
{
    using Solution = Served<QuexSolutionCBInterfaceStub, QuexSolutionCBInterfaceRecorder>;
    Solution stub;
    io::CBlock empty("OrvaneCOM");
    for (unsigned wire : {0u, 3u, 4u, 34u, 35u, 47u, 108u})
    {
        AString reply;
        EXPECT_EQ(stub.Invoke(wire, reply, empty.Pack()), OrvaneCOM::ZUL_NOTSUPPORTED) << wire;
        io::CBlock back;
        ASSERT_TRUE(OrvaneCOM::UnpackPacket(reply, back));
        EXPECT_EQ(back.Size(), 1u);
        int result = 0;
        EXPECT_TRUE(back.Query("ZUL_HRESULT", result));
        EXPECT_EQ(result, OrvaneCOM::ZUL_NOTSUPPORTED);
    }
    EXPECT_TRUE(stub.GetWireCheck().SeenWires(QuexWire::kIQuexSolutionCBInterface).empty());

    using Primary = Served<QuexPrimaryEngineCBInterfaceStub, QuexPrimaryEngineCBInterfaceRecorder>;
    Primary primary;
    AString reply;
    EXPECT_EQ(primary.Invoke(8, reply, empty.Pack()), OrvaneCOM::ZUL_NOTSUPPORTED);
}

TEST(WireMapTest, GarbledCallPacketIsATransportError)
{
    using Engine = Served<QuexEngineStub, QuexEngineRecorder>;
    Engine stub;
    AString reply;
    EXPECT_EQ(stub.Invoke(5, reply, "$begin 'OrvaneCOM'\n x="), OrvaneCOM::ZUL_TRANSPORT_ERROR);
    EXPECT_TRUE(stub.GetWireCheck().SeenWires(QuexWire::kIQuexEngine).empty());
}

TEST(WireMapTest, EveryWireRoundTripsThroughProxyAndStub)
{
    DriveThroughLoop<QuexEngineProxy, Served<QuexEngineStub, QuexEngineRecorder>>(
        QuexWire::kIQuexEngine, [](auto& p, auto& c, auto pr) { DriveIQuexEngine(p, c, pr); });
    DriveThroughLoop<QuexSolutionCBInterfaceProxy,
                     Served<QuexSolutionCBInterfaceStub, QuexSolutionCBInterfaceRecorder>>(
        QuexWire::kIQuexSolutionCBInterface,
        [](auto& p, auto& c, auto pr) { DriveIQuexSolutionCBInterface(p, c, pr); });
    DriveThroughLoop<QuexProgressCBInterfaceProxy,
                     Served<QuexProgressCBInterfaceStub, QuexProgressCBInterfaceRecorder>>(
        QuexWire::kIQuexProgressCBInterface,
        [](auto& p, auto& c, auto pr) { DriveIQuexProgressCBInterface(p, c, pr); });
    DriveThroughLoop<QuexFileXferCBInterfaceProxy,
                     Served<QuexFileXferCBInterfaceStub, QuexFileXferCBInterfaceRecorder>>(
        QuexWire::kIQuexFileXferCBInterface,
        [](auto& p, auto& c, auto pr) { DriveIQuexFileXferCBInterface(p, c, pr); });
    DriveThroughLoop<QuexPrimaryEngineCBInterfaceProxy,
                     Served<QuexPrimaryEngineCBInterfaceStub, QuexPrimaryEngineCBInterfaceRecorder>>(
        QuexWire::kIQuexPrimaryEngineCBInterface,
        [](auto& p, auto& c, auto pr) { DriveIQuexPrimaryEngineCBInterface(p, c, pr); });
}

namespace
{
// A proxy whose two-way calls come back with the given transport result and reply text.
class CannedProxy : public QuexSolutionCBInterfaceProxy
{
public:
    int GetData(unsigned, AString& reply, const AString&, long) override
    {
        reply = cannedReply;
        return cannedResult;
    }
    int cannedResult = 0;
    AString cannedReply;
};
} // namespace

TEST(WireMapTest, RepliesThatFailLeaveReturnedValuesAlone)
{
    struct Case
    {
        int transport;
        const char* reply;
        int result;
        bool changed;
    };
    const Case cases[] = {
        {OrvaneCOM::ZUL_OK, "$begin 'OrvaneCOM'\n'0'=", OrvaneCOM::ZUL_TRANSPORT_ERROR, false}, // garbled
        {OrvaneCOM::ZUL_OK, "", OrvaneCOM::ZUL_TRANSPORT_ERROR, false},                         // empty
        {OrvaneCOM::ZUL_TRANSPORT_ERROR, "", OrvaneCOM::ZUL_TRANSPORT_ERROR, false},
        {OrvaneCOM::ZUL_OK, "$begin 'OrvaneCOM'\n$end 'OrvaneCOM'\n", 0, false}, // no keys: success
        {OrvaneCOM::ZUL_OK, "$begin 'OrvaneCOM'\n'ZUL_HRESULT'=1\n'0'='/d'\n$end 'OrvaneCOM'\n", 1, true},
    };
    for (const Case& c : cases)
    {
        CannedProxy proxy;
        proxy.cannedResult = c.transport;
        proxy.cannedReply = c.reply;
        AString dir = "preset";
        EXPECT_EQ(proxy.GetInitialMeshDir(dir, true), c.result) << c.reply;
        EXPECT_EQ(dir != AString("preset"), c.changed) << c.reply;
    }
}
