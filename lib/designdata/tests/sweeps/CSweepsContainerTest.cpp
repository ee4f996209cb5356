#include "designdata/sweeps/CSweepsContainer.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/setups/CQuexGlobalSetupData.h"
#include "designdata/sweeps/CFrequencySweep.h"

#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Counts destructions so the tests can see who deletes a sweep.
class CountedSweep : public CFrequencySweep
{
public:
    explicit CountedSweep(const AString& name, int* deleted) : m_pDeleted(deleted) { SetName(name); }
    ~CountedSweep() override { ++*m_pDeleted; }

private:
    int* m_pDeleted;
};

std::vector<AString> Names(const CSweepsContainer& c)
{
    std::vector<AString> names;
    c.GetAllNames(names);
    return names;
}

TEST(CSweepsContainerTest, IDsAreUniqueAlsoAfterReadingIDs)
{
    int deleted = 0;
    CSweepsContainer c;
    CSolutionSweep* a = c.AddSweep(new CountedSweep("A", &deleted), nullptr);
    EXPECT_EQ(a->GetID(), id::initialID);
    auto* read = new CountedSweep("B", &deleted);
    read->SetID(7); // as read from a block
    c.AddSweep(read, nullptr);
    EXPECT_EQ(read->GetID(), 7);
    CSolutionSweep* later = c.AddSweep(new CountedSweep("C", &deleted), nullptr);
    EXPECT_EQ(later->GetID(), 8);
    EXPECT_EQ(c.GetSweep(7), read);
    EXPECT_EQ(c.GetSweep(99), nullptr);
    EXPECT_EQ(c.AddSweep(nullptr, nullptr), nullptr);
    EXPECT_EQ(c.GetNumSweeps(), 3);
}

TEST(CSweepsContainerTest, NamesIgnoreCaseForLookupButNotForTheDuplicateCheck)
{
    RecordingMessageManager rec;
    MessageManagerScope scope(rec);
    int deleted = 0;
    CSweepsContainer c;
    CSolutionSweep* s1 = c.AddSweep(new CountedSweep("Sweep1", &deleted), nullptr);
    c.AddSweep(new CountedSweep("sweep1", &deleted), nullptr);

    EXPECT_EQ(c.GetSweep("SWEEP1"), s1);
    EXPECT_TRUE(c.HasUniqueSweepNames());
    EXPECT_TRUE(rec.Empty());

    EXPECT_FALSE(c.IsSweepNameUnique("Sweep1", nullptr));
    ASSERT_EQ(rec.Ids(), (std::vector<MessageKey>{KeyOf(ddmsg::kSweepNameTaken)}));
    EXPECT_EQ(rec.Records()[0].args, std::vector<AString>{"Sweep1"});
    EXPECT_TRUE(c.IsSweepNameUnique("Sweep2", nullptr));

    CSweepsContainer single;
    CSolutionSweep* only = single.AddSweep(new CountedSweep("A", &deleted), nullptr);
    EXPECT_TRUE(single.IsSweepNameUnique("a", only));

    single.AddSweep(new CountedSweep("A", &deleted), nullptr);
    rec.Clear();
    EXPECT_FALSE(single.HasUniqueSweepNames());
    EXPECT_EQ(rec.Ids(), (std::vector<MessageKey>{KeyOf(ddmsg::kDuplicateSweepName)}));
}

TEST(CSweepsContainerTest, UndoOfRemovalRestoresThePositionAndDeletesNothing)
{
    int deleted = 0;
    {
        CSweepsContainer c;
        c.AddSweep(new CountedSweep("A", &deleted), nullptr);
        CSolutionSweep* b = c.AddSweep(new CountedSweep("B", &deleted), nullptr);
        c.AddSweep(new CountedSweep("C", &deleted), nullptr);

        std::unique_ptr<CSweepsContainer::SweepListDeltaState> delta(c.CreateListDeltaState(true));
        c.RemoveSweep(b, delta.get());
        EXPECT_EQ(Names(c), (std::vector<AString>{"A", "C"}));
        delta->UndoIt();
        EXPECT_EQ(Names(c), (std::vector<AString>{"A", "B", "C"}));
        delta.reset();
        EXPECT_EQ(deleted, 0);

        // A removal that stays in effect: the record owns and deletes the sweep.
        std::unique_ptr<CSweepsContainer::SweepListDeltaState> removal(c.CreateListDeltaState(true));
        c.RemoveSweep(b, removal.get());
        removal.reset();
        EXPECT_EQ(deleted, 1);

        // An undone addition: the record deletes the added sweep.
        std::unique_ptr<CSweepsContainer::SweepListDeltaState> addition(c.CreateListDeltaState(true));
        c.AddSweep(new CountedSweep("D", &deleted), addition.get());
        addition->UndoIt();
        EXPECT_EQ(Names(c), (std::vector<AString>{"A", "C"}));
        addition.reset();
        EXPECT_EQ(deleted, 2);
    }
    EXPECT_EQ(deleted, 4); // the container deletes what it still holds
}

TEST(CQuexGlobalSetupDataTest, CounterRoundTripAndFreshClone)
{
    CQuexGlobalSetupData data;
    data.FetchNextUniqueID();
    data.FetchNextUniqueID();
    EXPECT_EQ(data.GetItemName(), "QuexGlobalData");
    io::CBlock block("QuexGlobalData");
    EXPECT_EQ(data.DoDataExchange(block, false), io::kNoError);

    CQuexGlobalSetupData back;
    EXPECT_EQ(back.DoDataExchange(block, true), io::kNoError);
    EXPECT_EQ(back.GetNextUniqueID(), data.GetNextUniqueID());

    std::unique_ptr<MUndoableObject> clone(data.Clone());
    auto* copy = dynamic_cast<CQuexGlobalSetupData*>(clone.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetNextUniqueID(), id::initialID);
}

} // namespace
