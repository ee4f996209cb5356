#include "designdata/terminals/CPortContactAnalyzer.h"
#include "designdata/design/DesignDataMessages.h"

#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CQxPortBase.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/geometry/CEntityIDList.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
void AppendUnique(std::vector<id::ID>& ids, id::ID x)
{
    if (std::find(ids.begin(), ids.end(), x) == ids.end())
    {
        ids.push_back(x);
    }
}

bool SamePoint(const CPos3D& a, const CPos3D& b)
{
    return std::abs(a.x - b.x) <= kTerminalTolerance && std::abs(a.y - b.y) <= kTerminalTolerance &&
           std::abs(a.z - b.z) <= kTerminalTolerance;
}

int Scaled(int a, double fraction, double offset)
{
    return a + static_cast<int>(fraction + offset);
}
} // namespace

bool CPortContactAnalyzer::FindPortContacts(IProgressMonitor* progress, int a, int b, id::ID portID,
                                            const std::vector<ConductorRecord>& solids,
                                            const std::vector<ConductorRecord>& sheets,
                                            std::vector<id::ID>& faces, std::vector<id::ID>& edges) const
{
    const int mid = a + static_cast<int>(0.5 * (b - a));
    std::vector<id::ID> assigned;
    if (!CheckConductorsAgainstPortInterior(progress, a, mid, portID, solids, sheets, faces, assigned))
    {
        return false;
    }
    for (id::ID f : assigned)
    {
        for (id::ID e : EdgesOfFace(f))
        {
            AppendUnique(edges, e);
        }
    }
    if (!CheckConductorsAgainstPortPerimeter(progress, mid, b, portID, solids, sheets, faces, edges))
    {
        return false;
    }
    // What the port's terminals already cover is no contact any more.
    CBoundary* port = nullptr;
    for (const CEntityIDList* list : TerminalEntityListsOf(portID, &port))
    {
        for (const auto& e : list->GetEntities())
        {
            if (e->GetEntityType() == CEntityID::kFace)
            {
                const std::vector<id::ID> faceEdges = EdgesOfFace(e->GetID());
                std::erase_if(edges, [&](id::ID g) { return Contains(faceEdges, g); });
            }
            else if (e->GetEntityType() == CEntityID::kEdge)
            {
                const id::ID edge = e->GetID();
                std::erase_if(faces, [&](id::ID f) { return Contains(EdgesOfFace(f), edge); });
            }
        }
    }
    if (!faces.empty() || !edges.empty())
    {
        return true;
    }
    PostMessage(ddmsg::kTerminalPortContacts, {port ? port->GetName() : AString()});
    return false;
}

bool CPortContactAnalyzer::CheckConductorsAgainstPortInterior(IProgressMonitor* progress, int a, int b,
                                                              id::ID portID,
                                                              const std::vector<ConductorRecord>& solids,
                                                              const std::vector<ConductorRecord>& sheets,
                                                              std::vector<id::ID>& faces,
                                                              std::vector<id::ID>& assignedFaces) const
{
    const double d = b - a;
    SetStep(progress, "Checking conductors against port interior");
    SetPercent(progress, a);
    PortDataOf(portID);
    PortRecord port;
    BuildPortRecord(portID, port);

    auto overlapsSomePortFace = [&](const ConductorRecord& c, size_t k)
    {
        for (size_t m = 0; m < port.Faces.size(); ++m)
        {
            if (FaceBoxTouchesPortFace(c, k, port, m) &&
                FacesOverlap(c.Faces[k].FaceID, port.Faces[m].FaceID))
            {
                return true;
            }
        }
        return false;
    };
    for (size_t i = 0; i < solids.size(); ++i)
    {
        SetPercent(progress,
                   Scaled(a, 0.7 * d * static_cast<double>(i) / static_cast<double>(solids.size()), 0.0));
        if (!ConductorTouchesPortBox(solids[i], port))
        {
            continue;
        }
        for (size_t k = 0; k < solids[i].Faces.size(); ++k)
        {
            if (overlapsSomePortFace(solids[i], k))
            {
                AppendUnique(faces, solids[i].Faces[k].FaceID);
            }
        }
    }
    if (Cancelled(progress))
    {
        return false;
    }
    for (size_t j = 0; j < sheets.size(); ++j)
    {
        SetPercent(progress,
                   Scaled(a, 0.3 * d * static_cast<double>(j) / static_cast<double>(sheets.size()), 0.7 * d));
        if (!ConductorTouchesPortBox(sheets[j], port))
        {
            continue;
        }
        for (size_t k = 0; k < sheets[j].Faces.size(); ++k)
        {
            if (overlapsSomePortFace(sheets[j], k))
            {
                AppendUnique(faces, sheets[j].Faces[k].FaceID);
                break; // a sheet contributes at most one face
            }
        }
    }
    SplitBoundaryAssignedFaces(faces, assignedFaces);
    return !Cancelled(progress);
}

void CPortContactAnalyzer::SplitBoundaryAssignedFaces(std::vector<id::ID>& faces,
                                                      std::vector<id::ID>& assignedFaces) const
{
    std::vector<id::ID> kept;
    std::vector<id::ID> boundaryFaces;
    for (id::ID f : faces)
    {
        bool assigned = false;
        for (const CBoundary* b : m_Mgr.GetBoundaryList())
        {
            CollectFaceIDs(b, boundaryFaces);
            if (Contains(boundaryFaces, f))
            {
                assigned = true;
                break;
            }
        }
        (assigned ? assignedFaces : kept).push_back(f);
    }
    faces = std::move(kept);
}

bool CPortContactAnalyzer::CheckConductorsAgainstPortPerimeter(IProgressMonitor* progress, int a, int b,
                                                               id::ID portID,
                                                               const std::vector<ConductorRecord>& solids,
                                                               const std::vector<ConductorRecord>& sheets,
                                                               const std::vector<id::ID>& faces,
                                                               std::vector<id::ID>& edges) const
{
    const double d = b - a;
    SetStep(progress, "Checking conductors against port perimeter");
    PortDataOf(portID);
    PortRecord port;
    BuildPortRecord(portID, port);

    PerimeterScan scan{port, faces, {}};
    for (id::ID f : faces)
    {
        scan.excludedBodies.insert(OwnerOfFace(f));
    }
    CollectSheetEdgesOnPort(progress, a, d, scan, sheets, edges);
    if (Cancelled(progress))
    {
        return false;
    }

    std::vector<const ConductorRecord*> all;
    for (const auto& c : solids)
    {
        all.push_back(&c);
    }
    for (const auto& c : sheets)
    {
        all.push_back(&c);
    }
    CollectPortEdgesOnConductors(progress, a, d, scan, all, edges);
    if (Cancelled(progress))
    {
        return false;
    }
    CollectPortFacesAgainstConductors(progress, a, d, scan, all, edges);
    return !Cancelled(progress);
}

// Sheets: edges of both lists, gathered per sheet face in ascending order.
void CPortContactAnalyzer::CollectSheetEdgesOnPort(IProgressMonitor* progress, int a, double d,
                                                   const PerimeterScan& scan,
                                                   const std::vector<ConductorRecord>& sheets,
                                                   std::vector<id::ID>& edges) const
{
    const PortRecord& port = scan.port;
    for (size_t j = 0; j < sheets.size(); ++j)
    {
        SetPercent(progress,
                   Scaled(a, 0.2 * d * static_cast<double>(j) / static_cast<double>(sheets.size()), 0.0));
        const ConductorRecord& sheet = sheets[j];
        if (scan.Excluded(sheet) || !ConductorTouchesPortBox(sheet, port))
        {
            continue;
        }
        for (size_t k = 0; k < sheet.Faces.size(); ++k)
        {
            std::set<id::ID> found;
            for (size_t m = 0; m < port.Faces.size(); ++m)
            {
                std::vector<id::ID> first, second;
                if (FaceBoxTouchesPortFace(sheet, k, port, m) && m_pInterrogation &&
                    m_pInterrogation->FindEdgesOfFace1OnFace2(sheet.Faces[k].FaceID, port.Faces[m].FaceID,
                                                              first, second, kTerminalTolerance))
                {
                    found.insert(first.begin(), first.end());
                    found.insert(second.begin(), second.end());
                }
            }
            for (id::ID e : found)
            {
                AppendUnique(edges, e);
            }
        }
    }
}

// All conductors: port edges lying on conductor faces, unless an edge with the same ends is
// already collected.
void CPortContactAnalyzer::CollectPortEdgesOnConductors(IProgressMonitor* progress, int a, double d,
                                                        const PerimeterScan& scan,
                                                        const std::vector<const ConductorRecord*>& all,
                                                        std::vector<id::ID>& edges) const
{
    const PortRecord& port = scan.port;
    for (size_t l = 0; l < all.size(); ++l)
    {
        SetPercent(progress,
                   Scaled(a, 0.4 * d * static_cast<double>(l) / static_cast<double>(all.size()), 0.2 * d));
        const ConductorRecord& c = *all[l];
        if (scan.Excluded(c) || !ConductorTouchesPortBox(c, port))
        {
            continue;
        }
        for (size_t k = 0; k < c.Faces.size(); ++k)
        {
            if (Contains(scan.faces, c.Faces[k].FaceID))
            {
                continue;
            }
            for (size_t m = 0; m < port.Faces.size(); ++m)
            {
                std::vector<id::ID> first, second;
                if (!FaceBoxTouchesPortFace(c, k, port, m) || !m_pInterrogation ||
                    !m_pInterrogation->FindEdgesOfFace1OnFace2(c.Faces[k].FaceID, port.Faces[m].FaceID, first,
                                                               second, kTerminalTolerance))
                {
                    continue;
                }
                for (id::ID g : second)
                {
                    CPos3D gs, ge;
                    if (Contains(edges, g) || !EdgeEnds(g, gs, ge))
                    {
                        continue;
                    }
                    const bool twin =
                        std::any_of(edges.begin(), edges.end(),
                                    [&](id::ID h)
                                    {
                                        CPos3D hs, he;
                                        return EdgeEnds(h, hs, he) && SamePoint(hs, gs) && SamePoint(he, ge);
                                    });
                    if (!twin)
                    {
                        edges.push_back(g);
                    }
                }
            }
        }
    }
}

// Port faces against conductor faces.
void CPortContactAnalyzer::CollectPortFacesAgainstConductors(IProgressMonitor* progress, int a, double d,
                                                             const PerimeterScan& scan,
                                                             const std::vector<const ConductorRecord*>& all,
                                                             std::vector<id::ID>& edges) const
{
    const PortRecord& port = scan.port;
    for (size_t m = 0; m < port.Faces.size(); ++m)
    {
        SetPercent(
            progress,
            Scaled(a, 0.4 * d * static_cast<double>(m) / static_cast<double>(port.Faces.size()), 0.6 * d));
        for (const ConductorRecord* pc : all)
        {
            const ConductorRecord& c = *pc;
            if (scan.Excluded(c))
            {
                continue;
            }
            for (size_t k = 0; k < c.Faces.size(); ++k)
            {
                std::vector<id::ID> first, second;
                if (Contains(scan.faces, c.Faces[k].FaceID) || !FaceBoxTouchesPortFace(c, k, port, m) ||
                    !m_pInterrogation ||
                    !m_pInterrogation->FindEdgesOfFace1OnFace2(port.Faces[m].FaceID, c.Faces[k].FaceID, first,
                                                               second, kTerminalTolerance))
                {
                    continue;
                }
                for (id::ID e : first)
                {
                    AppendUnique(edges, e);
                }
                for (id::ID g : second)
                {
                    CPos3D gs, ge;
                    if (Contains(edges, g) || !EdgeEnds(g, gs, ge))
                    {
                        continue;
                    }
                    const bool meets = std::any_of(edges.begin(), edges.end(),
                                                   [&](id::ID h)
                                                   {
                                                       CPos3D hs, he;
                                                       if (PointOnEdge(h, gs) || PointOnEdge(h, ge))
                                                       {
                                                           return true;
                                                       }
                                                       return EdgeEnds(h, hs, he) &&
                                                              (PointOnEdge(g, hs) || PointOnEdge(g, he));
                                                   });
                    if (!meets)
                    {
                        edges.push_back(g);
                    }
                }
            }
        }
    }
}
