#include "TerminalTestSupport.h"
#include "designdata/boundaries/BoundaryKinds.h"

#include "designdata/terminals/CCandidateAssignmentBuilder.h"

#include <gtest/gtest.h>

using namespace termtest;

namespace
{
struct CandidateFixture : Microstrip, ::testing::Test
{
    CCandidateAssignmentBuilder builder{tmgr, &tmodel, &tmodel};
    CandidateList candidates;

    static std::vector<std::pair<int, id::ID>> Entities(const CEntityIDList& list)
    {
        std::vector<std::pair<int, id::ID>> out;
        for (const auto& e : list.GetEntities())
            out.emplace_back(e->GetEntityType(), e->GetID());
        return out;
    }
};
using Ent = std::vector<std::pair<int, id::ID>>;
constexpr int kF = CEntityID::kFace, kE = CEntityID::kEdge;
} // namespace

TEST_F(CandidateFixture, FaceFilterAndGroups)
{
    CBoundary* port = AddWavePort();
    tmodel.AddSheet(7, "PortSized", {20, -5, 0}, {20, 5, 10});
    tmodel.AddSheet(8, "Beside", {20, 1, 5}, {20, 2, 5.1});      // touches the trace's end face
    tmodel.AddSheet(9, "Inside", {20, -0.5, 5}, {20, 0.5, 5.1}); // inside the trace's end face
    tmodel.AddSheet(10, "Apart", {20, -4, 1}, {20, -3, 2});
    ASSERT_TRUE(builder.BuildCandidateAssignments(nullptr, 0, 100, port->GetID(),
                                                  {701, kTraceEnd, 901, 1001, 801}, {}, candidates));
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(Entities(*candidates[0]), (Ent{{kF, kTraceEnd}, {kF, 801}}));
    EXPECT_EQ(Entities(*candidates[1]), (Ent{{kF, 1001}}));
    EXPECT_FALSE(builder.CandidatesShareEntity(candidates));
}

TEST_F(CandidateFixture, EdgeFilterAndChains)
{
    CBoundary* port = AddWavePort();
    // Collinear edges of different owners: the shorter (lying on the longer) is dropped.
    tmodel.AddEdge(20001, kTrace, {0, 0, 20}, {4, 0, 20});
    tmodel.AddEdge(20002, kGround, {1, 0, 20}, {2, 0, 20});
    // A, B, C of one owner joined at vertices; A first in the list.
    tmodel.AddEdge(20010, kTrace, {10, 0, 30}, {11, 0, 30}); // A
    tmodel.AddEdge(20011, kTrace, {11, 0, 30}, {12, 0, 30}); // B
    tmodel.AddEdge(20012, kTrace, {12, 0, 30}, {13, 0, 30}); // C
    // Same vertex, other owner: no join.
    tmodel.AddEdge(20013, kGround, {13, 0, 30}, {14, 0, 30});
    ASSERT_TRUE(builder.BuildCandidateAssignments(nullptr, 0, 100, port->GetID(), {},
                                                  {20002, 20001, 20010, 20012, 20013, 20011}, candidates));
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(Entities(*candidates[0]), (Ent{{kE, 20001}}));
    EXPECT_EQ(Entities(*candidates[1]), (Ent{{kE, 20010}, {kE, 20011}, {kE, 20012}}));
    EXPECT_EQ(Entities(*candidates[2]), (Ent{{kE, 20013}}));
}

TEST_F(CandidateFixture, WhatThePortsTerminalsUseIsNoCandidate)
{
    CBoundary* port = AddWavePort();
    CBoundary* byFace = tmgr.AddKind(boundarykind::kTerminal, "T1", {kTraceEnd});
    CBoundary* byBody = tmgr.AddKind(boundarykind::kTerminal, "T2", {}, {kTrace}); // first face 201
    CBoundary* byEdge = tmgr.AddKind(boundarykind::kTerminal, "T3", {}, {}, {3012});
    for (CBoundary* t : {byFace, byBody, byEdge})
        PortOf(port)->SetTerminalID(t->GetID(), -1);
    ASSERT_TRUE(builder.BuildCandidateAssignments(nullptr, 0, 100, port->GetID(), {kTraceEnd, kTraceStart},
                                                  {3012}, candidates));
    EXPECT_TRUE(candidates.empty());
    // Nothing free at all: no candidates and true.
    EXPECT_TRUE(builder.BuildCandidateAssignments(nullptr, 0, 100, port->GetID(), {}, {}, candidates));
    EXPECT_TRUE(candidates.empty());
}

TEST_F(CandidateFixture, SharedEntitiesAndPortLine)
{
    CBoundary* port = AddWavePort();
    candidates.push_back(std::make_unique<CEntityIDList>());
    candidates.back()->AddBody(kTrace);
    candidates.push_back(std::make_unique<CEntityIDList>());
    candidates.back()->AddFace(kTraceStart);
    EXPECT_TRUE(builder.CandidatesShareEntity(candidates)); // body's first face = 201

    // An unassigned record whose line runs along the trace's x = 20 face bottom edge.
    PortTerminalData record;
    record.LineStart = At(20, -1, 5);
    record.LineEnd = At(20, 1, 5);
    PortOf(port)->GetTerminalRecords().push_back(record);
    CandidateList end;
    end.push_back(std::make_unique<CEntityIDList>());
    end.back()->AddFace(kTraceEnd);
    EXPECT_TRUE(builder.PortLineLiesOnCandidates(port->GetID(), end));
    EXPECT_FALSE(builder.PortLineLiesOnCandidates(port->GetID(), candidates));
}
