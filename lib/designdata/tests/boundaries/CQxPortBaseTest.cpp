#include "DesignDataTestSupport.h"
#include "TerminalTestSupport.h"
#include "designdata/design/DesignDataMessages.h"

#include "designdata/boundaries/CQuexPortLocation.h"

#include <gtest/gtest.h>

using namespace termtest;
using designdata_test::Parse;

namespace
{
struct PortFixture : Microstrip, ::testing::Test
{
    PortFixture()
    {
        port = AddLumpedPort();
        data = PortOf(port);
    }
    CBoundary* Terminal(const AString& name, std::vector<id::ID> faces)
    {
        return tmgr.AddKind(boundarykind::kTerminal, name, faces);
    }
    CBoundary* port = nullptr;
    CQxPortBase* data = nullptr;
};
} // namespace

TEST_F(PortFixture, TerminalIDListReadWrite)
{
    io::CBlock none("BoundData");
    EXPECT_EQ(data->ReadTerminals(none), 1);
    EXPECT_TRUE(data->GetTerminalRecords().empty());

    io::CBlock empty = Parse("$begin 'BoundData'\nTerminalIDList()\n$end 'BoundData'\n");
    EXPECT_EQ(data->ReadTerminals(empty), 0);
    EXPECT_TRUE(data->GetTerminalRecords().empty());

    io::CBlock list = Parse("$begin 'BoundData'\nTerminalIDList(7, -1, 9)\n$end 'BoundData'\n");
    EXPECT_EQ(data->ReadTerminals(list), 0);
    std::vector<id::ID> ids;
    for (const PortTerminalData& r : data->GetTerminalRecords())
        ids.push_back(r.TerminalID);
    EXPECT_EQ(ids, (std::vector<id::ID>{7, id::invalidID, 9}));

    io::CBlock written("BoundData");
    data->WriteTerminals(written);
    EXPECT_TRUE(written.FindFunc("TerminalIDList")->IsEqual(*list.FindFunc("TerminalIDList")));
}

TEST_F(PortFixture, OlderPerTerminalForm)
{
    io::CBlock block = Parse("$begin 'BoundData'\n"
                             "$begin 'Terminals'\n"
                             "$begin 'Upper'\nTermNum=1\n$begin 'TermLine'\nStart(2, 0, 5)\nEnd(2, 0, 0)\n"
                             "$end 'TermLine'\nRefImp='75ohm'\n$end 'Upper'\n"
                             "$begin 'Lower'\nTermNum=0\n$begin 'TermLine'\nStart(2, 1, 5)\nEnd(2, 1, 0)\n"
                             "$end 'TermLine'\n$end 'Lower'\n"
                             "$begin 'Again'\nTermNum=1\n$begin 'TermLine'\nStart(2, -1, 5)\nEnd(2, -1, 0)\n"
                             "$end 'TermLine'\nRefImp='0ohm'\n$end 'Again'\n"
                             "$end 'Terminals'\n$end 'BoundData'\n");
    EXPECT_EQ(data->ReadTerminals(block), 0);
    const auto& records = data->GetTerminalRecords();
    ASSERT_EQ(records.size(), 2u); // "Again" replaced record 1; TermNum 0 appended
    EXPECT_EQ(records[0].Name, "Again");
    EXPECT_FALSE(id::IsValid(records[0].TerminalID));
    EXPECT_DOUBLE_EQ(records[0].RefImpedance.GetValue(), 50.0); // 0 ohm takes the default
    EXPECT_EQ(records[1].Name, "Lower");
    EXPECT_DOUBLE_EQ(records[1].RefImpedance.GetValue(), 50.0);

    std::vector<CPos3D> starts;
    std::vector<CPos3D> ends;
    data->GetLineTerminalEndPoints(starts, ends);
    EXPECT_EQ(starts, (std::vector<CPos3D>{{2, -1, 5}, {2, 1, 5}}));
    EXPECT_EQ(ends, (std::vector<CPos3D>{{2, -1, 0}, {2, 1, 0}}));

    io::CBlock first =
        Parse("$begin 'BoundData'\n$begin 'Terminals'\n$begin 'T'\nTermNum=1\n$begin 'TermLine'\n"
              "Start(0, 0, 0)\nEnd(0, 0, 1)\n$end 'TermLine'\nRefImp='75ohm'\n$end 'T'\n"
              "$end 'Terminals'\n$end 'BoundData'\n");
    data->ClearTerminals();
    EXPECT_EQ(data->ReadTerminals(first), 0);
    ASSERT_EQ(data->GetTerminalRecords().size(), 1u);
    EXPECT_DOUBLE_EQ(data->GetTerminalRecords()[0].RefImpedance.GetValue(), 75.0);

    // A malformed line ends the list with its result.
    io::CBlock bad =
        Parse("$begin 'BoundData'\n$begin 'Terminals'\n$begin 'T'\nTermNum=1\n$begin 'TermLine'\n"
              "Start(0, 0)\nEnd(0, 0, 1)\n$end 'TermLine'\n$end 'T'\n$end 'Terminals'\n$end 'BoundData'\n");
    EXPECT_LT(data->ReadTerminals(bad), 0);
    EXPECT_TRUE(rec.HasMessage(kWarningMessage, ddmsg::kTerminalLineWarning));
}

TEST_F(PortFixture, TerminalsCompareByIDList)
{
    CBoundary* other = AddWavePort();
    CQxPortBase* o = PortOf(other);
    data->SetTerminalID(5, -1);
    data->SetTerminalID(6, -1);
    o->SetTerminalID(5, -1);
    o->SetTerminalID(6, -1);
    EXPECT_TRUE(data->AreTerminalsEqual(*o));
    EXPECT_FALSE(data->TerminalsDiffer(*o));

    o->SetRenormalizeAllTerminals(false);
    EXPECT_FALSE(data->AreTerminalsEqual(*o));
    EXPECT_FALSE(data->TerminalsDiffer(*o));

    o->SetTerminalID(7, 1);
    EXPECT_TRUE(data->TerminalsDiffer(*o));
    o->RemoveTerminal(7);
    EXPECT_TRUE(data->TerminalsDiffer(*o));
}

TEST_F(PortFixture, TerminalQueriesAndValidation)
{
    EXPECT_FALSE(data->ValidateTerminals());
    EXPECT_EQ(rec.Ids(), (std::vector<MessageKey>{qxtest::Key(ddmsg::kPortTerminalsInvalid)}));

    CBoundary* t1 = Terminal("T1", {kTraceStart});
    ASSERT_TRUE(tmgr.AttachTerminalToPort(nullptr, port->GetID(), t1->GetID(), -1));
    rec.Clear();
    EXPECT_TRUE(data->ValidateTerminals());
    EXPECT_TRUE(rec.Empty());
    EXPECT_EQ(data->GetTerminalName(0), "T1");
    EXPECT_EQ(data->GetTerminalName(1), "");
    EXPECT_EQ(data->FindTerminalByName("T1"), 0);
    EXPECT_EQ(data->FindTerminalByName("t1"), -1);
    data->SetTerminalResistance(0, Value(75.0, Units::kOhm));
    EXPECT_DOUBLE_EQ(data->GetTerminalResistance(0).GetValue(), 75.0);
    EXPECT_DOUBLE_EQ(data->GetTerminalResistance(3).GetValue(), 0.0);

    // A terminal of another port fails the list once.
    CBoundary* wave = AddWavePort();
    CBoundary* t2 = Terminal("T2", {kTraceEnd});
    ASSERT_TRUE(tmgr.AttachTerminalToPort(nullptr, wave->GetID(), t2->GetID(), -1));
    data->SetTerminalID(t2->GetID(), -1);
    data->SetTerminalID(9999, -1);
    rec.Clear();
    EXPECT_FALSE(data->ValidateTerminals());
    EXPECT_EQ(rec.Count(), 1u);
}

TEST_F(PortFixture, PortLocationOfARectangle)
{
    CBoundary* t1 = Terminal("T1", {kTraceStart});
    ASSERT_TRUE(tmgr.AttachTerminalToPort(nullptr, port->GetID(), t1->GetID(), -1));
    CQuexPortLocationData locations;
    ASSERT_TRUE(data->BuildPortLocation(nullptr, locations, true));
    CPos3D position;
    CVec3D normal;
    CPos3D low;
    CPos3D high;
    ASSERT_TRUE(locations.GetPortGeometry("Port1:T1", position, normal, low, high));
    EXPECT_EQ(position, CPos3D(2, 0, 2.5));
    EXPECT_EQ(normal, CVec3D(1, 0, 0)); // a sheet keeps its face's normal
    EXPECT_EQ(low, CPos3D(2, -1, 0));
    EXPECT_EQ(high, CPos3D(2, 1, 5));
    CPos3D terminal;
    ASSERT_TRUE(locations.FindTerminalPoint("Port1:T1", terminal));
    EXPECT_EQ(terminal, CPos3D(2, 0, 5.05));

    // A port on a solid's face looks inwards: the outward normal reversed.
    CBoundary* solidPort = tmgr.AddKind(boundarykind::kWavePort, "OnSubstrate", {101});
    ASSERT_TRUE(PortOf(solidPort)->BuildPortLocation(nullptr, locations, false));
    ASSERT_TRUE(locations.GetPortGeometry("OnSubstrate", position, normal, low, high));
    EXPECT_EQ(normal, CVec3D(1, 0, 0));

    // No face: nothing added.
    CBoundary* bare = tmgr.AddKind(boundarykind::kWavePort, "Bare", {});
    EXPECT_FALSE(PortOf(bare)->BuildPortLocation(nullptr, locations, false));
    EXPECT_FALSE(locations.GetPortGeometry("Bare", position, normal, low, high));
}

TEST(PortLocation, TerminalLookupAndBlockRoundTrip)
{
    CQuexPortLocation p1;
    p1.Set("P1", {1, 2, 3}, {0, 0, 1}, {0, 0, 0}, {2, 4, 6});
    p1.AddTerminal("T2", {5, 5, 5});
    p1.AddTerminal("T1", {1, 1, 1});
    p1.AddTerminal("T1", {9, 9, 9}); // the first point is kept
    CPos3D point;
    EXPECT_TRUE(p1.FindTerminal("P1:T1", point));
    EXPECT_EQ(point, CPos3D(1, 1, 1));
    EXPECT_FALSE(p1.FindTerminal("P2:T1", point));
    EXPECT_TRUE(p1.FindTerminal("P1", point)); // the first terminal in name order
    EXPECT_EQ(point, CPos3D(1, 1, 1));
    EXPECT_TRUE(p1.FindTerminal("T2", point));
    EXPECT_EQ(point, CPos3D(5, 5, 5));

    CQuexPortLocation p2;
    p2.Set("P2", {7, 8, 9}, {1, 0, 0}, {7, 8, 9}, {7, 8, 9});
    CQuexPortLocationData data;
    data.AddLocation(p2);
    data.AddLocation(p1);
    EXPECT_TRUE(data.HasTerminals()); // P1 comes first in name order
    io::CBlock block("Ports");
    EXPECT_EQ(data.DoDataExchange(block, false), io::kNoError);
    EXPECT_EQ(block.GetItem(0).GetName(), "Port");
    EXPECT_EQ(block.GetItem(1).AsBlock()->FindBlock("Terminals"), nullptr);

    CQuexPortLocationData back;
    CQuexPortLocation existing;
    existing.Set("P1", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    back.AddLocation(existing);
    EXPECT_EQ(back.DoDataExchange(block, true), io::kNoError);
    CPos3D position;
    CVec3D normal;
    CPos3D low;
    CPos3D high;
    ASSERT_TRUE(back.GetPortGeometry("P2", position, normal, low, high));
    EXPECT_EQ(position, CPos3D(7, 8, 9));
    ASSERT_TRUE(back.GetPortGeometry("P1", position, normal, low, high));
    EXPECT_EQ(position, CPos3D(0, 0, 0)); // the existing P1 is kept
    EXPECT_FALSE(back.GetPortGeometry("p1", position, normal, low, high));

    io::CBlock again("Ports");
    EXPECT_EQ(data.DoDataExchange(again, false), io::kNoError);
    CQuexPortLocationData fresh;
    EXPECT_EQ(fresh.DoDataExchange(again, true), io::kNoError);
    CQuexPortLocation::TerminalMap terminals;
    fresh.GetTerminals("P1", terminals);
    EXPECT_EQ(terminals.size(), 2u);
    EXPECT_EQ(terminals["T2"], CPos3D(5, 5, 5));
}
