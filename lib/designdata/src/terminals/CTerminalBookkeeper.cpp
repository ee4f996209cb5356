#include "designdata/terminals/CTerminalBookkeeper.h"

#include "basekit/diag/Assert.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/cmd/OrvaneCommandInfo.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CBoundaryCmdInfo.h"
#include "designdata/boundaries/CQxPortBase.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/geometry/CEntityIDList.h"

#include <algorithm>

id::ID CTerminalBookkeeper::GetParentPort(id::ID terminalID) const
{
    const CTerminalDataBase* data = m_Mgr.GetTerminalData(terminalID);
    if (!data)
    {
        return id::invalidID;
    }
    const id::ID parent = data->GetParentBndID();
    return id::IsValid(parent) && m_Mgr.GetPortData(parent) ? parent : id::invalidID;
}

bool CTerminalBookkeeper::AreEntitiesOnPort(const CEntityIDList* entities, id::ID portID) const
{
    if (!entities || entities->IsEmpty())
    {
        return false;
    }
    CBoundary* port = nullptr;
    if (!PortDataOf(portID, &port) || !m_pInterrogation)
    {
        return false;
    }
    std::vector<id::ID> portFaces;
    CollectFaceIDs(port, portFaces);

    auto faceOnPort = [&](id::ID face)
    {
        return std::any_of(portFaces.begin(), portFaces.end(),
                           [&](id::ID portFace) { return FacesOverlap(portFace, face); });
    };
    auto edgeOnPort = [&](id::ID edge)
    {
        CPos3D start, end;
        if (!EdgeEnds(edge, start, end))
        {
            return false;
        }
        for (id::ID portFace : portFaces)
        {
            if (PointOnFace(portFace, start) || PointOnFace(portFace, end))
            {
                return true;
            }
        }
        for (id::ID portFace : portFaces)
        {
            for (id::ID portEdge : EdgesOfFace(portFace))
            {
                if (m_pInterrogation->GetEdgeClearance(portEdge, edge) < kTerminalTolerance)
                {
                    return true;
                }
            }
        }
        return false;
    };

    for (const auto& e : entities->GetEntities())
    {
        bool on = false;
        switch (e->GetEntityType())
        {
        case CEntityID::kFace:
            on = faceOnPort(e->GetID());
            break;
        case CEntityID::kBody:
        {
            const id::ID face = FirstFaceOfBody(e->GetID());
            on = id::IsValid(face) && faceOnPort(face);
            break;
        }
        case CEntityID::kEdge:
            on = edgeOnPort(e->GetID());
            break;
        default:
            break;
        }
        if (!on)
        {
            return false;
        }
    }
    return true;
}

bool CTerminalBookkeeper::BoundaryUsesBody(id::ID boundaryID, id::ID bodyID) const
{
    const CBoundary* boundary = m_Mgr.GetBoundaryByID(boundaryID);
    if (!boundary || !boundary->GetEntityList() || !id::IsValid(bodyID))
    {
        return false;
    }
    for (const auto& e : boundary->GetEntityList()->GetEntities())
    {
        switch (e->GetEntityType())
        {
        case CEntityID::kBody:
            if (e->GetID() == bodyID)
            {
                return true;
            }
            break;
        case CEntityID::kFace:
            if (OwnerOfFace(e->GetID()) == bodyID)
            {
                return true;
            }
            break;
        case CEntityID::kEdge:
            if (OwnerOfEdge(e->GetID()) == bodyID)
            {
                return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

bool CTerminalBookkeeper::ReattachTerminalsToPorts(IOrvaneCommand* command,
                                                   const std::vector<id::ID>& terminalIDs)
{
    std::vector<id::ID> ports;
    m_Mgr.GetPortIDs(ports);
    std::vector<bool> used(terminalIDs.size(), false);
    for (id::ID portID : ports)
    {
        for (size_t i = 0; i < terminalIDs.size(); ++i)
        {
            if (used[i] || !TerminalOnPort(terminalIDs[i], portID))
            {
                continue;
            }
            used[i] = true;
            if (!m_Mgr.PortListsTerminal(portID, terminalIDs[i]) &&
                !m_Mgr.AttachTerminalToPort(command, portID, terminalIDs[i], -1))
            {
                return false;
            }
            break;
        }
    }
    return true;
}

int CTerminalBookkeeper::GetNumTerminals() const
{
    std::vector<id::ID> terminals;
    m_Mgr.GetTerminalIDs(terminals);
    return static_cast<int>(terminals.size());
}

CTerminalDataBase* CTerminalBookkeeper::GetTerminalData(int index) const
{
    std::vector<id::ID> terminals;
    m_Mgr.GetTerminalIDs(terminals);
    if (index < 0 || static_cast<size_t>(index) >= terminals.size())
    {
        return nullptr;
    }
    return m_Mgr.GetTerminalData(terminals[static_cast<size_t>(index)]);
}

bool CTerminalBookkeeper::TerminalOnPort(id::ID terminalID, id::ID portID) const
{
    const CBoundary* terminal = m_Mgr.GetBoundaryByID(terminalID);
    return terminal && m_Mgr.GetPortData(portID) && AreEntitiesOnPort(terminal->GetEntityList(), portID);
}

void CTerminalBookkeeper::Detach(IOrvaneCommand* command, id::ID terminalID, id::ID portID) const
{
    CBoundary* port = m_Mgr.GetBoundaryByID(portID);
    CQxPortBase* data = m_Mgr.GetPortData(portID);
    if (!port || !data)
    {
        return;
    }
    m_Mgr.RecordEditedBoundary(command, port);
    data->RemoveTerminal(terminalID);
}

void CTerminalBookkeeper::ClearParent(IOrvaneCommand* command, id::ID terminalID) const
{
    CBoundary* terminal = m_Mgr.GetBoundaryByID(terminalID);
    CTerminalDataBase* data = m_Mgr.GetTerminalData(terminalID);
    if (!terminal || !data)
    {
        return;
    }
    m_Mgr.RecordEditedBoundary(command, terminal);
    data->SetParentBndID(id::invalidID);
}

bool CTerminalBookkeeper::ListedByOtherPort(const std::vector<id::ID>& ports, id::ID terminalID,
                                            id::ID exceptPort) const
{
    return std::any_of(ports.begin(), ports.end(),
                       [&](id::ID p) { return p != exceptPort && m_Mgr.PortListsTerminal(p, terminalID); });
}

void CTerminalBookkeeper::FindNewPort(IOrvaneCommand* command, const std::vector<id::ID>& ports,
                                      id::ID terminalID, id::ID skipPort)
{
    for (id::ID p : ports)
    {
        const CQxPortBase* data = m_Mgr.GetPortData(p);
        if (p == skipPort || !data || !TerminalOnPort(terminalID, p))
        {
            continue;
        }
        if (data->GetBoundaryType() == m_Mgr.GetLumpedPortType() && !data->GetTerminalRecords().empty())
        {
            continue;
        }
        if (m_Mgr.AttachTerminalToPort(command, p, terminalID, -1))
        {
            return;
        }
    }
    ClearParent(command, terminalID);
}

void CTerminalBookkeeper::DeleteTerminal(IOrvaneCommand* command, id::ID terminalID, OrvaneCommandInfo* info)
{
    CBoundary* terminal = m_Mgr.GetBoundaryByID(terminalID);
    if (!terminal || !command)
    {
        return;
    }
    std::unique_ptr<CBoundaryMgr::BoundaryDeltaState> delta = m_Mgr.CreateListDeltaState(true, true);
    m_Mgr.RemoveBoundary(terminal, delta.get());
    command->AddDeltaState(std::move(delta));
    if (info)
    {
        info->AddDeletedElement(terminalID);
        info->AddInfoSubType(OrvaneCommandInfo::kDeleted);
    }
}

void CTerminalBookkeeper::UpdateTerminalsAfterCommand(IOrvaneCommand* command)
{
    if (!command)
    {
        return;
    }
    OrvaneCommandInfo* boundaryInfo = command->GetInfo(id::kBoundaryInfo);
    const OrvaneCommandInfo* geometryInfo = command->GetInfo(id::kGeometryInfo);
    if (!boundaryInfo && !geometryInfo)
    {
        return;
    }
    std::vector<id::ID> terminals, ports;
    m_Mgr.GetTerminalIDs(terminals);
    m_Mgr.GetPortIDs(ports);
    if (boundaryInfo)
    {
        UpdateAfterBoundaryCommand(command, *boundaryInfo, terminals, ports);
    }
    if (geometryInfo && geometryInfo->HasInfoType(OrvaneCommandInfo::kAffectsSolution))
    {
        UpdateAfterGeometryCommand(command, *geometryInfo, terminals, ports);
    }
}

void CTerminalBookkeeper::UpdateAfterBoundaryCommand(IOrvaneCommand* command, OrvaneCommandInfo& info,
                                                     const std::vector<id::ID>& terminals,
                                                     const std::vector<id::ID>& ports)
{
    // The lists grow while the repairs are recorded: work on what the command did itself.
    const std::vector<id::ID> deleted = info.GetDeletedElements();
    const std::vector<id::ID> added = info.GetNewElements();
    const std::vector<id::ID> edited = info.GetEditedElements();

    // Deleted ports take their terminals along (compared by value only: the port is gone).
    for (id::ID x : deleted)
    {
        std::vector<CBoundary*> orphans;
        for (id::ID t : terminals)
        {
            const CTerminalDataBase* data = m_Mgr.GetTerminalData(t);
            if (data && data->GetParentBndID() == x)
            {
                orphans.push_back(m_Mgr.GetBoundaryByID(t));
            }
        }
        if (orphans.empty())
        {
            continue;
        }
        std::unique_ptr<CBoundaryMgr::BoundaryDeltaState> delta = m_Mgr.CreateListDeltaState(true, true);
        for (CBoundary* orphan : orphans)
        {
            m_Mgr.RemoveBoundary(orphan, delta.get());
            info.AddDeletedElement(orphan->GetID());
        }
        info.AddInfoSubType(OrvaneCommandInfo::kDeleted);
        command->AddDeltaState(std::move(delta));
    }

    // Deleted terminals leave their ports.
    for (id::ID x : deleted)
    {
        for (id::ID p : ports)
        {
            if (m_Mgr.PortListsTerminal(p, x))
            {
                Detach(command, x, p);
            }
        }
    }

    // New terminals find their port.
    for (id::ID d : added)
    {
        const CBoundary* terminal = m_Mgr.GetBoundaryByID(d);
        if (!terminal || !m_Mgr.GetTerminalData(d))
        {
            continue;
        }
        const id::ID parent = GetParentPort(d);
        if (!id::IsValid(parent))
        {
            for (id::ID p : ports)
            {
                if (!AreEntitiesOnPort(terminal->GetEntityList(), p))
                {
                    continue;
                }
                if (!m_Mgr.PortListsTerminal(p, d))
                {
                    m_Mgr.GetTerminalData(d)->SetParentBndID(p);
                    m_Mgr.RecordEditedBoundary(command, m_Mgr.GetBoundaryByID(p));
                    m_Mgr.GetPortData(p)->SetTerminalID(d, -1);
                }
                break;
            }
        }
        else if (!m_Mgr.PortListsTerminal(parent, d))
        {
            m_Mgr.RecordEditedBoundary(command, m_Mgr.GetBoundaryByID(parent));
            m_Mgr.GetPortData(parent)->SetTerminalID(d, -1);
        }
    }

    // New ports collect their terminals and drop records that do not belong to them.
    for (id::ID f : added)
    {
        CQxPortBase* portData = m_Mgr.GetPortData(f);
        if (!portData)
        {
            continue;
        }
        std::vector<id::ID> collected;
        for (id::ID t : terminals)
        {
            if (m_Mgr.GetBoundaryByID(t) && !id::IsValid(GetParentPort(t)) && TerminalOnPort(t, f))
            {
                collected.push_back(t);
            }
        }
        // The collected terminals and the port were just found: a refusal is a fault.
        BK_ASSERT_MSG(m_Mgr.AttachTerminalsToPort(command, f, collected), "AttachTerminalsToPort");

        auto& records = portData->GetTerminalRecords();
        for (size_t r = 0; r < records.size();)
        {
            const id::ID t = records[r].TerminalID;
            const CBoundary* terminal = id::IsValid(t) ? m_Mgr.GetBoundaryByID(t) : nullptr;
            const bool stray =
                id::IsValid(t) &&
                (!terminal || (terminal->GetEntityList() && !terminal->GetEntityList()->IsEmpty() &&
                               !AreEntitiesOnPort(terminal->GetEntityList(), f)));
            if (stray)
            {
                m_Mgr.RecordEditedBoundary(command, m_Mgr.GetBoundaryByID(f));
                records.erase(records.begin() + static_cast<std::ptrdiff_t>(r));
            }
            else
            {
                ++r;
            }
        }
    }

    // Edited ports drop the terminals naming them that they no longer list.
    for (id::ID g : edited)
    {
        if (!m_Mgr.GetPortData(g))
        {
            continue;
        }
        for (id::ID t : terminals)
        {
            const CTerminalDataBase* data = m_Mgr.GetTerminalData(t);
            if (data && data->GetParentBndID() == g && !m_Mgr.PortListsTerminal(g, t) && !Contains(added, t))
            {
                DeleteTerminal(command, t, &info);
                info.AddInfoType(OrvaneCommandInfo::kAffectsSolution);
            }
        }
    }
}

void CTerminalBookkeeper::UpdateAfterGeometryCommand(IOrvaneCommand* command, const OrvaneCommandInfo& info,
                                                     const std::vector<id::ID>& terminals,
                                                     const std::vector<id::ID>& ports)
{
    const std::vector<id::ID> bodies = info.GetEditedElements();
    for (id::ID b : bodies)
    {
        // Terminals on the body.
        for (id::ID t : terminals)
        {
            if (!m_Mgr.GetTerminalData(t) || !BoundaryUsesBody(t, b))
            {
                continue;
            }
            const id::ID parent = GetParentPort(t);
            if (id::IsValid(parent) && TerminalOnPort(t, parent))
            {
                continue;
            }
            if (id::IsValid(parent))
            {
                Detach(command, t, parent);
            }
            FindNewPort(command, ports, t, parent);
        }

        // Ports on the body.
        for (id::ID c : ports)
        {
            const CQxPortBase* portData = m_Mgr.GetPortData(c);
            if (!portData || !BoundaryUsesBody(c, b))
            {
                continue;
            }
            for (id::ID e : terminals)
            {
                const CBoundary* terminal = m_Mgr.GetBoundaryByID(e);
                if (!terminal || !m_Mgr.GetTerminalData(e) || !terminal->GetEntityList() ||
                    terminal->GetEntityList()->IsEmpty())
                {
                    continue;
                }
                const bool on = TerminalOnPort(e, c);
                const bool listed = m_Mgr.PortListsTerminal(c, e);
                if (on && !listed && !ListedByOtherPort(ports, e, c))
                {
                    if (portData->GetBoundaryType() != m_Mgr.GetLumpedPortType() ||
                        portData->GetTerminalRecords().empty())
                    {
                        BK_ASSERT_MSG(m_Mgr.AttachTerminalToPort(command, c, e, -1), "AttachTerminalToPort");
                    }
                }
                else if (!on && listed)
                {
                    Detach(command, e, c);
                    if (!ListedByOtherPort(ports, e, c))
                    {
                        FindNewPort(command, ports, e, c);
                    }
                }
            }
        }
    }
}
