#include "designdata/terminals/CCandidateAssignmentBuilder.h"

#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CQxPortBase.h"
#include "designdata/design/IInterrogationManager.h"

#include <algorithm>
#include <set>

double CCandidateAssignmentBuilder::FaceArea(id::ID face) const
{
    double area = 0.0, second = 0.0;
    bool flag = false;
    CPos3D point;
    if (!m_pInterrogation || !m_pInterrogation->FaceProperties(face, area, second, flag, point))
    {
        return 0.0;
    }
    return area;
}

bool CCandidateAssignmentBuilder::BuildCandidateAssignments(IProgressMonitor* progress, int a, int b,
                                                            id::ID portID, const std::vector<id::ID>& faces,
                                                            const std::vector<id::ID>& edges,
                                                            CandidateList& candidates) const
{
    const double e = b - a;
    std::vector<id::ID> freeFaces, freeEdges;
    CBoundary* port = nullptr;
    DropTakenEntities(progress, a, e, portID, faces, edges, freeFaces, freeEdges, port);
    if (Cancelled(progress))
    {
        return false;
    }
    SetStep(progress, "Analyzing connectivity for terminal assignments");
    SetPercent(progress, a);

    GroupFaces(progress, a, e, FacesSmallerThanThePort(port, freeFaces), candidates);
    if (Cancelled(progress))
    {
        return false;
    }
    ChainEdges(progress, a, e, EdgesNotOnOtherOwners(freeEdges), candidates);
    return !Cancelled(progress);
}

// What the port's assigned terminals already use is dropped from the contacts.
void CCandidateAssignmentBuilder::DropTakenEntities(IProgressMonitor* progress, int a, double e,
                                                    id::ID portID, const std::vector<id::ID>& faces,
                                                    const std::vector<id::ID>& edges,
                                                    std::vector<id::ID>& freeFaces,
                                                    std::vector<id::ID>& freeEdges, CBoundary*& port) const
{
    SetStep(progress, "Enforcing assignment uniqueness for terminals");
    SetPercent(progress, a);
    std::vector<id::ID> takenFaces, takenEdges;
    for (const CEntityIDList* list : TerminalEntityListsOf(portID, &port))
    {
        SplitEntities(*list, takenFaces, takenEdges);
    }
    for (size_t i = 0; i < faces.size(); ++i)
    {
        SetPercent(progress, a + static_cast<int>(0.2 * e * static_cast<double>(i) /
                                                  static_cast<double>(faces.size())));
        if (!Contains(takenFaces, faces[i]))
        {
            freeFaces.push_back(faces[i]);
        }
    }
    for (size_t i = 0; i < edges.size(); ++i)
    {
        SetPercent(progress,
                   a + static_cast<int>(0.2 * e * static_cast<double>(i) / static_cast<double>(edges.size()) +
                                        0.2 * e));
        if (!Contains(takenEdges, edges[i]))
        {
            freeEdges.push_back(edges[i]);
        }
    }
}

// Faces as large as the port, or inside another such face, are dropped.
std::vector<id::ID>
CCandidateAssignmentBuilder::FacesSmallerThanThePort(CBoundary* port,
                                                     const std::vector<id::ID>& freeFaces) const
{
    std::vector<id::ID> portFaces;
    CollectFaceIDs(port, portFaces);
    double portArea = 0.0;
    for (id::ID f : portFaces)
    {
        portArea += FaceArea(f);
    }
    const double limit = portArea - kAreaTolerance;
    std::vector<id::ID> remaining;
    for (id::ID p : freeFaces)
    {
        if (FaceArea(p) >= limit)
        {
            continue;
        }
        const bool inside = std::any_of(freeFaces.begin(), freeFaces.end(),
                                        [&](id::ID q)
                                        {
                                            return q != p && m_pInterrogation &&
                                                   m_pInterrogation->DoesFace1ContainsFace2(q, p) &&
                                                   FaceArea(q) < limit;
                                        });
        if (!inside)
        {
            remaining.push_back(p);
        }
    }
    return remaining;
}

// Face groups: touching but not overlapping faces join; the scan restarts after a join.
void CCandidateAssignmentBuilder::GroupFaces(IProgressMonitor* progress, int a, double e,
                                             std::vector<id::ID> remaining, CandidateList& candidates) const
{
    const size_t totalFaces = remaining.size();
    size_t done = 0;
    while (!remaining.empty())
    {
        std::vector<id::ID> group{remaining.front()};
        remaining.erase(remaining.begin());
        bool joined = true;
        while (joined)
        {
            joined = false;
            for (auto it = remaining.begin(); it != remaining.end(); ++it)
            {
                const id::ID f = *it;
                const bool joins =
                    std::any_of(group.begin(), group.end(),
                                [&](id::ID m) { return FacesTouch(f, m) && !FacesOverlap(f, m); });
                if (joins)
                {
                    group.push_back(f);
                    remaining.erase(it);
                    joined = true;
                    break;
                }
            }
        }
        done += group.size();
        SetPercent(progress, a + static_cast<int>(0.4 * e + 0.3 * e * static_cast<double>(done) /
                                                                static_cast<double>(totalFaces)));
        auto list = std::make_unique<CEntityIDList>();
        for (id::ID f : group)
        {
            list->AddFace(f);
        }
        candidates.push_back(std::move(list));
    }
}

// Edge filter: an edge lying on a kept edge of another owner is dropped. Edges are tested
// against the edges still kept, so of two coinciding edges one stays.
std::vector<id::ID>
CCandidateAssignmentBuilder::EdgesNotOnOtherOwners(const std::vector<id::ID>& freeEdges) const
{
    std::vector<id::ID> kept = freeEdges;
    for (id::ID g : freeEdges)
    {
        CPos3D gs, ge;
        if (!EdgeEnds(g, gs, ge))
        {
            continue;
        }
        const id::ID owner = OwnerOfEdge(g);
        const bool covered = std::any_of(kept.begin(), kept.end(),
                                         [&](id::ID h) {
                                             return h != g && OwnerOfEdge(h) != owner && PointOnEdge(h, gs) &&
                                                    PointOnEdge(h, ge);
                                         });
        if (covered)
        {
            std::erase(kept, g);
        }
    }
    return kept;
}

// Edge chains: an edge joins at a vertex of a member of the same owner.
void CCandidateAssignmentBuilder::ChainEdges(IProgressMonitor* progress, int a, double e,
                                             std::vector<id::ID> kept, CandidateList& candidates) const
{
    const size_t totalEdges = kept.size();
    size_t done = 0;
    auto atVertex = [&](id::ID m, const CPos3D& p)
    {
        return m_pInterrogation &&
               (m_pInterrogation->WhereInEdge(m, p) & IInterrogationManager::kOnBoundary) != 0;
    };
    while (!kept.empty())
    {
        std::vector<id::ID> chain{kept.front()};
        kept.erase(kept.begin());
        bool joined = true;
        while (joined)
        {
            joined = false;
            for (auto it = kept.begin(); it != kept.end(); ++it)
            {
                CPos3D us, ue;
                if (!EdgeEnds(*it, us, ue))
                {
                    continue;
                }
                auto m =
                    std::find_if(chain.begin(), chain.end(),
                                 [&](id::ID member) { return atVertex(member, us) || atVertex(member, ue); });
                if (m != chain.end() && OwnerOfEdge(*m) == OwnerOfEdge(*it))
                {
                    chain.push_back(*it);
                    kept.erase(it);
                    joined = true;
                    break;
                }
            }
        }
        done += chain.size();
        SetPercent(progress, a + static_cast<int>(0.7 * e + 0.3 * e * static_cast<double>(done) /
                                                                static_cast<double>(totalEdges)));
        auto list = std::make_unique<CEntityIDList>();
        for (id::ID g : chain)
        {
            list->AddEdge(g);
        }
        candidates.push_back(std::move(list));
    }
}

bool CCandidateAssignmentBuilder::CandidatesShareEntity(const CandidateList& candidates) const
{
    std::set<id::ID> seen;
    for (const auto& candidate : candidates)
    {
        if (!candidate)
        {
            continue;
        }
        for (const auto& e : candidate->GetEntities())
        {
            id::ID x = id::invalidID;
            switch (e->GetEntityType())
            {
            case CEntityID::kFace:
            case CEntityID::kEdge:
                x = e->GetID();
                break;
            case CEntityID::kBody:
                x = FirstFaceOfBody(e->GetID());
                break;
            default:
                continue;
            }
            if (!seen.insert(x).second)
            {
                return true;
            }
        }
    }
    return false;
}

bool CCandidateAssignmentBuilder::PortLineLiesOnCandidates(id::ID portID,
                                                           const CandidateList& candidates) const
{
    std::vector<id::ID> faces, edges;
    for (const auto& candidate : candidates)
    {
        if (candidate)
        {
            SplitEntities(*candidate, faces, edges);
        }
    }
    for (id::ID f : faces)
    {
        for (id::ID g : EdgesOfFace(f))
        {
            edges.push_back(g);
        }
    }
    const CQxPortBase* portData = PortDataOf(portID);
    if (!portData)
    {
        return false;
    }
    auto onSomeEdge = [&](const CPos3D& p)
    { return std::any_of(edges.begin(), edges.end(), [&](id::ID g) { return PointOnEdge(g, p); }); };
    for (size_t r = 0; r < portData->GetTerminalRecords().size(); ++r)
    {
        CPos3D start;
        CPos3D end;
        if (portData->GetLineTerminalPoints(r, start, end) && onSomeEdge(start) && onSomeEdge(end))
        {
            return true;
        }
    }
    return false;
}
