#pragma once
// CTerminalCreator: makes terminals out of candidate assignments. Unassigned terminal records
// of the port are filled first: each record's line end point (or, when the end points do not
// give distinct candidates for all records, its start point) picks the first candidate that
// carries it; every other candidate becomes a new terminal with a new record. Terminals are
// named after their conductor ("<part>_<suffix>", made unique) and attached to the port.
//
// Ownership: every candidate list is handed to exactly one terminal. A candidate picked by
// several records goes to the first of them; the others stay unassigned (the caller reports
// them). Each point carries the index of its record, so records without a point or without a
// match never shift other records onto the wrong candidate.

#include "basekit/undo/ListDeltaState.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/terminals/CCandidateAssignmentBuilder.h"

class IOrvaneCommand;

class CTerminalCreator : public CCandidateAssignmentBuilder
{
public:
    using DeltaState = CBoundaryMgr::BoundaryDeltaState;
    using CCandidateAssignmentBuilder::CCandidateAssignmentBuilder;
    ~CTerminalCreator() override = default;

    // Creates the terminals and empties candidates. undoList: the run's delta state (owned by
    // the command) or null. False when a terminal could not be created.
    bool CreateTerminalsFromCandidates(IOrvaneCommand* command, DeltaState* undoList, id::ID portID,
                                       bool nameFromConductor, CandidateList& candidates);
    // Builds one terminal on the assignment, adds it (recorded in deltaState and the command when
    // given) and attaches it to the port's record recordIndex (-1: a new record). Answers the
    // terminal's ID, or id::invalidID when it could not be made.
    virtual id::ID CreateTerminal(IOrvaneCommand* command, DeltaState* deltaState, id::ID portID,
                                  bool nameFromConductor, std::unique_ptr<CEntityIDList> assignment,
                                  int recordIndex);
    AString MakeTerminalName(const CEntityIDList& assignment) const;
    // The first part name (natural order) owning an entity of the assignment.
    bool GetFirstConductorName(const CEntityIDList& assignment, AString& name) const;

    const AString& GetTerminalNameSuffix() const { return m_Suffix; }
    void SetTerminalNameSuffix(const AString& suffix) { m_Suffix = suffix; }

private:
    struct RecordPoint
    {
        size_t record;
        CPos3D point;
    };
    // Per record index the matched candidate (-1 none); a candidate goes to one record only.
    std::vector<int> MatchRecords(const std::vector<RecordPoint>& points, const CandidateList& candidates,
                                  bool& complete) const;
    bool CandidateCarries(const CEntityIDList& candidate, const CPos3D& point) const;

    AString m_Suffix;
};
