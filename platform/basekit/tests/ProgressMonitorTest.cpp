// Progress monitors: sub-range mapping, nesting, texts and cancel.

#include "basekit/msg/ProgressMonitor.h"
#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

namespace
{

TEST(Progress, MapToRange)
{
    struct Case
    {
        int percent, lo, hi, expected;
    };
    const Case cases[] = {
        {0, 20, 60, 20},  {50, 20, 60, 40},  {100, 20, 60, 60}, {33, 0, 10, 3}, // integer division
        {-5, 20, 60, 20}, {150, 20, 60, 60},                                    // clamped
        {70, 40, 40, 40},                                                       // empty range
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapProgressToRange(c.percent, c.lo, c.hi), c.expected)
            << c.percent << " in " << c.lo << ".." << c.hi;
}

TEST(Progress, SubRangeMapsAndCompletesOnExit)
{
    RecordingProgressMonitor parent;
    {
        ProgressSubRange sub(&parent, 20, 60);
        sub.SetProgress(0);
        sub.SetProgress(50);
    }
    EXPECT_EQ(parent.Progress(), (std::vector<int>{20, 40, 60})); // the end reports hi

    parent.Clear();
    {
        ProgressSubRange sub(&parent, 20, 60);
        sub.SetProgress(100);
    }
    EXPECT_EQ(parent.Progress(), (std::vector<int>{60})); // already complete: nothing more
}

TEST(Progress, SubRangesNestAndSplitByFractions)
{
    RecordingProgressMonitor parent;
    {
        ProgressSubRange half(&parent, 50, 100);
        {
            ProgressSubRange quarter(&half, 0, 50); // 50..75 of the parent
            quarter.SetProgress(0);
            quarter.SetProgress(100);
        }
        {
            ProgressSubRange rest(&half, 50, 100); // 75..100 of the parent
            rest.SetProgress(40);
        }
    }
    EXPECT_EQ(parent.Progress(), (std::vector<int>{50, 75, 85, 100})); // rest ended at 100: no second 100
    EXPECT_EQ(parent.LastProgress(), 100);
}

TEST(Progress, TextsAndCancelReachTheParent)
{
    RecordingProgressMonitor parent;
    parent.CancelAfter(2);
    bool cancelled = false;
    {
        ProgressSubRange sub(&parent, 0, 50);
        ProgressSubRange inner(&sub, 0, 100);
        inner.SetMajorMessage("Loading fields");
        inner.SetMinorMessage("Reading mesh");
        EXPECT_FALSE(inner.CheckForAbort());
        cancelled = inner.IsCancelled();
        inner.SetProgress(10);
    }
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(parent.TaskTexts(), (std::vector<AString>{"Loading fields"}));
    EXPECT_EQ(parent.StepTexts(), (std::vector<AString>{"Reading mesh"}));
    EXPECT_EQ(parent.NumCancelQueries(), 2);
    EXPECT_EQ(parent.Progress(), (std::vector<int>{5})); // a cancelled range does not jump to its end

    parent.SetCancelled(true);
    EXPECT_TRUE(parent.IsCancelled());
}

TEST(Progress, NullParentAndBadRange)
{
    ProgressSubRange orphan(nullptr, 0, 100);
    orphan.SetProgress(50);
    orphan.SetStepText("nothing happens");
    EXPECT_FALSE(orphan.IsCancelled());

    diag::AssertionCapture capture;
    RecordingProgressMonitor parent;
    {
        ProgressSubRange reversed(&parent, 80, 30);
        EXPECT_EQ(reversed.GetHigh(), 80);
        reversed.SetProgress(50);
    }
    EXPECT_TRUE(capture.Contains("progress sub-range lo <= hi"));
    EXPECT_EQ(parent.Progress(), (std::vector<int>{80, 80}));

    NullProgressMonitor null;
    null.SetProgress(10);
    EXPECT_FALSE(null.CheckForAbort());
}

} // namespace
