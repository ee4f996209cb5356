#include "basekit/diag/Assert.h"

#include <gtest/gtest.h>

TEST(Assert, CaptureSeesConditionFileAndLineAndContinues)
{
    diag::AssertionCapture capture;
    int after = 0;
    BK_ASSERT(1 + 1 == 3);
    after = 1;
    ASSERT_EQ(capture.Failures().size(), 1u);
    EXPECT_EQ(capture.Failures()[0].condition, "1 + 1 == 3");
    EXPECT_NE(capture.Failures()[0].file.find("AssertTest.cpp"), std::string::npos);
    EXPECT_GT(capture.Failures()[0].line, 0);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(capture.Contains("1 + 1 == 3"));
}

TEST(Assert, NestedCapturesPassFailuresOutward)
{
    diag::AssertionCapture outer;
    {
        diag::AssertionCapture inner;
        BK_ASSERT_MSG(false, "norm > 0.0");
        EXPECT_TRUE(inner.Contains("norm > 0.0"));
    }
    EXPECT_TRUE(outer.Contains("norm > 0.0"));
}

TEST(Assert, HandlerReportsEachSiteOnce)
{
    int calls = 0;
    auto previous = diag::SetAssertionHandler([&](const diag::AssertionFailure&) { ++calls; });
    for (int i = 0; i < 3; ++i)
        BK_ASSERT(i < 0);
    diag::SetAssertionHandler(previous);
    EXPECT_EQ(calls, 1);
}
