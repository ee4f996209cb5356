// Posting, counting, clearing, strategies, restorer, the current manager of a thread and the
// recording manager.

#include "basekit/msg/MessageManager.h"
#include "basekit/diag/Assert.h"
#include "basekit/msg/MessageLib.h"
#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

namespace
{

std::vector<int> TextIds(MessageManager& mgr)
{
    std::vector<int> ids;
    mgr.GetStorageStrategy()->ForEachMessage([&](const OrvaneMessage& m) { ids.push_back(m.GetTextId()); });
    return ids;
}

void Post(MessageManager& mgr, std::initializer_list<int> textIds, MessageSeverity severity = kErrorMessage)
{
    for (int id : textIds)
        mgr.AddOrvaneMessage(severity, 4, id, 0);
}

TEST(MessageManager, BothPostingFormsAndTheConvenienceForm)
{
    MessageManager mgr;
    OrvaneMessage m(kWarningMessage, 4, 10, 20);
    m.AddArg("a", 0);
    EXPECT_TRUE(mgr.AddOrvaneMessage(m));
    EXPECT_TRUE(
        mgr.AddOrvaneMessage(kErrorMessage, 5, 11, 21, 6, "ctx", MessageManagerStrings::kNullStr, true));
    EXPECT_TRUE(mgr.AddOrvaneMessage(kInfoMessage, 7, 12, -1, {"x", AString("y")}));
    EXPECT_TRUE(mgr.PostOrvaneMessage(m));
    ASSERT_EQ(mgr.GetNumMessages(), 4);

    auto first = mgr.GetNextMessage();
    EXPECT_EQ(*first, m);
    auto second = mgr.GetNextMessage();
    EXPECT_EQ(*second, OrvaneMessage(kErrorMessage, 5, 11, 21, 6, "ctx", "", true));
    auto third = mgr.GetNextMessage();
    EXPECT_EQ(third->GetKind(), 6);
    EXPECT_EQ(third->GetArgList(), (std::vector<AString>{"x", "y"}));
    mgr.GetNextMessage();
    EXPECT_EQ(mgr.GetNextMessage(), nullptr);
}

TEST(MessageManager, CountsBySeverity)
{
    MessageManager mgr;
    const MessageSeverity posted[] = {kWarningMessage,  kErrorMessage, kErrorMessage, kInfoMessage,
                                      kQuestionMessage, kFatalMessage, kErrorMessage};
    for (MessageSeverity s : posted)
        mgr.AddOrvaneMessage(s, 4, 1, 1);
    const int expected[kNumMessageSeverities] = {1, 3, 1, 1, 1};
    for (int s = 0; s < kNumMessageSeverities; ++s)
        EXPECT_EQ(mgr.GetNumMessages(static_cast<MessageSeverity>(s)), expected[s])
            << GetSeverityName(MessageSeverity(s));
    EXPECT_EQ(mgr.GetNumMessages(), 7);
    EXPECT_TRUE(mgr.HasErrors());
}

TEST(MessageManager, ClearRemovesTheMostRecent)
{
    struct Case
    {
        int count;
        bool result;
        std::vector<int> left;
    };
    const Case cases[] = {
        {0, true, {}}, {1, true, {1, 2}}, {2, true, {1}}, {5, true, {}}, {-1, false, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        MessageManager mgr;
        Post(mgr, {1, 2, 3});
        EXPECT_EQ(mgr.ClearQMessages(c.count), c.result) << c.count;
        EXPECT_EQ(TextIds(mgr), c.left) << c.count;
    }
}

TEST(MessageQueueRestorer, DropsOnlyMessagesPostedInsideItsScope)
{
    MessageManager mgr;
    Post(mgr, {1, 2});
    {
        MessageQueueRestorer outer(mgr);
        Post(mgr, {3});
        {
            MessageQueueRestorer inner(mgr);
            Post(mgr, {4});
            EXPECT_EQ(mgr.GetNumMessages(), 4); // held messages can be counted
        }
        EXPECT_EQ(TextIds(mgr), (std::vector<int>{1, 2, 3}));
        mgr.ClearQMessages(0); // clearing inside the scope also removes earlier messages
        Post(mgr, {5});
    }
    EXPECT_TRUE(TextIds(mgr).empty());
    Post(mgr, {6});
    EXPECT_EQ(TextIds(mgr), (std::vector<int>{6}));
}

TEST(MessageQueueRestorer, EarlyRestoreAndNullHandler)
{
    MessageManager mgr;
    MessageQueueRestorer restorer(mgr);
    Post(mgr, {1});
    restorer.Restore();
    Post(mgr, {2});
    restorer.Restore(); // second call does nothing
    EXPECT_EQ(TextIds(mgr), (std::vector<int>{2}));
    MessageQueueRestorer none(static_cast<IMessageHandlerBase*>(nullptr));
}

TEST(MessageQueueRestorer, KeepsMessagesOfOtherThreads)
{
    MessageManager mgr;
    {
        MessageQueueRestorer restorer(mgr);
        Post(mgr, {1});
        std::thread([&] { Post(mgr, {2}); }).join();
    }
    EXPECT_EQ(TextIds(mgr), (std::vector<int>{2}));
}

TEST(MessageQueueRestorer, HoldsBackMessagesOfAForwardingManager)
{
    std::vector<int> forwarded;
    MessageManager mgr(std::make_unique<MessageManagerForwardStorageStrategy>(
        [&](const OrvaneMessage& m) { forwarded.push_back(m.GetTextId()); }));
    Post(mgr, {1});
    {
        MessageQueueRestorer restorer(mgr);
        Post(mgr, {2});
        EXPECT_EQ(mgr.GetNumMessages(), 1);
    }
    Post(mgr, {3});
    EXPECT_EQ(forwarded, (std::vector<int>{1, 3}));
    EXPECT_EQ(mgr.GetNumMessages(), 0);
}

TEST(MessageManager, ForwardDropAndBoundedQueueStrategies)
{
    std::vector<int> forwarded;
    MessageManager keep(std::make_unique<MessageManagerForwardStorageStrategy>(
        [&](const OrvaneMessage& m) { forwarded.push_back(m.GetTextId()); }, true));
    Post(keep, {1, 2});
    EXPECT_EQ(forwarded, (std::vector<int>{1, 2}));
    EXPECT_EQ(TextIds(keep), (std::vector<int>{1, 2}));

    auto drop = std::make_unique<MessageManagerDropStorageStrategy>();
    auto* dropPtr = drop.get();
    MessageManager dropping(std::move(drop));
    Post(dropping, {1, 2, 3});
    EXPECT_EQ(dropping.GetNumMessages(), 0);
    EXPECT_EQ(dropPtr->GetNumDropped(), 3u);

    auto bounded = std::make_unique<MessageManagerQueueStorageStrategy>(2);
    auto* boundedPtr = bounded.get();
    MessageManager small(std::move(bounded));
    Post(small, {1, 2, 3});
    EXPECT_EQ(TextIds(small), (std::vector<int>{2, 3}));
    EXPECT_EQ(boundedPtr->GetNumDiscarded(), 1u);
}

TEST(MessageManager, HandleDeliversInOrderIncludingMessagesPostedMeanwhile)
{
    MessageManager mgr;
    std::vector<int> delivered;
    mgr.GetHandlerStrategy()->SetDeliverFunction(
        [&](const OrvaneMessage& m, const OrvaneCommandContext*)
        {
            delivered.push_back(m.GetTextId());
            if (m.GetTextId() == 1)
                mgr.AddOrvaneMessage(kInfoMessage, 4, 9, 0);
        });
    Post(mgr, {1, 2});
    EXPECT_TRUE(mgr.HandleMessages());
    EXPECT_EQ(delivered, (std::vector<int>{1, 2, 9}));
    EXPECT_EQ(mgr.GetNumMessages(), 0);
}

TEST(MessageManager, ShowQueuedMessagesWritesMostSevereFirst)
{
    MessageLib lib;
    lib.AddText(4, 1, "info text");
    lib.AddText(4, 2, "warning text %1");
    MessageManager mgr(nullptr, std::make_unique<MessageManagerHandlerStrategy>(&lib));
    std::ostringstream log;
    mgr.GetHandlerStrategy()->SetLogStream(&log);

    EXPECT_EQ(mgr.ShowQueuedMessages(0, false, nullptr, ""), 0);
    EXPECT_EQ(log.str(), ""); // empty queue: no box

    mgr.AddOrvaneMessage(kInfoMessage, 4, 1, 0);
    mgr.AddOrvaneMessage(kWarningMessage, 4, 2, 0, {"w"});
    EXPECT_EQ(mgr.ShowQueuedMessages(0, false, nullptr, "Go on?"), 0);
    EXPECT_EQ(log.str(), "[warning] [warning] warning text w\n[info] info text\n\nGo on?\n");
    EXPECT_EQ(mgr.GetNumMessages(), 0);
}

TEST(MessageManager, FormatsThroughTheHandlersTables)
{
    MessageLib lib;
    lib.AddText(5, 10019, "The %1 name is not valid: %2");
    MessageManager mgr(nullptr, std::make_unique<MessageManagerHandlerStrategy>(&lib));
    OrvaneMessage m(kErrorMessage, 5, 10019, 5026);
    m.AddArg("port", 0);
    m.AddArg("it is empty", 1);
    EXPECT_EQ(mgr.GetFormattedMessageText(m), "The port name is not valid: it is empty");
}

TEST(MessageManager, DefaultInterfaceOperationsAssert)
{
    diag::AssertionCapture capture;
    MessageManager mgr;
    IMessageManager& itf = mgr;
    AString out;
    EXPECT_EQ(itf.GetMessageString(4, 1, nullptr), "");
    EXPECT_FALSE(itf.FormatMessageString(out, "%1", {}, 0));
    EXPECT_EQ(capture.Failures().size(), 2u);
    EXPECT_TRUE(capture.Contains("0"));
}

TEST(MessageManager, ManyThreadsPostToOneManager)
{
    MessageManager mgr;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 1000; ++i)
                {
                    MessageQueueRestorer restorer(mgr);
                    mgr.AddOrvaneMessage(kErrorMessage, 4, t, i); // dropped by the restorer
                    restorer.Restore();
                    mgr.AddOrvaneMessage(kWarningMessage, 4, t, i);
                }
            });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(mgr.GetNumMessages(), 4000);
    EXPECT_EQ(mgr.GetNumMessages(kWarningMessage), 4000);
}

TEST(EngineMessageManager, DefaultScopeAndNesting)
{
    MessageManager* def = GetEngineMessageManager();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def, &GetDefaultMessageManager());
    MessageManager a, b;
    {
        MessageManagerScope sa(a);
        EXPECT_EQ(GetEngineMessageManager(), &a);
        {
            MessageManagerScope sb(b);
            EXPECT_EQ(GetEngineMessageManager(), &b);
        }
        EXPECT_EQ(GetEngineMessageManager(), &a);
    }
    EXPECT_EQ(GetEngineMessageManager(), def);
}

MessageManager g_ResolvedManager;
MessageManager* ResolveForTest()
{
    return &g_ResolvedManager;
}

TEST(EngineMessageManager, ResolverServesThreadsWithoutTheirOwn)
{
    MessageManager own;
    const MessageManagerResolver previous = SetEngineMessageManagerResolver(&ResolveForTest);
    EXPECT_EQ(GetEngineMessageManager(), &g_ResolvedManager);
    {
        MessageManagerScope scope(own); // a manager set on the thread comes first
        EXPECT_EQ(GetEngineMessageManager(), &own);
    }
    SetEngineMessageManagerResolver(previous);
    EXPECT_EQ(GetEngineMessageManager(), &GetDefaultMessageManager());
}

TEST(EngineMessageManager, EachThreadSeesItsOwn)
{
    RecordingMessageManager first, second;
    std::atomic<int> ready{0};
    auto work = [&](RecordingMessageManager& mine, int id)
    {
        MessageManagerScope scope(mine);
        ++ready;
        while (ready < 2)
            std::this_thread::yield(); // both scopes are set at the same time
        for (int i = 0; i < 100; ++i)
            GetEngineMessageManager()->AddOrvaneMessage(kInfoMessage, id, i, 0);
        EXPECT_EQ(GetEngineMessageManager(), &mine);
    };
    std::thread t1(work, std::ref(first), 1), t2(work, std::ref(second), 2);
    t1.join();
    t2.join();
    EXPECT_EQ(first.Count(), 100u);
    EXPECT_EQ(second.Count(), 100u);
    for (const MessageRecord& r : first.Records())
        EXPECT_EQ(r.group, 1);
    for (const MessageRecord& r : second.Records())
        EXPECT_EQ(r.group, 2);
}

TEST(RecordingMessageManager, RecordsInOrderWithEasyAccessors)
{
    RecordingMessageManager rec;
    MessageManagerScope scope(rec);
    OrvaneMessage m(kErrorMessage, 4, 10024, 4023);
    m.AddArg("Rad1", 0);
    m.AddArg("Freq", 2);
    GetEngineMessageManager()->AddOrvaneMessage(m);
    GetEngineMessageManager()->AddOrvaneMessage(kWarningMessage, 5, 10019, 5026);
    {
        MessageQueueRestorer restorer;
        GetEngineMessageManager()->AddOrvaneMessage(kErrorMessage, 7, 1, 1);
    }
    rec.HandleMessages(); // empties the queue, not the record

    EXPECT_EQ(rec.Ids(), (std::vector<MessageKey>{{4, 10024, 4023}, {5, 10019, 5026}}));
    EXPECT_TRUE(rec.HasMessage(4, 10024, 4023));
    EXPECT_TRUE(rec.HasMessage(kWarningMessage, 5, 10019, 5026));
    EXPECT_FALSE(rec.HasMessage(kErrorMessage, 5, 10019, 5026));
    EXPECT_FALSE(rec.HasMessage(7, 1, 1));
    EXPECT_EQ(rec.Count(kErrorMessage), 1u);
    EXPECT_EQ(*rec.Find(4, 10024, 4023),
              (MessageRecord{kErrorMessage, 4, 10024, 4023, {"Rad1", "", "Freq"}}));
    EXPECT_FALSE(rec.Find(1, 2, 3).has_value());

    std::ostringstream os;
    os << rec.Records().front();
    EXPECT_EQ(os.str(), "error (4, 10024, 4023) [\"Rad1\", \"\", \"Freq\"]");

    rec.Clear();
    EXPECT_TRUE(rec.Empty());
}

} // namespace
