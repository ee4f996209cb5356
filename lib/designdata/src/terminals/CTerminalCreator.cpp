#include "designdata/terminals/CTerminalCreator.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/name/NameServer.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CBoundaryCmdInfo.h"
#include "designdata/boundaries/CQxPortBase.h"
#include "designdata/geometry/IGeometryManager.h"

#include <set>

bool CTerminalCreator::CandidateCarries(const CEntityIDList& candidate, const CPos3D& point) const
{
    for (const auto& e : candidate.GetEntities())
    {
        if (e->GetEntityType() == CEntityID::kFace && PointOnFace(e->GetID(), point))
        {
            return true;
        }
        if (e->GetEntityType() == CEntityID::kEdge && PointOnEdge(e->GetID(), point))
        {
            return true;
        }
    }
    return false;
}

std::vector<int> CTerminalCreator::MatchRecords(const std::vector<RecordPoint>& points,
                                                const CandidateList& candidates, bool& complete) const
{
    std::vector<int> match;
    std::vector<bool> used(candidates.size(), false);
    complete = true;
    for (const RecordPoint& p : points)
    {
        if (match.size() <= p.record)
        {
            match.resize(p.record + 1, -1);
        }
        int found = -1;
        for (size_t c = 0; c < candidates.size(); ++c)
        {
            if (candidates[c] && CandidateCarries(*candidates[c], p.point))
            {
                found = static_cast<int>(c);
                break;
            }
        }
        if (found < 0 || used[static_cast<size_t>(found)])
        {
            // No candidate, or one already given to an earlier record.
            complete = false;
            continue;
        }
        used[static_cast<size_t>(found)] = true;
        match[p.record] = found;
    }
    return match;
}

bool CTerminalCreator::CreateTerminalsFromCandidates(IOrvaneCommand* command, DeltaState* undoList,
                                                     id::ID portID, bool nameFromConductor,
                                                     CandidateList& candidates)
{
    BK_ASSERT_MSG(!candidates.empty(), "candidateAssignments.size() > 0");
    if (candidates.empty())
    {
        return true;
    }
    CQxPortBase* portData = PortDataOf(portID);
    if (!portData)
    {
        candidates.clear();
        return false;
    }
    if (portData->CountUnassignedRecords() > 0)
    {
        std::vector<RecordPoint> starts, ends;
        const auto& records = portData->GetTerminalRecords();
        for (size_t r = 0; r < records.size(); ++r)
        {
            // Line-defined records whose line cannot be evaluated match nothing.
            CPos3D start;
            CPos3D end;
            if (portData->GetLineTerminalPoints(r, start, end))
            {
                starts.push_back({r, start});
                ends.push_back({r, end});
            }
        }
        bool complete = false;
        std::vector<int> match = MatchRecords(ends, candidates, complete);
        if (!complete)
        {
            match = MatchRecords(starts, candidates, complete);
        }
        for (size_t r = 0; r < match.size(); ++r)
        {
            if (match[r] < 0)
            {
                continue;
            }
            std::unique_ptr<CEntityIDList> assignment = std::move(candidates[static_cast<size_t>(match[r])]);
            const id::ID terminalID = CreateTerminal(command, undoList, portID, nameFromConductor,
                                                     std::move(assignment), static_cast<int>(r));
            if (!BK_ASSERT_MSG(id::IsValid(terminalID), "terminalID != id::invalidID"))
            {
                candidates.clear();
                return false;
            }
        }
        std::erase_if(candidates, [](const std::unique_ptr<CEntityIDList>& c) { return !c; });
    }
    std::unique_ptr<DeltaState> delta = m_Mgr.CreateListDeltaState(true, true);
    bool ok = true;
    for (auto& candidate : candidates)
    {
        const id::ID terminalID = CreateTerminal(command, command ? delta.get() : nullptr, portID,
                                                 nameFromConductor, std::move(candidate), -1);
        if (!BK_ASSERT_MSG(id::IsValid(terminalID), "terminalID != id::invalidID"))
        {
            ok = false;
            break;
        }
    }
    if (command)
    {
        command->AddDeltaState(std::move(delta));
    }
    candidates.clear();
    return ok;
}

id::ID CTerminalCreator::CreateTerminal(IOrvaneCommand* command, DeltaState* deltaState, id::ID portID,
                                        bool nameFromConductor, std::unique_ptr<CEntityIDList> assignment,
                                        int recordIndex)
{
    CBoundary* port = m_Mgr.GetBoundaryByID(portID);
    if (!port || !assignment)
    {
        return id::invalidID;
    }
    AString name;
    if (nameFromConductor)
    {
        name = MakeTerminalName(*assignment);
    }
    else
    {
        AString base;
        if (port->GetEntityList())
        {
            GetFirstConductorName(*port->GetEntityList(), base);
        }
        name = m_Mgr.GetUniqueName(base + "_" + m_Suffix, 1);
    }
    std::unique_ptr<CBoundData> data = m_Mgr.NewTerminalData();
    if (!data)
    {
        return id::invalidID;
    }
    data->SetBoundaryMgr(&m_Mgr);
    auto owned = std::make_unique<CBoundary>(std::move(data), std::move(assignment));
    owned->SetName(name);
    CBoundary* terminal = m_Mgr.AddBoundary(std::move(owned), command ? deltaState : nullptr);
    if (!terminal)
    {
        return id::invalidID;
    }
    if (command)
    {
        if (CBoundaryCmdInfo* info = m_Mgr.GetBoundaryCmdInfo(command))
        {
            info->AddInfoSubType(OrvaneCommandInfo::kNew);
            info->AddNewElement(terminal->GetID());
        }
    }
    // A terminal that cannot join its port is a failed creation (the caller reports it).
    if (!m_Mgr.AttachTerminalToPort(command, portID, terminal->GetID(), recordIndex))
    {
        return id::invalidID;
    }
    return terminal->GetID();
}

AString CTerminalCreator::MakeTerminalName(const CEntityIDList& assignment) const
{
    AString base = m_Suffix;
    AString conductor;
    if (GetFirstConductorName(assignment, conductor))
    {
        base = conductor + "_" + m_Suffix;
    }
    return m_Mgr.GetUniqueName(base, 1);
}

bool CTerminalCreator::GetFirstConductorName(const CEntityIDList& assignment, AString& name) const
{
    const IGeometryManager* geometry = m_Mgr.GetGeometryMgr();
    if (!geometry)
    {
        return false;
    }
    std::set<AString, OrvaneNameServerCompare> names;
    for (const auto& e : assignment.GetEntities())
    {
        id::ID body = id::invalidID;
        switch (e->GetEntityType())
        {
        case CEntityID::kBody:
            body = e->GetID();
            break;
        case CEntityID::kFace:
            body = geometry->GetBodyOfFace(e->GetID());
            break;
        case CEntityID::kEdge:
            body = geometry->GetBodyOfEdge(e->GetID());
            break;
        default:
            continue;
        }
        if (const IPart* part = geometry->FindPart(body))
        {
            names.insert(part->GetName());
        }
    }
    if (names.empty())
    {
        return false;
    }
    name = *names.begin();
    return true;
}
