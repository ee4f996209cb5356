#include "geometrycore/MapWireBodyIDs.h"

#include "geometrycore/CGeometry3DIDMap.h"
#include "geometrycore/EdgeGeometryTopology.h"
#include "halvex/NativeKernel.h"

#include "basekit/diag/Assert.h"

#include <algorithm>
#include <cmath>
#include <list>

namespace
{

constexpr double kMatchTolerance = 1e-6;
constexpr double kMatchFactor = 2.0;
constexpr double kOnEdgeSquaredDistance = 1e-12;

template <class T> void ReleaseAll(std::vector<T*>& list)
{
    for (T* entity : list)
    {
        if (entity)
        {
            entity->Release();
        }
    }
    list.clear();
}

struct Candidate
{
    IEdge* edge;
    EdgeGeometryTopology topology;
};

bool IsCurvedEdgeKind(int kind)
{
    return kind == halvex::kCircleEdge || kind == halvex::kEllipseEdge;
}

// The passes of the edge matching, strict to loose.
bool EdgePassMatches(int pass, const EdgeGeometryTopology& oldTopology, const IEdge* oldEdge,
                     const EdgeGeometryTopology& candidate)
{
    switch (pass)
    {
    case 0:
        return EdgeGeometryTopology::MatchesOrdered(oldTopology, oldEdge, candidate, kMatchTolerance,
                                                    kMatchFactor, false);
    case 1:
        return EdgeGeometryTopology::MatchesOrdered(oldTopology, nullptr, candidate, kMatchTolerance,
                                                    kMatchFactor, true);
    case 2:
        return EdgeGeometryTopology::MatchesUnordered(oldTopology, oldEdge, candidate, kMatchTolerance,
                                                      kMatchFactor);
    default:
        return EdgeGeometryTopology::MatchesUnordered(oldTopology, nullptr, candidate, kMatchTolerance,
                                                      kMatchFactor);
    }
}

// Step 5: an old circular or elliptic edge split into straight new edges lying on it.
void MatchSplitEdges(std::list<IEdge*>& oldEdges, std::list<Candidate>& candidates, CGeometry3DIDMap& idMap)
{
    for (auto it = oldEdges.begin(); it != oldEdges.end();)
    {
        IEdge* oldEdge = *it;
        if (!BK_ASSERT_MSG(oldEdge != nullptr, "oldEdge") || !IsCurvedEdgeKind(oldEdge->GetKind()))
        {
            ++it;
            continue;
        }
        std::vector<id::ID> pieces;
        for (auto c = candidates.begin(); c != candidates.end();)
        {
            if (!BK_ASSERT_MSG(c->edge != nullptr, "newEdge") || c->edge->GetKind() != halvex::kLineEdge)
            {
                ++c;
                continue;
            }
            const bool onOldEdge =
                std::all_of(c->topology.vertices.begin(), c->topology.vertices.end(),
                            [&](const auto& vertex)
                            {
                                CPos3D closest;
                                return oldEdge->GetClosestPoint(vertex.position, closest) &&
                                       closest.SquaredDistance(vertex.position) <= kOnEdgeSquaredDistance;
                            });
            if (onOldEdge)
            {
                pieces.push_back(c->edge->GetID());
                c = candidates.erase(c);
            }
            else
            {
                ++c;
            }
        }
        if (pieces.empty())
        {
            ++it;
            continue;
        }
        std::sort(pieces.begin(), pieces.end());
        if (pieces.size() == 1)
        {
            idMap.SetNewEdgeID(oldEdge->GetID(), pieces.front());
        }
        else
        {
            idMap.SetNewEdgeIDs(oldEdge->GetID(), pieces);
        }
        it = oldEdges.erase(it);
    }
}

void MatchVertices(const IBody& oldBody, const IBody& newBody, CGeometry3DIDMap& idMap)
{
    std::vector<IVertex*> oldVertices, newVertices;
    oldBody.GetVertices(oldVertices);
    newBody.GetVertices(newVertices);
    std::list<std::pair<id::ID, CPos3D>> remaining;
    for (IVertex* vertex : newVertices)
    {
        remaining.emplace_back(vertex->GetID(), vertex->GetPosition());
    }
    std::list<IVertex*> oldLeft(oldVertices.begin(), oldVertices.end());
    // The second tolerance is the double just below 1e-4.
    for (double tolerance : {kMatchTolerance, std::nextafter(1e-4, 0.0)})
    {
        const double squared = tolerance * tolerance;
        for (auto it = oldLeft.begin(); it != oldLeft.end();)
        {
            const CPos3D position = (*it)->GetPosition();
            auto match = std::find_if(remaining.begin(), remaining.end(),
                                      [&](const auto& entry)
                                      { return entry.second.SquaredDistance(position) <= squared; });
            if (match == remaining.end())
            {
                ++it;
                continue;
            }
            idMap.SetNewVertexID((*it)->GetID(), match->first);
            remaining.erase(match);
            it = oldLeft.erase(it);
        }
    }
    BK_ASSERT_MSG(oldLeft.size() <= 1, "oldVers.size() <= 1");
    ReleaseAll(oldVertices);
    ReleaseAll(newVertices);
}

} // namespace

bool MapWireBodyIDs(const IBody* oldBody, const IBody* newBody, CGeometry3DIDMap* idMap)
{
    const bool haveMap = BK_ASSERT_MSG(idMap != nullptr, "idMap");
    const bool haveOld = BK_ASSERT_MSG(oldBody != nullptr, "oldBody");
    const bool haveNew = BK_ASSERT_MSG(newBody != nullptr, "newBody");
    if (!haveMap || !haveOld || !haveNew)
    {
        return false;
    }
    idMap->SetNewPartID(oldBody->GetID(), newBody->GetID());

    std::vector<IFace*> oldFaces, newFaces;
    oldBody->GetFaces(oldFaces);
    newBody->GetFaces(newFaces);
    std::map<id::ID, id::ID> oldFaceOfNew;
    const bool facesFit = oldFaces.size() <= 1 && oldFaces.size() == newFaces.size();
    if (facesFit && oldFaces.size() == 1)
    {
        idMap->SetNewFaceID(oldFaces[0]->GetID(), newFaces[0]->GetID());
        oldFaceOfNew[newFaces[0]->GetID()] = oldFaces[0]->GetID();
    }
    ReleaseAll(oldFaces);
    ReleaseAll(newFaces);
    if (!facesFit)
    {
        return false;
    }

    std::vector<IEdge*> oldEdgeList, newEdgeList;
    oldBody->GetEdges(oldEdgeList);
    newBody->GetEdges(newEdgeList);
    std::list<Candidate> candidates;
    for (IEdge* edge : newEdgeList)
    {
        Candidate candidate{edge, EdgeGeometryTopology(*edge)};
        candidate.topology.RemapFaceIDs(oldFaceOfNew);
        candidates.push_back(std::move(candidate));
    }
    std::list<IEdge*> oldEdges(oldEdgeList.begin(), oldEdgeList.end());
    for (int pass = 0; pass < 4; ++pass)
    {
        for (auto it = oldEdges.begin(); it != oldEdges.end();)
        {
            const EdgeGeometryTopology oldTopology(**it);
            auto match = std::find_if(candidates.begin(), candidates.end(),
                                      [&](const Candidate& c)
                                      { return EdgePassMatches(pass, oldTopology, *it, c.topology); });
            if (match == candidates.end())
            {
                ++it;
                continue;
            }
            idMap->SetNewEdgeID((*it)->GetID(), match->edge->GetID());
            candidates.erase(match);
            it = oldEdges.erase(it);
        }
    }
    MatchSplitEdges(oldEdges, candidates, *idMap);
    BK_ASSERT_MSG(oldEdges.empty(), "oldEdges.empty()");
    ReleaseAll(oldEdgeList);
    ReleaseAll(newEdgeList);

    MatchVertices(*oldBody, *newBody, *idMap);
    return true;
}
