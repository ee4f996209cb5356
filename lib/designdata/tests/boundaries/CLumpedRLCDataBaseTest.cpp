#include "QuexBoundaryTestSupport.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/DesignDataMessages.h"

#include "designdata/boundaries/CLumpedRLCDataBase.h"

#include <gtest/gtest.h>

using namespace qxtest;

namespace
{

class RLCData : public CLumpedRLCDataBase
{
public:
    int GetBoundaryType() const override { return boundarykind::kLumpedRLC; }
    std::unique_ptr<CBoundData> Clone() const override
    {
        auto copy = std::make_unique<RLCData>();
        copy->CopyFrom(*this);
        return copy;
    }
};

class RLCFixture : public ::testing::Test, public QuexFixtureBase
{
protected:
    RLCData* Add()
    {
        // The line lies on the RLC sheet's face x = 0.
        model.AddBody(7, {0, 0, 0}, {0, 1, 1});
        model.AddFace(71, 7, {0, 0, 0}, {0, 1, 1});
        auto* data =
            static_cast<RLCData*>(mgr.AddData(std::make_unique<RLCData>(), "RLC1", {71})->GetBoundData());
        data->SetLine({0, 0, 0}, {0, 1, 0});
        return data;
    }
};

TEST_F(RLCFixture, ValidationTable)
{
    struct Case
    {
        bool r, l, c;
        const char* value; // given to every element
        bool ok;
        std::vector<MessageKey> expected;
    };
    const Case cases[] = {
        {false, false, false, "1", false, {Key(ddmsg::kLumpedRLCNothingUsed)}},
        {true, false, false, "-5ohm", true, {Key(ddmsg::kLumpedRLCNotPositive)}},
        {false, true, false, "1nH*(1+Freq/1e9)", true, {}},
        {false, true, false, "1nH*(1+X)", false, {Key(ddmsg::kLumpedRLCDependsOnVariable)}},
        {false, false, true, "1pF", true, {}},
    };
    for (const Case& c : cases)
    {
        RLCData* data = Add();
        data->SetUseResist(c.r);
        data->SetUseInduct(c.l);
        data->SetUseCap(c.c);
        data->SetResistance(Value(c.value, Units::kDefaultResistance));
        data->SetInductance(Value(c.value, Units::kDefaultInductance));
        data->SetCapacitance(Value(c.value, Units::kDefaultCapacitance));
        rec.Clear();
        EXPECT_EQ(data->ValidateForModel(nullptr, true), c.ok) << c.value;
        EXPECT_EQ(rec.Ids(), c.expected) << c.value;
    }
}

TEST_F(RLCFixture, ZeroLengthLineFailsAlongsideOwnChecks)
{
    RLCData* data = Add();
    data->SetLine({0, 0, 0}, {0, 0, 0});
    EXPECT_FALSE(data->ValidateForModel(nullptr, true));
    EXPECT_EQ(rec.Ids(),
              (std::vector<MessageKey>{Key(ddmsg::kDirectedLineInvalid), Key(ddmsg::kLumpedRLCNothingUsed)}));
}

TEST_F(RLCFixture, OnlySwitchedOnValuesAreWrittenReadAndCompared)
{
    RLCData* data = Add();
    data->SetUseCap(true);
    data->SetCapacitance(Value("2pF", Units::kDefaultCapacitance));
    io::CBlock block("BoundData");
    data->DoDataExchange(block, false);
    std::vector<AString> keys;
    for (const io::CBlock_item& item : block)
        keys.push_back(item.GetName());
    EXPECT_EQ(keys, (std::vector<AString>{"ParentBndID", "CurrentLine", "UseResist", "UseInduct", "UseCap",
                                          "Capacitance"}));

    RLCData back;
    EXPECT_EQ(back.DoDataExchange(block, true), io::kNoError);
    EXPECT_TRUE(back.IsEqual(*data));
    CPos3D start;
    CPos3D end;
    ASSERT_TRUE(back.GetEndPoints(start, end, nullptr));
    EXPECT_EQ(end, CPos3D(0, 1, 0));

    // An inductance that is switched off does not count.
    back.SetInductance(Value("7nH", Units::kDefaultInductance));
    EXPECT_TRUE(back.IsEqual(*data));
    back.SetUseInduct(true);
    EXPECT_FALSE(back.IsEqual(*data));

    // A malformed line ends the exchange with -1 and a warning.
    io::CBlock bad("BoundData");
    bad.AddBlock("CurrentLine").AddFunc("Start").AddValue(1.0);
    EXPECT_EQ(data->DoDataExchange(bad, true), io::kBadValue);
    EXPECT_TRUE(rec.HasMessage(kWarningMessage, ddmsg::kDirectedLineWarning));
}

} // namespace
