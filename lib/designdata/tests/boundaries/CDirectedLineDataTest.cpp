#include "QuexBoundaryTestSupport.h"
#include "designdata/design/DesignDataMessages.h"

#include "designdata/boundaries/CDirectedLineData.h"

#include <gtest/gtest.h>

using namespace qxtest;
using bndtest::At;
using bndtest::Shapes;

namespace
{
class LineData : public CDirectedLineData
{
public:
    LineData() : CDirectedLineData("CurrentLine", "Start", "End") {}
    int GetBoundaryType() const override { return boundarykind::kLumpedRLC; }
    bool IsExcitation() const override { return false; }
    std::unique_ptr<CBoundData> Clone() const override { return std::make_unique<LineData>(*this); }
    void CopyFrom(const CBoundData& other) override
    {
        CopyLineFrom(static_cast<const CDirectedLineData&>(other));
    }
    bool IsEqual(const CBoundData& other) const override
    {
        const auto* o = dynamic_cast<const CDirectedLineData*>(&other);
        return o && IsLineEqual(*o);
    }
    void SetDefaults() override {}
};

CGeometryPosition OnEdge(id::ID edge, double t)
{
    CGeometryPosition p;
    p.SetEntityPosition(edge, CGeometryPosition::kOnEdge, t);
    return p;
}

struct LineFixture : ::testing::Test, QuexFixtureBase
{
    LineFixture()
    {
        bndtest::AddStandardShapes(model);
        boundary = mgr.AddData(std::make_unique<LineData>(), "RLC1", {Shapes::kGapFace});
        data = static_cast<LineData*>(boundary->GetBoundData());
    }
    CBoundary* boundary = nullptr;
    LineData* data = nullptr;
};
} // namespace

TEST_F(LineFixture, ValidationTable)
{
    struct Case
    {
        const char* what;
        CGeometryPosition start, end;
        std::vector<MessageKey> expected;
    };
    const CGeometryPosition origin;
    CGeometryPosition gone;
    gone.SetEntityPosition(999, CGeometryPosition::kOnVertex);
    const Case cases[] = {
        {"across the gap", At(2, 0, 1), At(2, 0, 2), {}},
        // Edge 13011 of the gap face runs along x = 0 (z 1..2), 13014 along its bottom (z = 1).
        {"on the gap's edges", OnEdge(13011, 0.5), OnEdge(13014, 1.0), {}},
        {"off its faces", At(2, 0, 1), At(2, 0, 3), {Key(ddmsg::kDirectedLineOffFaces)}},
        {"zero length", At(2, 0, 1), At(2, 0, 1), {Key(ddmsg::kDirectedLineInvalid)}},
        // A position that cannot be evaluated is no line, not a zero-length one that passes.
        {"entity gone", gone, origin, {Key(ddmsg::kDirectedLineInvalid)}},
    };
    for (const Case& c : cases)
    {
        data->SetLinePositions(c.start, c.end);
        rec.Clear();
        EXPECT_EQ(data->ValidateForModel(nullptr, true), c.expected.empty()) << c.what;
        EXPECT_EQ(rec.Ids(), c.expected) << c.what;
    }
}

TEST_F(LineFixture, ReverseSwapsThePositions)
{
    const CGeometryPosition a = OnEdge(13011, 0.25);
    const CGeometryPosition b = At(2, 0, 2);
    data->SetLinePositions(a, b);
    data->ReverseLine();
    EXPECT_EQ(data->GetStart(), b);
    EXPECT_EQ(data->GetEnd(), a);
    CPos3D start;
    CPos3D end;
    ASSERT_TRUE(data->GetEndPoints(start, end, nullptr));
    EXPECT_EQ(start, CPos3D(2, 0, 2));
    EXPECT_EQ(end, CPos3D(0, 0, 1.25));
}

TEST_F(LineFixture, PositionsOfAVanishedEntityAreReportedThenReset)
{
    data->SetLinePositions(OnEdge(13011, 0.5), At(2, 0, 2));
    EXPECT_FALSE(data->CheckGeometryPositions(true));
    model.RemoveBody(Shapes::kGap);

    EXPECT_TRUE(data->CheckGeometryPositions(true)); // reported, unchanged
    EXPECT_EQ(data->GetStart(), OnEdge(13011, 0.5));
    EXPECT_TRUE(rec.Empty());

    EXPECT_TRUE(data->CheckGeometryPositions(false)); // reset to the origin, with a warning
    EXPECT_EQ(data->GetStart(), CGeometryPosition());
    EXPECT_EQ(data->GetEnd(), CGeometryPosition());
    EXPECT_TRUE(rec.HasMessage(kWarningMessage, ddmsg::kDirectedLineReset));
    EXPECT_FALSE(data->CheckGeometryPositions(true));
}

TEST_F(LineFixture, BlockRoundTripAndScriptForm)
{
    data->SetLinePositions(OnEdge(13011, 0.5), At(2, 0, 2));
    io::CBlock block("BoundData");
    EXPECT_EQ(data->DoDataExchange(block, false), io::kNoError);
    ASSERT_NE(block.FindBlock("CurrentLine"), nullptr);
    ASSERT_NE(block.FindBlock("CurrentLine")->FindBlock("Start"), nullptr);

    LineData back;
    EXPECT_EQ(back.DoDataExchange(block, true), io::kNoError);
    EXPECT_TRUE(back.IsEqual(*data));

    // Three coordinates per end, as a script writes them.
    io::CBlock script("BoundData");
    io::CBlock& line = script.AddBlock("CurrentLine");
    io::CBlock_func& s = line.AddFunc("Start");
    s.AddValue(1.0);
    s.AddValue(0.0);
    s.AddValue(1.0);
    io::CBlock_func& e = line.AddFunc("End");
    e.AddValue(1.0);
    e.AddValue(0.0);
    e.AddValue(2.0);
    EXPECT_EQ(back.DoDataExchange(script, true), io::kMissing); // no "ParentBndID"
    EXPECT_EQ(back.GetEnd(), At(1, 0, 2));

    // A malformed end keeps the line and ends the exchange with -1 and a warning.
    io::CBlock bad("BoundData");
    bad.AddBlock("CurrentLine").AddFunc("Start").AddValue(1.0);
    EXPECT_EQ(data->DoDataExchange(bad, true), io::kBadValue);
    EXPECT_TRUE(rec.HasMessage(kWarningMessage, ddmsg::kDirectedLineWarning));
    EXPECT_EQ(data->GetStart(), OnEdge(13011, 0.5));
}
