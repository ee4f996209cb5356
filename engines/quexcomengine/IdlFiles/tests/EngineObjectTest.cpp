// The engine object's recording form: what it answers before a start, what a start hands the
// solve loop and which callbacks it keeps.
#include "IdlFiles/CQuexEngine.h"
#include "IdlFiles/IQuexFileXferCBInterfaceConformance.h"
#include "IdlFiles/IQuexProgressCBInterfaceConformance.h"
#include "IdlFiles/IQuexSolutionCBInterfaceConformance.h"

#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

template <template <class, class> class Stub, template <class> class Recorder>
class Served : public Recorder<Stub<OrvaneCOMMultiThreadModel, Served<Stub, Recorder>>>
{
};

class Progress : public Served<QuexProgressCBInterfaceStub, QuexProgressCBInterfaceRecorder>
{
public:
    int SetMinorMessage(const AString& text) override
    {
        minor.push_back(text);
        return 0;
    }
    std::vector<AString> minor;
};
using Solution = Served<QuexSolutionCBInterfaceStub, QuexSolutionCBInterfaceRecorder>;
using FileXfer = Served<QuexFileXferCBInterfaceStub, QuexFileXferCBInterfaceRecorder>;

class EngineObjectTest : public ::testing::Test
{
protected:
    int StartFrequency(double frequency, bool s6, bool s7, const AString& text)
    {
        return engine->StartDistributedFrequencySolve(
            1, text, text, "$begin 'DesignDataInfoBlk'\n$end 'DesignDataInfoBlk'\n", text, frequency, s6, s7,
            s6, &progress, &solution, &fileXfer, text, text, "", 0, false, frequency > 1 ? 7 : 3);
    }

    // Declared first: destroyed after the engine, which releases its callbacks then.
    Progress progress;
    Solution solution;
    FileXfer fileXfer;
    std::unique_ptr<CQuexEngine> engine = std::make_unique<CQuexEngine>();
};

} // namespace

TEST_F(EngineObjectTest, IsAliveBeforeAnyStart)
{
    bool alive = false;
    EXPECT_EQ(engine->IsAlive(alive), 0);
    EXPECT_TRUE(alive);
    EXPECT_EQ(engine->SetRegistryPath("/qx/registry"), 0);
    EXPECT_EQ(engine->GetRegistryPath(), AString("/qx/registry"));
    EXPECT_FALSE(engine->HasSolveLoop());
}

TEST_F(EngineObjectTest, ControlWiresBeforeAStart)
{
    struct Case
    {
        int wire;
        std::function<int(CQuexEngine&)> call;
        int result;
        bool asserts;
    };
    const Case cases[] = {
        {3, [](CQuexEngine& e) { return e.SetPriority(1); }, 1, false},
        {4, [](CQuexEngine& e) { return e.StopCleanly(); }, 1, false},
        {7, [](CQuexEngine& e) { return e.SendControlCode(8); }, 0, false},
        {9, [](CQuexEngine& e) { return e.ReleaseQfmWait(true); }, 1, false},
        {10, [](CQuexEngine& e) { return e.SignalDomainTask(); }, 1, true},
        {11, [](CQuexEngine& e) { return e.SignalDomainTasks(); }, 1, true},
        {12, [](CQuexEngine& e) { return e.SetDomainStatus(2, 1); }, 1, true},
        {14, [](CQuexEngine& e) { return e.DomainDone(0); }, 1, true},
        {16, [](CQuexEngine& e) { return e.PutResultData(1e9, "r", false); }, 1, false},
        {17, [](CQuexEngine& e) { return e.SignalQfmSupport(); }, 1, false},
        {19, [](CQuexEngine& e) { return e.ReleaseQfmWaitAll(true); }, 1, false},
        {2, [](CQuexEngine& e) { return e.Abort(0); }, 1, false},
        {13, [](CQuexEngine& e) { return e.ContinueDomainSolve("x"); }, 1, false},
    };
    for (const Case& c : cases)
    {
        diag::AssertionCapture capture;
        EXPECT_EQ(c.call(*engine), c.result) << "wire " << c.wire;
        EXPECT_EQ(capture.Contains("m_CurrentSolveLoop != 0"), c.asserts) << "wire " << c.wire;
    }
    const auto calls = engine->GetCalls();
    ASSERT_EQ(calls.size(), std::size(cases));
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].wire, cases[i].wire);
    EXPECT_FALSE(engine->HasSolveLoop());
}

TEST_F(EngineObjectTest, SecondDistributedFrequencyStartChangesOnlyThePoint)
{
    ASSERT_EQ(StartFrequency(1e9, true, false, "first"), 0);
    const CQuexEngine::SolveLoopRecord before = engine->GetSolveLoop();
    ASSERT_EQ(StartFrequency(2e9, false, true, "second"), 0);
    const CQuexEngine::SolveLoopRecord after = engine->GetSolveLoop();

    EXPECT_EQ(after.threadStarts, 2);
    for (int key = 0; key <= 17; ++key)
    {
        const AString name = OrvaneCOM::ArgumentKey(key);
        const io::CBlock_value* b = before.keys.FindValue(name);
        const io::CBlock_value* a = after.keys.FindValue(name);
        if (key >= 9 && key <= 11)
        {
            EXPECT_EQ(a, nullptr); // the callbacks are not the loop's
            continue;
        }
        ASSERT_TRUE(a && b) << key;
        EXPECT_EQ(a->ToText() != b->ToText(), key >= 5 && key <= 7) << "key " << key;
    }
}

TEST_F(EngineObjectTest, StartsKeepTheFirstCallbacksAndClampThePriority)
{
    // The first start without its callbacks is refused and builds no loop.
    EXPECT_EQ(engine->StartCircuitExport(0, &progress, nullptr, &fileXfer, "Setup1", "info"), 1);
    EXPECT_FALSE(engine->HasSolveLoop());

    EXPECT_EQ(engine->StartCircuitExport(5, &progress, &solution, &fileXfer, "Setup1", "info"), 0);
    EXPECT_EQ(engine->GetSolveLoop().priority, 0);
    EXPECT_EQ(engine->GetProgressCallback(), static_cast<IQuexProgressCBInterface*>(&progress));

    Progress other;
    Solution otherSolution;
    FileXfer otherFileXfer;
    io::CBlock machines("MachineNames");
    EXPECT_EQ(engine->StartSolve(-2, false, &other, &otherSolution, &otherFileXfer, "Setup1", "", "info", "v",
                                 "", false, false, false, 0, 0, 0, false, false, true, machines),
              0);
    EXPECT_EQ(engine->GetProgressCallback(), static_cast<IQuexProgressCBInterface*>(&progress));
    EXPECT_EQ(engine->GetSolveLoop().startWire, 1); // a new start replaces the loop
    EXPECT_EQ(engine->GetSolveLoop().priority, -2);
    EXPECT_EQ(engine->SetPriority(3), 0);
    EXPECT_EQ(engine->GetSolveLoop().priority, 0);

    // Abort shows its minor message on the first request only.
    EXPECT_EQ(engine->Abort(0), 0);
    EXPECT_EQ(engine->Abort(0), 0);
    ASSERT_EQ(progress.minor.size(), 1u);
    EXPECT_EQ(progress.minor[0], AString("Processing abort."));
    EXPECT_EQ(engine->GetSolveLoop().abortRequests, 2);
    engine.reset(); // releases the callbacks while they still live
}

TEST_F(EngineObjectTest, CallbacksTravelUnderConsecutiveKeysInOrder)
{
    int starts = 0;
    for (int i = 0; i < QuexWire::kIQuexEngine.methodCount; ++i)
    {
        const QuexWire::WireMethod& m = QuexWire::kIQuexEngine.methods[i];
        std::vector<const QuexWire::WireArg*> faces;
        for (int k = 0; k < m.argCount; ++k)
            if (m.args[k].kind == QuexWire::ArgKind::kInterface)
                faces.push_back(&m.args[k]);
        if (faces.empty())
            continue;
        ++starts;
        ASSERT_EQ(faces.size(), 3u) << m.name;
        EXPECT_EQ(faces[1]->key, faces[0]->key + 1) << m.name;
        EXPECT_EQ(faces[2]->key, faces[0]->key + 2) << m.name;
        EXPECT_STREQ(faces[0]->name, "progressCB");
        EXPECT_STREQ(faces[1]->name, "solutionCB");
        EXPECT_STREQ(faces[2]->name, "fileXferCB");
        const QuexWire::WireArg* priority = m.FindKey(0);
        ASSERT_NE(priority, nullptr);
        EXPECT_EQ(priority->kind, QuexWire::ArgKind::kLong) << m.name;
    }
    EXPECT_EQ(starts, 5);
}

TEST_F(EngineObjectTest, DomainStatusMergesFlagsAndResultsRefuseDuplicates)
{
    ASSERT_EQ(engine->StartDomainSolve(0, "domains", "info", "", "t", &progress, &solution, &fileXfer, "S",
                                       "v", "", 0),
              0);
    EXPECT_EQ(engine->SetDomainStatus(3, 1), 0);
    EXPECT_EQ(engine->SetDomainStatus(3, 4), 0);
    EXPECT_EQ(engine->GetSolveLoop().domainStatus.at(3), 5);
    EXPECT_EQ(engine->PutResultData(1e9, "a", false), 0);
    diag::AssertionCapture capture;
    EXPECT_EQ(engine->PutResultData(1e9, "b", false), 1);
    EXPECT_TRUE(capture.Contains("Failed to insert new result data into results buffer"));
    EXPECT_EQ(engine->GetSolveLoop().results.at(1e9), AString("a"));
    engine.reset();
}
