#pragma once
// CCandidateAssignmentBuilder: turns the contacts of a port (faces F, edges E) into candidate
// terminal assignments: what the port's terminals already use is dropped, faces as large as
// the port (area >= port area - 2e-10) or inside another candidate face are dropped, edges
// lying on an edge of another owner are dropped, and the rest is grouped into connected face
// groups (touching, not overlapping) and edge chains (joined at a vertex, same owner). Face
// groups come first, then edge chains.
//
// Candidates are owned lists (std::unique_ptr): each becomes the assignment of exactly one
// terminal, and whatever the caller does not hand on is freed with the vector.

#include "designdata/geometry/CEntityIDList.h"
#include "designdata/terminals/CTerminalGeometryAccess.h"

#include <memory>

using CandidateList = std::vector<std::unique_ptr<CEntityIDList>>;

class CCandidateAssignmentBuilder : public CTerminalGeometryAccess
{
public:
    using CTerminalGeometryAccess::CTerminalGeometryAccess;

    // Appends to candidates; false only when the user cancelled (candidates made so far stay).
    [[nodiscard]] bool BuildCandidateAssignments(IProgressMonitor* progress, int startPercent, int endPercent,
                                                 id::ID portID, const std::vector<id::ID>& faces,
                                                 const std::vector<id::ID>& edges,
                                                 CandidateList& candidates) const;
    // Whether some face, edge or first face of a body occurs twice across the candidates.
    bool CandidatesShareEntity(const CandidateList& candidates) const;
    // Whether both line ends of some unassigned terminal record of the port lie on the
    // candidates' edges (edge entities and the edges of their faces).
    bool PortLineLiesOnCandidates(id::ID portID, const CandidateList& candidates) const;

    static constexpr double kAreaTolerance = 2e-10;

private:
    double FaceArea(id::ID face) const;
    // The phases of BuildCandidateAssignments, in order. Percent arguments: the start a and the
    // span e of the caller's range.
    void DropTakenEntities(IProgressMonitor* progress, int a, double e, id::ID portID,
                           const std::vector<id::ID>& faces, const std::vector<id::ID>& edges,
                           std::vector<id::ID>& freeFaces, std::vector<id::ID>& freeEdges,
                           CBoundary*& port) const;
    std::vector<id::ID> FacesSmallerThanThePort(CBoundary* port, const std::vector<id::ID>& freeFaces) const;
    void GroupFaces(IProgressMonitor* progress, int a, double e, std::vector<id::ID> remaining,
                    CandidateList& candidates) const;
    std::vector<id::ID> EdgesNotOnOtherOwners(const std::vector<id::ID>& freeEdges) const;
    void ChainEdges(IProgressMonitor* progress, int a, double e, std::vector<id::ID> kept,
                    CandidateList& candidates) const;
};
