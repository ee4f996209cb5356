#pragma once
// CTerminalIdentifier: automatic identification of terminals on every port of a terminal
// design ("Auto-Identifying Terminals"). Per port (lumped ports first, then the other ports):
// locate conductors, drop the reference conductors, find the port's contacts, group them into
// candidates and create the terminals. Progress: conductors over 0..30 %, port i of N over
// 30 + 70*i/N .. 30 + 70*(i+1)/N. A failing port does not stop the run.
//
// Messages (severity error, group 4): ddmsg::kTerminalNoConductors a port without any conductor other than
// reference conductors; ddmsg::kTerminalPortContacts no contact (CPortContactAnalyzer);
// ddmsg::kTerminalUnassigned (port name) unassigned records remain; ddmsg::kTerminalIdentificationFailed
// (kind name, port name) several terminals on a port that takes one.

#include "designdata/terminals/CTerminalCreator.h"

class CTerminalIdentifier : public CTerminalCreator
{
public:
    using CTerminalCreator::CTerminalCreator;
    ~CTerminalIdentifier() override = default;

    // parts is filled here; solids and sheets are work lists. True when every port passed.
    [[nodiscard]] bool AutoIdentifyTerminals(IProgressMonitor* progress, IOrvaneCommand* command,
                                             std::vector<const IPart*>& parts,
                                             std::vector<ConductorRecord>& solids,
                                             std::vector<ConductorRecord>& sheets, bool nameFromConductor);
    // undoList: the run's delta state, created (and attached to the command) on first use.
    [[nodiscard]] virtual bool
    IdentifyTerminalsOnPort(IProgressMonitor* progress, int startPercent, int endPercent,
                            IOrvaneCommand* command, DeltaState*& undoList, id::ID portID,
                            bool nameFromConductor, std::vector<const IPart*>& parts,
                            std::vector<ConductorRecord>& solids, std::vector<ConductorRecord>& sheets);
    [[nodiscard]] bool AssignTerminalsOnPort(IProgressMonitor* progress, int startPercent, int endPercent,
                                             IOrvaneCommand* command, DeltaState* undoList, id::ID portID,
                                             bool nameFromConductor, const std::vector<id::ID>& faces,
                                             const std::vector<id::ID>& edges);

private:
    DeltaState* NewRunDeltaState(IOrvaneCommand* command);
};
