#include "designdata/terminals/CTerminalIdentifier.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/msg/ProgressMonitor.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CQxPortBase.h"
#include "designdata/terminals/CPortContactAnalyzer.h"

#include <algorithm>

CTerminalIdentifier::DeltaState* CTerminalIdentifier::NewRunDeltaState(IOrvaneCommand* command)
{
    std::unique_ptr<DeltaState> delta = m_Mgr.CreateListDeltaState(true, true);
    DeltaState* raw = delta.get();
    command->AddDeltaState(std::move(delta));
    return raw;
}

bool CTerminalIdentifier::AutoIdentifyTerminals(IProgressMonitor* progress, IOrvaneCommand* command,
                                                std::vector<const IPart*>& parts,
                                                std::vector<ConductorRecord>& solids,
                                                std::vector<ConductorRecord>& sheets, bool nameFromConductor)
{
    if (progress)
    {
        progress->SetTaskText("Auto-Identifying Terminals");
        progress->SetProgress(0);
    }
    parts.clear();
    if (m_pModel)
    {
        m_pModel->GetParts(parts);
    }
    std::vector<id::ID> ports;
    m_Mgr.GetPortIDs(ports);
    CConductorLocator locator(m_Mgr, m_pModel, m_pInterrogation);
    if (!locator.LocateConductors(progress, 0, 30, parts, solids, sheets))
    {
        return false;
    }
    DeltaState* undoList = command ? NewRunDeltaState(command) : nullptr;
    const int n = static_cast<int>(ports.size());
    bool result = true;
    for (int i = 0; i < n; ++i)
    {
        const int from = 30 + (70 * i) / n;
        const int to = 30 + (70 * (i + 1)) / n;
        if (!IdentifyTerminalsOnPort(progress, from, to, command, undoList, ports[static_cast<size_t>(i)],
                                     nameFromConductor, parts, solids, sheets))
        {
            result = false;
        }
        if (solids.empty() && sheets.empty() && !Cancelled(progress))
        {
            PostMessage(ddmsg::kTerminalNoConductors);
        }
        solids.clear();
        sheets.clear();
    }
    return result;
}

bool CTerminalIdentifier::IdentifyTerminalsOnPort(IProgressMonitor* progress, int a, int c,
                                                  IOrvaneCommand* command, DeltaState*& undoList,
                                                  id::ID portID, bool nameFromConductor,
                                                  std::vector<const IPart*>& parts,
                                                  std::vector<ConductorRecord>& solids,
                                                  std::vector<ConductorRecord>& sheets)
{
    const int p30 = a - static_cast<int>((c - a) * -0.3);
    const int p90 = a + static_cast<int>((c - a) * 0.9);
    CBoundary* port = nullptr;
    CQxPortBase* portData = PortDataOf(portID, &port);
    if (!portData)
    {
        return false;
    }
    bool filledHere = false;
    if (parts.empty() && m_pModel)
    {
        m_pModel->GetParts(parts);
        filledHere = true;
    }
    CPortContactAnalyzer analyzer(m_Mgr, m_pModel, m_pInterrogation);
    if (solids.empty() && sheets.empty())
    {
        if (!analyzer.LocateConductors(progress, a, p30, parts, solids, sheets))
        {
            return false;
        }
        if (solids.empty() && sheets.empty())
        {
            portData->RemoveUnassignedTerminals();
            if (filledHere)
            {
                PostMessage(ddmsg::kTerminalNoConductors);
            }
            return false;
        }
    }
    const std::vector<id::ID>& references = m_Mgr.GetReferenceConductors();
    auto isReference = [&](const ConductorRecord& r)
    { return std::find(references.begin(), references.end(), r.BodyID) != references.end(); };
    std::erase_if(solids, isReference);
    std::erase_if(sheets, isReference);
    if (solids.empty() && sheets.empty())
    {
        if (filledHere)
        {
            PostMessage(ddmsg::kTerminalNoConductors);
        }
        return false;
    }
    std::vector<id::ID> faces, edges;
    if (!analyzer.FindPortContacts(progress, p30, p90, portID, solids, sheets, faces, edges))
    {
        return false;
    }
    if (command && !undoList)
    {
        undoList = NewRunDeltaState(command);
    }
    if (!AssignTerminalsOnPort(progress, p90, c, command, undoList, portID, nameFromConductor, faces, edges))
    {
        return false;
    }
    if (portData->CountUnassignedRecords() > 0)
    {
        PostMessage(ddmsg::kTerminalUnassigned, {port->GetName()});
        portData->RemoveUnassignedTerminals();
        return false;
    }
    if (portData->GetTerminalRecords().size() <= 1 || portData->TakesSeveralTerminals())
    {
        return true;
    }
    port->AddBoundaryMessage(kErrorMessage, ddmsg::kTerminalIdentificationFailed, true);
    return false;
}

bool CTerminalIdentifier::AssignTerminalsOnPort(IProgressMonitor* progress, int a, int c,
                                                IOrvaneCommand* command, DeltaState* undoList, id::ID portID,
                                                bool nameFromConductor, const std::vector<id::ID>& faces,
                                                const std::vector<id::ID>& edges)
{
    CandidateList candidates; // frees whatever is not handed to a terminal
    const int end = a - static_cast<int>((c - a) * -0.9);
    if (!BuildCandidateAssignments(progress, a, end, portID, faces, edges, candidates))
    {
        return false;
    }
    if (candidates.empty())
    {
        return true;
    }
    return CreateTerminalsFromCandidates(command, undoList, portID, nameFromConductor, candidates);
}
