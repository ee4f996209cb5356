#include "DesignDataTestSupport.h"
#include "TerminalTestSupport.h"
#include "designdata/design/DesignDataMessages.h"

#include <gtest/gtest.h>

using namespace termtest;
using designdata_test::Parse;
using qxtest::Key;

namespace
{
struct TerminalFixture : Microstrip, ::testing::Test
{
    CBoundary* Terminal(const AString& name, std::vector<id::ID> faces, std::vector<id::ID> bodies = {},
                        std::vector<id::ID> edges = {})
    {
        return tmgr.AddKind(boundarykind::kTerminal, name, faces, bodies, edges);
    }
    static CTerminalDataBase* DataOf(CBoundary* b)
    {
        return static_cast<CTerminalDataBase*>(b->GetBoundData());
    }
    bool ValidateAssignment(CBoundary* b)
    {
        rec.Clear();
        return DataOf(b)->ValidateAssignment(*b->GetEntityList(), nullptr, true);
    }
};
} // namespace

TEST_F(TerminalFixture, ResistanceReadAndChecked)
{
    struct Case
    {
        const char* text;
        double ohm;
        bool valid;
        std::vector<MessageKey> expected;
    };
    const Case cases[] = {
        {"TerminalResistance='0ohm'", 50.0, true, {}},
        {"TerminalResistance='75ohm'", 75.0, true, {}},
        {"TerminalResistance='-5ohm'", -5.0, false, {Key(ddmsg::kTerminalResistanceNotPositive)}},
        {"TerminalResistance='3nH'", 3e-9, true, {Key(ddmsg::kTerminalResistanceUnits)}},
    };
    CBoundary* t = Terminal("T1", {kTraceStart});
    for (const Case& c : cases)
    {
        io::CBlock block = Parse(AString::Fmt("$begin 'BoundData'\n%s\n$end 'BoundData'\n", c.text));
        EXPECT_EQ(DataOf(t)->DoDataExchange(block, true), io::kMissing) << c.text; // no "ParentBndID"
        EXPECT_DOUBLE_EQ(DataOf(t)->GetTerminalResistance().GetValue(), c.ohm) << c.text;
        rec.Clear();
        EXPECT_EQ(DataOf(t)->ValidateForModel(nullptr, true), c.valid) << c.text;
        EXPECT_EQ(rec.Ids(), c.expected) << c.text;
    }

    CBoundary* empty = Terminal("T2", {});
    rec.Clear();
    EXPECT_FALSE(DataOf(empty)->ValidateForModel(nullptr, true));
    EXPECT_EQ(rec.Ids(), (std::vector<MessageKey>{Key(ddmsg::kTerminalNotAssigned)}));
}

TEST_F(TerminalFixture, AssignmentTable)
{
    // Without ports the first (and only) finding is 10800.
    CBoundary* alone = Terminal("Alone", {kTraceStart});
    EXPECT_FALSE(ValidateAssignment(alone));
    EXPECT_EQ(rec.Ids(), (std::vector<MessageKey>{Key(ddmsg::kTerminalWithoutPorts)}));
    tmgr.RemoveBoundary(alone, nullptr);
    std::unique_ptr<CBoundary> removed(alone);

    CBoundary* port = AddLumpedPort();
    tmodel.AddBody(40, {2, -1, 0}, {2, 1, 5});
    tmodel.AddCurvedFace(4001, 40, {2, -1, 0}, {2, 1, 5});
    CBoundary* other = Terminal("Other", {kTraceEnd});
    struct Case
    {
        const char* what;
        std::vector<id::ID> faces, bodies;
        std::vector<MessageKey> expected;
    };
    const Case cases[] = {
        {"trace face", {kTraceStart}, {}, {}},
        {"on the port's face", {kLumpedFace}, {}, {Key(ddmsg::kTerminalSharesFace)}},
        {"on another terminal's face", {kTraceEnd}, {}, {Key(ddmsg::kTerminalSharesFace)}},
        {"a solid", {}, {kSubstrate}, {Key(ddmsg::kTerminalOnSolid)}},
        {"a curved face", {4001}, {}, {Key(ddmsg::kTerminalNotPlanar)}},
    };
    for (const Case& c : cases)
    {
        CBoundary* t = Terminal(c.what, c.faces, c.bodies);
        EXPECT_EQ(ValidateAssignment(t), c.expected.empty()) << c.what;
        EXPECT_EQ(rec.Ids(), c.expected) << c.what;
        tmgr.RemoveBoundary(t, nullptr);
        std::unique_ptr<CBoundary> removed(t);
    }
    (void)other;

    // A terminal whose parent is the port must lie on it: the trace's edge 2011 runs along the
    // port's top.
    CBoundary* onPort = Terminal("OnPort", {}, {}, {2011});
    ASSERT_TRUE(tmgr.AttachTerminalToPort(nullptr, port->GetID(), onPort->GetID(), -1));
    EXPECT_TRUE(ValidateAssignment(onPort));
    CBoundary* farAway = Terminal("Far", {kRefFace});
    ASSERT_TRUE(tmgr.AttachTerminalToPort(nullptr, port->GetID(), farAway->GetID(), -1));
    EXPECT_FALSE(ValidateAssignment(farAway));
}

TEST_F(TerminalFixture, ComparisonAndActivity)
{
    CBoundary* port = AddLumpedPort();
    CBoundary* t = Terminal("T1", {kTraceStart});
    ASSERT_TRUE(tmgr.AttachTerminalToPort(nullptr, port->GetID(), t->GetID(), -1));
    std::unique_ptr<CBoundData> copy = DataOf(t)->Clone();
    auto* c = static_cast<CTerminalDataBase*>(copy.get());
    EXPECT_TRUE(c->IsEqual(*DataOf(t)));
    EXPECT_FALSE(c->DiffersForSolve(*DataOf(t)));

    // A resistance-only change: not equal, yet no solution difference.
    c->SetTerminalResistance(Value(75.0, Units::kOhm));
    EXPECT_FALSE(c->IsEqual(*DataOf(t)));
    EXPECT_FALSE(c->DiffersForSolve(*DataOf(t)));
    c->SetParentBndID(id::invalidID);
    EXPECT_TRUE(c->DiffersForSolve(*DataOf(t)));

    // A record of another kind is simply not equal.
    EXPECT_FALSE(DataOf(t)->IsEqual(*port->GetBoundData()));

    // The terminal follows its port.
    EXPECT_TRUE(DataOf(t)->IsActive());
    port->GetBoundData()->SetActive(false);
    EXPECT_FALSE(DataOf(t)->IsActive());
}
