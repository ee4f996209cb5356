// Call and reply packets as a proxy builds and reads them, against a proxy whose transport is
// replaced by a recorder.
#include "OrvaneCOM/OrvaneCOMPacket.h"
#include "OrvaneCOM/OrvaneCOMProxy.h"
#include "OrvaneCOM/OrvaneCOMStub.h"

#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

class RecordingProxy : public OrvaneCOMProxy<RecordingProxy>
{
public:
    static constexpr int kInterfaceID = 9;
    static constexpr const char* kFactoryName = "RecordingFactory";

    int SendData(unsigned method, const AString& packet, long kind, unsigned flags) override
    {
        sent = packet;
        lastMethod = method;
        lastKind = kind;
        lastFlags = flags;
        return sendResult;
    }
    int GetData(unsigned method, AString& out, const AString& packet, long kind) override
    {
        sent = packet;
        lastMethod = method;
        lastKind = kind;
        busyDuringCall = IsInUse();
        EXPECT_TRUE(out.empty());
        if (getResult == 0)
            out = reply;
        return getResult;
    }

    AString sent;
    unsigned lastMethod = 0;
    long lastKind = 0;
    unsigned lastFlags = 99;
    int sendResult = 0;
    int getResult = 0;
    AString reply;
    bool busyDuringCall = false;
};

// A proxy method with the argument kinds of the interfaces: in int, in double, in bool, in
// text, in block, in callback, out text, out int, out block.
int CallAll(RecordingProxy& proxy, int i, double d, bool b, const AString& s, const io::CBlock& block,
            IOrvaneCOMUnknown* callback, AString& outText, int& outInt, io::CBlock& outBlock)
{
    OrvaneCOM::ProxyInUse use(proxy);
    OrvaneCOM::CallPacket packet;
    packet.Add(0, i);
    packet.Add(1, d);
    packet.Add(2, b);
    packet.Add(3, s);
    packet.AddObject(4, block);
    if (const int r = packet.AddInterface(5, callback); r != 0)
        return r;
    return OrvaneCOM::CallTwoWay(proxy, 7, packet,
                                 [&](const OrvaneCOM::ReplyPacket& in)
                                 {
                                     in.Read(6, outText);
                                     in.Read(7, outInt);
                                     in.ReadObject(8, outBlock);
                                 });
}

io::CBlock AwkwardBlock()
{
    io::CBlock b("Data");
    b.Add("third", 1.0 / 3.0);
    b.Add("tiny", 4.9406564584124654e-324);
    b.Add("big", std::numeric_limits<double>::max());
    b.Add("negzero", -0.0);
    b.Add("whole", 3.0);
    b.Add("text", "it's a \\ test\nline");
    b.AddBlock("Inner").Add("v", 0.1);
    return b;
}

} // namespace

TEST(Packet, NoArgumentsIsTheEmptyBlock)
{
    RecordingProxy proxy;
    OrvaneCOM::CallPacket packet;
    EXPECT_EQ(OrvaneCOM::SendOneWay(proxy, 55, packet), 0);
    EXPECT_EQ(proxy.sent, io::CBlock("OrvaneCOM").Pack(4096, 16));
    EXPECT_EQ(proxy.lastMethod, 55u);
    EXPECT_EQ(proxy.lastKind, 4);
    EXPECT_EQ(proxy.lastFlags, 0u);
}

TEST(Packet, KeysKeepTheirPositionsWithNullInterfacesAndOutArguments)
{
    RecordingProxy proxy;
    proxy.reply = "$begin 'OrvaneCOM'\nZUL_HRESULT=0\n$end 'OrvaneCOM'\n";
    AString outText;
    int outInt = 0;
    io::CBlock outBlock;
    EXPECT_EQ(CallAll(proxy, 5, 2.5, true, "s", io::CBlock("B"), nullptr, outText, outInt, outBlock), 0);
    EXPECT_EQ(proxy.lastKind, 3);
    EXPECT_EQ(proxy.lastMethod, 7u);
    io::CBlock sent;
    ASSERT_TRUE(OrvaneCOM::UnpackPacket(proxy.sent, sent));
    std::vector<AString> keys;
    for (const io::CBlock_item& item : sent)
        keys.push_back(item.GetName());
    EXPECT_EQ(keys, (std::vector<AString>{"0", "1", "2", "3", "4"})) << "null callback 5 and outs 6-8 absent";
    EXPECT_TRUE(proxy.busyDuringCall);
    EXPECT_FALSE(proxy.IsInUse());
}

TEST(Packet, BlockArgumentRoundTripsBitExact)
{
    const io::CBlock original = AwkwardBlock();
    OrvaneCOM::CallPacket packet;
    packet.Add(0, 1);
    packet.AddObject(1, original);
    OrvaneCOM::StubArguments args;
    ASSERT_TRUE(args.Unpack(packet.Pack()));
    io::CBlock received;
    ASSERT_TRUE(args.GetObject(1, received));
    EXPECT_TRUE(received.IsEqual(original));
    EXPECT_EQ(received.Pack(4096, 16), original.Pack(4096, 16));
    double third = 0, negzero = 1;
    ASSERT_TRUE(received.Query("third", third));
    ASSERT_TRUE(received.Query("negzero", negzero));
    EXPECT_EQ(third, 1.0 / 3.0);
    EXPECT_TRUE(std::signbit(negzero));

    // And back through a stub reply.
    OrvaneCOM::StubReply reply(0);
    reply.SetObject(8, received);
    RecordingProxy proxy;
    proxy.reply = reply.Pack();
    AString outText;
    int outInt = 0;
    io::CBlock outBlock;
    EXPECT_EQ(CallAll(proxy, 0, 0, false, "", io::CBlock("B"), nullptr, outText, outInt, outBlock), 0);
    EXPECT_TRUE(outBlock.IsEqual(original));
}

TEST(Packet, RepliesTable)
{
    struct Case
    {
        const char* name;
        int getResult;
        const char* reply;
        int expected;
        const char* outText; // expected after the call (preset "preset")
        int outInt;          // preset 42
    };
    const Case cases[] = {
        {"transport error leaves outs", -4, "", -4, "preset", 42},
        {"refused call leaves outs", -19, "", -19, "preset", 42},
        {"result and outs", 0, "$begin 'OrvaneCOM'\nZUL_HRESULT=7\n6='new'\n7=3\n$end 'OrvaneCOM'\n", 7,
         "new", 3},
        {"missing out key keeps preset", 0, "$begin 'OrvaneCOM'\nZUL_HRESULT=1\n6='new'\n$end 'OrvaneCOM'\n",
         1, "new", 42},
        {"missing result gives 0", 0, "$begin 'OrvaneCOM'\n7=5\n$end 'OrvaneCOM'\n", 0, "preset", 5},
        {"unparsable reply is a transport error", 0, "$begin 'OrvaneCOM'\n7=5\n", -4, "preset", 42},
        {"garbage reply is a transport error", 0, "\x01\x02 not a block", -4, "preset", 42},
    };
    for (const Case& c : cases)
    {
        RecordingProxy proxy;
        proxy.getResult = c.getResult;
        proxy.reply = c.reply;
        AString outText = "preset";
        int outInt = 42;
        io::CBlock outBlock("Keep");
        outBlock.Add("k", 1);
        const int r = CallAll(proxy, 1, 1, true, "x", io::CBlock("B"), nullptr, outText, outInt, outBlock);
        EXPECT_EQ(r, c.expected) << c.name;
        EXPECT_EQ(outText, AString(c.outText)) << c.name;
        EXPECT_EQ(outInt, c.outInt) << c.name;
        EXPECT_TRUE(outBlock.Contains("k")) << c.name;
        EXPECT_FALSE(proxy.IsInUse()) << c.name;
    }
}

TEST(Packet, CallbackThatIsNoStubSendsNothing)
{
    RecordingProxy proxy;
    RecordingProxy notAStub;
    diag::AssertionCapture capture;
    AString outText;
    int outInt = 0;
    io::CBlock outBlock;
    EXPECT_EQ(CallAll(proxy, 1, 1, true, "x", io::CBlock("B"), &notAStub, outText, outInt, outBlock), 1);
    EXPECT_TRUE(proxy.sent.empty());
    EXPECT_TRUE(capture.Contains("stub != NULL"));
    EXPECT_FALSE(proxy.IsInUse());
}

TEST(Packet, StubArgumentsKeepDefaultsForMissingKeys)
{
    OrvaneCOM::StubArguments args;
    ASSERT_TRUE(args.Unpack("$begin 'OrvaneCOM'\n1=2.5\n$end 'OrvaneCOM'\n"));
    int i = 0;
    double d = 0;
    bool b = false;
    AString s;
    args.Get(0, i);
    args.Get(1, d);
    args.Get(2, b);
    args.Get(3, s);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(b);
    EXPECT_TRUE(s.empty());
    IOrvaneCOMUnknown* callback = reinterpret_cast<IOrvaneCOMUnknown*>(1);
    class NoStub : public OrvaneCOMStubBase
    {
    public:
        int Invoke(unsigned, AString&, const AString&) override { return 0; }
        AString SetProxyStubFactoryName(const AString& n) override { return n; }
        IOrvaneCOMThreadModel* GetThreadModel() override { return nullptr; }
    } stub;
    EXPECT_EQ(args.GetInterface(4, stub, &callback), 0);
    EXPECT_EQ(callback, nullptr) << "a missing sub-block is a null pointer";
    EXPECT_FALSE(args.Unpack("$begin 'OrvaneCOM'\n"));
}
