#include "designdata/setups/ExpressionCache.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/msg/RecordingMessageManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A script interface that hands out counted contexts and rejects items titled "bad".
class FakeScriptHelper : public IExpressionCacheScriptHelper
{
public:
    unsigned GetReportTypeFromName(const AString& name) override { return name == "Modal" ? 7u : 0u; }
    bool GetReportName(unsigned type, AString& name) override
    {
        name = type == 7 ? "Modal" : "Other";
        return true;
    }
    id::ID NewTraceID() override { return m_NextTrace++; }
    void ExportContext(ScriptArgInfo& out, unsigned, int, id::ID, ExpressionContextHandle context) override
    {
        out.GetData().Add("Ctx", static_cast<long long>(context));
    }
    void ImportContext(ExpressionContextHandle& out, unsigned, int, id::ID, const ScriptArgInfo& arg) override
    {
        long long v = 0;
        arg.GetData().Query("Ctx", v);
        out = v;
        ++m_Live;
    }
    void ReleaseContext(ExpressionContextHandle) override { --m_Live; }
    ExpressionContextHandle CloneContext(ExpressionContextHandle context) override
    {
        ++m_Live;
        return context;
    }
    bool AreContextsEqual(ExpressionContextHandle a, ExpressionContextHandle b) override { return a == b; }
    void ExchangeContext(io::CBlock&, bool, ExpressionContextHandle&) override {}
    bool IsItemValid(const ExpressionCacheItem& item, int) override { return item.Title != "bad"; }

    id::ID m_NextTrace = 100;
    int m_Live = 0;
};

ExpressionCacheItem MakeItem(const AString& title, bool convergence, double delta)
{
    ExpressionCacheItem item;
    item.Title = title;
    item.Expression = "mag(S(1,1))";
    item.IsConvergence = convergence;
    item.MaxConvergenceDelta = delta;
    item.UseRelativeConvergence = 1;
    return item;
}

struct ConvergenceCase
{
    AComplex<double> previous, current;
    int relative;
    double maxDelta;
    double expectedDelta; // NaN for undefined
    bool converged;
};

TEST(ExpressionCacheTest, ConvergenceTable)
{
    const double nan = std::nan("");
    const ConvergenceCase cases[] = {
        {{2, 0}, {2.01, 0}, 1, 1, 0.5, true},    {{2, 0}, {2.01, 0}, 1, 0.4, 0.5, false},
        {{0, 0}, {1e-9, 0}, 1, 1e9, nan, false}, {{0, 0}, {0, 0}, 1, 0, 0, true},
        {{1, 1}, {1, 2}, 0, 0.5, 1, false}, // absolute: |i|
        {{3, 4}, {0, 0}, 1, 200, 100, true},
    };
    for (const ConvergenceCase& c : cases)
    {
        ExpressionCacheItem item;
        item.UseRelativeConvergence = c.relative;
        item.MaxConvergenceDelta = c.maxDelta;
        item.MaxConvergeValue = Value(-1.0, Units::kNoUnits);
        const double delta = item.ConvergenceDelta(c.previous, c.current);
        if (std::isnan(c.expectedDelta))
        {
            EXPECT_TRUE(std::isnan(delta));
        }
        else
        {
            EXPECT_NEAR(delta, c.expectedDelta, 1e-9);
        }
        EXPECT_EQ(item.IsConverged(c.previous, c.current), c.converged);
    }
}

TEST(ExpressionCacheTest, EmptyCacheWritesOnlyUseCacheFor)
{
    ExpressionCache cache;
    io::CBlock block("Setup");
    EXPECT_GE(cache.Exchange(block, false, false, nullptr), 0);
    EXPECT_EQ(block.Size(), 0u);
    cache.UseCacheFor = {"Pass"};
    EXPECT_GE(cache.Exchange(block, false, false, nullptr), 0);
    ASSERT_EQ(block.Size(), 1u);
    EXPECT_TRUE(block.FindFunc("UseCacheFor"));
}

TEST(ExpressionCacheTest, RoundTripKeepsItemsAndDefaultsFillNonConvergenceItems)
{
    ExpressionCache cache;
    cache.AddItem(MakeItem("conv", true, 2.5));
    ExpressionCacheItem plain = MakeItem("plain", false, 0);
    plain.TraceID = 4;
    cache.AddItem(plain);
    cache.GetItems()[0].TraceID = 3;
    cache.UseCacheFor = {"a", "b"};
    io::CBlock block("Setup");
    EXPECT_GE(cache.Exchange(block, false, false, nullptr), 0);
    const io::CBlock* items = block.FindBlock("ExpressionCache");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->Size(), 2u);
    EXPECT_FALSE(items->GetItem(1).AsBlock()->FindValue("IsConvergence"));

    // Owner-level defaults for items read without their convergence keys.
    block.Add("UseRelativeConvergence", 1);
    block.Add("MaxConvergenceDelta", 0.75);
    io::CBlock text;
    ASSERT_TRUE(io::CBlock::FromText(block.ToText(), text));
    // An older item without its absolute limit gets it from the delta.
    ASSERT_TRUE(text.FindBlock("ExpressionCache")->GetItem(0).AsBlock()->Remove("MaxConvergeValue"));
    ExpressionCache back;
    EXPECT_EQ(back.Exchange(text, true, false, nullptr), io::kNoError);
    EXPECT_TRUE(back == cache);
    EXPECT_FALSE(back.ItemsDiffer(cache));
    EXPECT_EQ(back.GetItems()[1].MaxConvergenceDelta, 0.75);
    EXPECT_EQ(back.GetItems()[1].UseRelativeConvergence, 1);
    EXPECT_EQ(back.GetItems()[0].MaxConvergeValue.GetValue(), 2.5); // filled from the delta
    ASSERT_TRUE(back.GetConvergenceItem());
    EXPECT_EQ(back.GetConvergenceItem()->Title, "conv");
    EXPECT_EQ(back.FindItem("PLAIN"), &back.GetItems()[1]);
}

TEST(ExpressionCacheTest, ReadingDropsInvalidTitlesAndKeepsTheLastOfTheSameTitle)
{
    io::CBlock block;
    ASSERT_TRUE(
        io::CBlock::FromText("$begin 'Setup'\n$begin 'ExpressionCache'\n"
                             "$begin 'CacheItem'\nTitle='x'\nExpression='1'\n$end 'CacheItem'\n"
                             "$begin 'CacheItem'\nTitle='bad title!'\nExpression='2'\n$end 'CacheItem'\n"
                             "$begin 'CacheItem'\nTitle='X'\nExpression='3'\n$end 'CacheItem'\n"
                             "$end 'ExpressionCache'\n$end 'Setup'\n",
                             block));
    FakeScriptHelper helper;
    {
        ExpressionCache cache;
        EXPECT_GE(cache.Exchange(block, true, false, &helper), 0);
        ASSERT_EQ(cache.GetItems().size(), 1u);
        EXPECT_EQ(cache.GetItems()[0].Expression, "3");
        EXPECT_EQ(cache.GetItems()[0].TraceID, 101); // second trace handed out
    }
}

TEST(ExpressionCacheTest, ItemEqualityIgnoresMaxConvergeValue)
{
    ExpressionCacheItem a = MakeItem("t", true, 1);
    ExpressionCacheItem b = a;
    b.MaxConvergeValue = Value(42.0, Units::kNoUnits);
    EXPECT_TRUE(a == b);
    b.MaxConvergenceDelta = 2;
    EXPECT_FALSE(a == b);
    ExpressionCacheItem c = a;
    c.TraceID = 5; // a trace on the other side must match
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(c == a);
}

TEST(ExpressionCacheTest, ValidationPostsEveryFinding)
{
    RecordingMessageManager rec;
    MessageManagerScope scope(rec);
    FakeScriptHelper helper;
    ExpressionCache cache;
    cache.AddItem(MakeItem("good", true, 0)); // valid expression, zero delta
    cache.AddItem(MakeItem("bad", false, 0));
    EXPECT_TRUE(cache.Validate("Setup1", nullptr));
    EXPECT_FALSE(cache.Validate("Setup1", &helper));
    EXPECT_EQ(rec.Ids(), (std::vector<MessageKey>{KeyOf(ddmsg::kConvergenceDeltaNotPositive),
                                                  KeyOf(ddmsg::kOutputVariableInvalid)}));
    EXPECT_EQ(rec.Records()[0].args, (std::vector<AString>{"Setup1", "good"}));
}

TEST(ExpressionCacheTest, ScriptFormAndContextOwnership)
{
    FakeScriptHelper helper;
    {
        ExpressionCacheItem item(&helper);
        item.Title = "t";
        item.ReportType = 7;
        item.Context = 55;
        ++helper.m_Live;
        io::CBlock block("CacheItem");
        EXPECT_EQ(item.Exchange(block, false, true), io::kNoError);
        AString report;
        EXPECT_TRUE(block.Query("ReportType", report));
        EXPECT_EQ(report, "Modal");
        ASSERT_TRUE(block.FindBlock("ExpressionContext"));

        ExpressionCacheItem back(&helper);
        EXPECT_GE(back.Exchange(block, true, true), 0);
        EXPECT_EQ(back.ReportType, 7u);
        EXPECT_EQ(back.Context, 55);
        ExpressionCacheItem copy = back;
        copy = item;
    }
    EXPECT_EQ(helper.m_Live, 0);

    diag::AssertionCapture asserts;
    ExpressionCacheItem orphan;
    io::CBlock block;
    EXPECT_GE(orphan.Exchange(block, false, true), 0);
    EXPECT_TRUE(asserts.Contains("mScriptHelper"));
}

} // namespace
