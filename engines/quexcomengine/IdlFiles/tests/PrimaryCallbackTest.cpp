// The primary engine's callback object: directory answers, the service requests it queues for
// the auxiliary thread, and the answers of an object without a solve loop.
#include "IdlFiles/CQuexPrimaryEngineCBInterface.h"
#include "IdlFiles/QuexComInterfaces.h"

#include "OrvaneCOM/OrvaneCOMObject.h"

#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{

using namespace std::chrono_literals;

class PrimaryCallbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loop.mTransientSolutionDataDirs[-1] = "/runs/primary/td";
        loop.mTransientSolutionDataDirs[-3] = "/runs/primary/fd";
        loop.mRadFieldMeshDir = "/runs/primary/mesh";
        object.mSolveLoop = &loop;
    }
    CQuexAuxiliaryService Take()
    {
        CQuexAuxiliaryService r;
        EXPECT_TRUE(loop.mAuxiliaryQueue.WaitTake(r, 2s));
        return r;
    }

    CQuexPrimarySolveLoopData loop;
    CQuexPrimaryEngineCBInterface object;
};

} // namespace

TEST_F(PrimaryCallbackTest, DirectorySelectors)
{
    AString dir = "unchanged";
    EXPECT_EQ(object.GetTransientDataDir(-1, dir), 0);
    EXPECT_EQ(dir, AString("/runs/primary/td"));
    dir = "unchanged";
    diag::AssertionCapture capture;
    EXPECT_EQ(object.GetTransientDataDir(-2, dir), 1); // radiated fields not saved
    EXPECT_EQ(dir, AString("unchanged"));
    EXPECT_TRUE(capture.Contains("iter != mSolveLoop->mTransientSolutionDataDirs.end()"));
    EXPECT_EQ(object.GetRadFieldMeshDir(dir), 0);
    EXPECT_EQ(dir, AString("/runs/primary/mesh"));
}

TEST_F(PrimaryCallbackTest, ReportKindsQueueTheirServices)
{
    struct Case
    {
        int reportKind;
        int result;
        int queuedKind; // 0: nothing queued
    };
    const Case cases[] = {{1, 0, 3}, {0, 0, 4}, {2, 1, 0}, {-1, 1, 0}, {7, 1, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(object.NotifyUpdateTransientReports(2.5e-9, c.reportKind, 12), c.result) << c.reportKind;
        if (c.queuedKind == 0)
        {
            EXPECT_EQ(loop.mAuxiliaryQueue.Size(), 0u) << c.reportKind;
            continue;
        }
        const CQuexAuxiliaryService r = Take();
        EXPECT_EQ(r.mType, c.queuedKind);
        EXPECT_EQ(r.mTime, 2.5e-9);
        EXPECT_EQ(r.mSourceID, 12);
    }
}

TEST_F(PrimaryCallbackTest, FileAnnouncementsQueueTheirKeys)
{
    EXPECT_EQ(object.NotifyTransientFieldFile(1e-9, "fields/t1.fld"), 0);
    EXPECT_EQ(object.NotifyTransientNonFieldFile(false, 4, 1, "id4.m1.fd"), 0);
    EXPECT_EQ(object.NotifyTransientNonFieldFile(false, 4, 2, "id4.m2.fd"), 0);
    EXPECT_EQ(object.NotifyUpdateTransientRadFieldReports(3, 9), 0);

    // A consumer on another thread takes them in order.
    std::vector<CQuexAuxiliaryService> taken;
    std::thread consumer(
        [&]
        {
            CQuexAuxiliaryService r;
            while (taken.size() < 4 && loop.mAuxiliaryQueue.WaitTake(r, 2s))
                taken.push_back(r);
        });
    consumer.join();
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[0].mType, 2);
    EXPECT_EQ(taken[0].mRemoteRelativeFile, AString("fields/t1.fld"));
    EXPECT_EQ(taken[0].mTime, 1e-9);
    EXPECT_EQ(taken[1].mType, 6);
    EXPECT_FALSE(taken[1].mTimeDomain);
    EXPECT_EQ(taken[1].mSourceID, 4);
    EXPECT_EQ(taken[1].mIndex, 1);
    EXPECT_EQ(taken[2].mIndex, 2); // same first number, another key
    EXPECT_EQ(taken[3].mType, 9);
    EXPECT_EQ(taken[3].mIndex, 3);
    EXPECT_EQ(taken[3].mSurfaceIndex, 9);
}

TEST_F(PrimaryCallbackTest, AnnouncedFilesMustBeNormalisedRelativePaths)
{
    const std::pair<const char*, bool> cases[] = {
        {"fields/t1.fld", true}, {"id4.m1.fd", true},  {"", false},     {"/etc/passwd", false},
        {"../escape", false},    {"a/../../b", false}, {"a//b", false}, {"./a", false},
        {"a/", false},           {"a\\b", false},      {"a\nb", false},
    };
    for (auto [file, ok] : cases)
    {
        EXPECT_EQ(CQuexPrimaryEngineCBInterface::IsNormalisedRelativePath(file), ok) << file;
        EXPECT_EQ(object.NotifyTransientFieldFile(1.0, file), ok ? 0 : 1) << file;
        EXPECT_EQ(object.NotifyTransientNonFieldFile(true, 1, 1, file), ok ? 0 : 1) << file;
        EXPECT_EQ(loop.mAuxiliaryQueue.Size(), ok ? 2u : 0u) << file;
        CQuexAuxiliaryService r;
        while (loop.mAuxiliaryQueue.WaitTake(r, 0ms))
        {
        }
    }
}

TEST_F(PrimaryCallbackTest, WithoutASolveLoopEveryWireAnswersOne)
{
    CQuexPrimaryEngineCBInterface bare;
    diag::AssertionCapture capture;
    AString dir = "kept";
    io::CBlock block("Kept");
    block.Add("x", 1);
    const io::CBlock before = block;
    EXPECT_EQ(bare.GetTransientDataDir(-1, dir), 1);
    EXPECT_EQ(bare.NotifyTransientFieldFile(1.0, "f"), 1);
    EXPECT_EQ(bare.NotifyTransientNonFieldFile(true, 1, 2, "f"), 1);
    EXPECT_EQ(bare.NotifyUpdateTransientReports(1.0, 1, 2), 1);
    EXPECT_EQ(bare.GetStringListBlock(block), 1);
    EXPECT_EQ(bare.NotifyUpdateTransientRadFieldReports(1, 2), 1);
    EXPECT_EQ(bare.GetRadFieldMeshDir(dir), 1);
    EXPECT_EQ(dir, AString("kept"));
    EXPECT_TRUE(block.IsEqual(before));
    EXPECT_TRUE(capture.Contains("mSolveLoop != 0"));
}

TEST_F(PrimaryCallbackTest, StringListBlockThroughTheStub)
{
    // Empty list: result 0 and a block whose unnamed string vector is empty.
    io::CBlock list("Old");
    list.Add("stale", 1);
    EXPECT_EQ(object.GetStringListBlock(list), 0);
    const io::CBlock_vec* vec = list.FindVec("");
    ASSERT_NE(vec, nullptr);
    EXPECT_EQ(vec->Size(), 0u);
    EXPECT_EQ(list.Size(), 1u);

    // Through the dispatch: the reply carries the packed block under "0", wire 8 only -3.
    loop.mTransientRadFieldDirs = {"/r/f1", "/r/f2"};
    AString reply;
    ASSERT_EQ(object.Invoke(5, reply, io::CBlock("OrvaneCOM").Pack()), 0);
    io::CBlock back;
    ASSERT_TRUE(OrvaneCOM::UnpackPacket(reply, back));
    AString text;
    ASSERT_TRUE(back.Query("0", text));
    io::CBlock inner;
    ASSERT_TRUE(OrvaneCOM::UnpackPacket(text, inner));
    std::vector<AString> dirs;
    ASSERT_NE(inner.FindVec(""), nullptr);
    inner.FindVec("")->QueryAll(dirs);
    EXPECT_EQ(dirs, (std::vector<AString>{"/r/f1", "/r/f2"}));

    // Wire 1 answers its directory under "1".
    io::CBlock call("OrvaneCOM");
    call.Add("0", -3);
    ASSERT_EQ(object.Invoke(1, reply, call.Pack()), 0);
    ASSERT_TRUE(OrvaneCOM::UnpackPacket(reply, back));
    EXPECT_TRUE(back.Query("1", text));
    EXPECT_EQ(text, AString("/runs/primary/fd"));
}

TEST_F(PrimaryCallbackTest, CreatedObjectIsServedUnderInterfaceTwo)
{
    QuexCom::RegisterQuexComInterfaces();
    OrvaneCOMObject<CQuexPrimaryEngineCBInterface>* served = nullptr;
    ASSERT_EQ(OrvaneCOMObject<CQuexPrimaryEngineCBInterface>::CreateInstance(&served), 0);
    ASSERT_NE(served, nullptr);
    served->mSolveLoop = &loop;
    EXPECT_EQ(served->GetInterfaceID(), 2);
    EXPECT_EQ(served->GetProxyStubFactoryName(), AString("QuexComEngineProxyStubFactory"));
    io::CBlock marshalled("Callback");
    EXPECT_EQ(OrvaneCOM::MarshallInterfaceToBlock(served, marshalled), 0);
    EXPECT_FALSE(marshalled.Empty());
    EXPECT_EQ(OrvaneCOM::ReleaseStubInstance(served), OrvaneCOM::ZUL_CLOSE); // the last reference: deleted
}
