#include "basekit/value/DatasetManager.h"
#include "basekit/io/CBlock.h"
#include "basekit/value/Value.h"
#include "basekit/value/VariableNameSpace.h"

#include <gtest/gtest.h>

namespace
{

double Read(const DatasetManager& m, int32_t id, IDatasetServer::ReadMode mode, double x)
{
    double y = -1.0;
    EXPECT_TRUE(m.EvaluateDataset(id, mode, x, y));
    return y;
}

TEST(DatasetManager, PiecewiseLinearWithClampedEnds)
{
    DatasetManager m("dm");
    int32_t id = m.AddDataset("ds", {{3, 30}, {1, 10}, {2, 40}}); // sorted by x when added
    ASSERT_GE(id, 0);
    struct Case
    {
        IDatasetServer::ReadMode mode;
        double x;
        double y;
    };
    const Case cases[] = {
        {IDatasetServer::kPwl, 0.0, 10.0},  {IDatasetServer::kPwl, 1.0, 10.0},
        {IDatasetServer::kPwl, 1.5, 25.0},  {IDatasetServer::kPwl, 2.5, 35.0},
        {IDatasetServer::kPwl, 9.0, 30.0},  {IDatasetServer::kPwly, 1.5, 25.0},
        {IDatasetServer::kPwlx, 25.0, 1.5}, {IDatasetServer::kPwlx, 35.0, 1.0 + 25.0 / 30.0},
        {IDatasetServer::kPwlx, 0.0, 1.0},  {IDatasetServer::kPwlx, 99.0, 3.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Read(m, id, c.mode, c.x), c.y) << static_cast<int>(c.mode) << " at " << c.x;

    int32_t single = m.AddDataset("one", {{5, 7}});
    EXPECT_DOUBLE_EQ(Read(m, single, IDatasetServer::kPwl, -100), 7.0);
    int32_t empty = m.AddDataset("empty", {});
    double y = 0;
    EXPECT_FALSE(m.EvaluateDataset(empty, IDatasetServer::kPwl, 1, y));
    EXPECT_FALSE(m.EvaluateDataset(999, IDatasetServer::kPwl, 1, y));
}

TEST(DatasetManager, NamesIDsAndUseFromValues)
{
    DatasetManager m("dm");
    int32_t a = m.AddDataset("Loss", {{0, 1}, {1e9, 2}});
    EXPECT_EQ(m.AddDataset("LOSS", {}), -1) << "names ignore case";
    EXPECT_EQ(m.AddDataset("", {}), -1);
    EXPECT_EQ(m.FindDataset("loss"), a);
    EXPECT_EQ(m.GetDatasetName(a), "Loss");
    EXPECT_TRUE(m.RenameDataset(a, "loss2"));
    EXPECT_EQ(m.FindDataset("Loss"), -1);

    auto value = std::make_unique<Value>();
    {
        VariableNameSpace ns;
        ns.AddDatasetServer(&m);
        ASSERT_TRUE(value->SetValueText("pwl(loss2, Freq)*2", Units::kNoUnits)) << value->GetLastParseError();
        EXPECT_FALSE(value->IsConstant());
    }
    Value::SetIntrinsicValue(Value::GetIntrinsicSlot("Freq"), 0.5e9);
    EXPECT_DOUBLE_EQ(value->GetValue(), 3.0) << "the dataset stays bound after the name space ends";
    m.SetDatasetPoints(a, {{0, 2}, {1e9, 2}});
    EXPECT_DOUBLE_EQ(value->GetValue(), 4.0);
    Value::SetIntrinsicValue(Value::GetIntrinsicSlot("Freq"), 0.0);

    std::vector<AString> errors;
    auto previous =
        Value::SetErrorReceiver([&](const AString&, const AString& why) { errors.push_back(why); });
    EXPECT_TRUE(m.RemoveDataset(a));
    EXPECT_EQ(value->GetValue(), 0.0);
    ASSERT_EQ(errors.size(), 1u);
    {
        DatasetManager gone("temp");
        gone.AddDataset("t", {{0, 1}});
        VariableNameSpace ns;
        ns.AddDatasetServer(&gone);
        ASSERT_TRUE(value->SetValueText("pwl(t, 0)", Units::kNoUnits));
        EXPECT_EQ(value->GetValue(), 1.0);
    }
    EXPECT_EQ(value->GetValue(), 0.0) << "a destroyed server is detected, not used";
    EXPECT_EQ(errors.size(), 2u);
    Value::SetErrorReceiver(previous);
}

TEST(DatasetManager, BlockExchangeRoundTrip)
{
    DatasetManager m("DesignDatasets");
    m.AddDataset("ds1", {{1, 2}, {3, 4.5}});
    int32_t second = m.AddDataset("ds2", {{-1e-3, 1e9}});
    io::CBlock block(m.GetItemName());
    EXPECT_EQ(m.DoDataExchange(block, false), 0);

    io::CBlock parsed;
    AString err;
    ASSERT_TRUE(io::CBlock::FromText(block.ToText(), parsed, &err)) << err;
    DatasetManager read(parsed.GetName(), 2, nullptr);
    EXPECT_EQ(read.DoDataExchange(parsed, true), 0);
    ASSERT_EQ(read.GetDatasetCount(), 2u);
    EXPECT_EQ(read.GetDataset("ds2")->id, second);
    EXPECT_EQ(read.GetDataset("ds1")->points, (std::vector<std::pair<double, double>>{{1, 2}, {3, 4.5}}));
    EXPECT_GT(read.AddDataset("ds3", {}), second) << "new IDs do not clash with read ones";

    io::CBlock some("part");
    std::set<int32_t> only{second};
    m.ExportDatasetsToBlock(some, &only);
    DatasetManager partial("p");
    EXPECT_EQ(partial.DoDataExchange(some, true), 0);
    EXPECT_EQ(partial.GetDatasetCount(), 1u);

    // Damaged entries are skipped and reported.
    io::CBlock bad("bad");
    io::CBlock& noName = bad.AddBlock("Dataset");
    noName.Add("ID", 4);
    io::CBlock& odd = bad.AddBlock("Dataset");
    odd.Add("Name", AString("odd"));
    odd.Add("ID", 5);
    io::CBlock_func& coords = odd.AddFunc("Coordinates");
    coords.AddValue(1.0);
    coords.AddValue(AString("x"));
    DatasetManager damaged("d");
    EXPECT_EQ(damaged.DoDataExchange(bad, true), io::kBadValue);
    EXPECT_EQ(damaged.GetDatasetCount(), 0u);
}

} // namespace
