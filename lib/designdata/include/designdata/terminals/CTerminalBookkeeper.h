#pragma once
// CTerminalBookkeeper: keeps every terminal paired with its port after boundary and geometry
// commands. A terminal names its parent port; the port's terminal records list the terminal.
//
// After a boundary command (command information of kind id::kBoundaryInfo):
//   - terminals of deleted ports are deleted in the same command (undo restores both);
//   - deleted terminals leave the ports that list them;
//   - a new terminal without a port goes to the first port (lumped ports first) it lies on;
//     a new terminal with a port that does not list it is added to that port's records;
//   - a new port collects the port-less terminals lying on it and drops records of terminals
//     that are gone or no longer lie on it;
//   - an edited port deletes the terminals naming it that it no longer lists (except new ones).
// After a geometry command (kind id::kGeometryInfo, info type bit 1 = the model changed), for
// every edited body: terminals on the body leave ports they no longer lie on and find another
// (a lumped port takes a terminal only while it has no records); ports on the body pick up the
// terminals that now lie on them.
//
// Parent identifiers come from design blocks: a parent is used only when it names an existing
// port; any other parent counts as no parent. A terminal with an empty assignment never lies on
// a port and is never detached by geometry edits.

#include "designdata/terminals/CTerminalGeometryAccess.h"

class IOrvaneCommand;
class OrvaneCommandInfo;

class CTerminalBookkeeper : public CTerminalGeometryAccess
{
public:
    using CTerminalGeometryAccess::CTerminalGeometryAccess;

    // Repairs the pairing of terminals and ports; nothing without a boundary or geometry info.
    void UpdateTerminalsAfterCommand(IOrvaneCommand* command);
    // Whether every entity of the list lies on the port; false for a null or empty list.
    bool AreEntitiesOnPort(const CEntityIDList* entities, id::ID portID) const;
    // Whether some entity of the boundary's assignment is the body or one of its faces or edges.
    bool BoundaryUsesBody(id::ID boundaryID, id::ID bodyID) const;
    // For each port in order, the first listed terminal (not yet attached here) lying on it is
    // attached to it. False when an attachment fails.
    [[nodiscard]] bool ReattachTerminalsToPorts(IOrvaneCommand* command,
                                                const std::vector<id::ID>& terminalIDs);

    int GetNumTerminals() const;
    // The data of terminal index (manager order), or null when out of range.
    CTerminalDataBase* GetTerminalData(int index) const;

    // The terminal's parent when it names an existing port, else id::invalidID.
    id::ID GetParentPort(id::ID terminalID) const;

private:
    bool TerminalOnPort(id::ID terminalID, id::ID portID) const;
    void Detach(IOrvaneCommand* command, id::ID terminalID, id::ID portID) const;
    void ClearParent(IOrvaneCommand* command, id::ID terminalID) const;
    bool ListedByOtherPort(const std::vector<id::ID>& ports, id::ID terminalID, id::ID exceptPort) const;
    // Attaches the terminal to the first port of ports (other than skipPort) it lies on that is
    // not a lumped port or has no records yet; else clears its parent.
    void FindNewPort(IOrvaneCommand* command, const std::vector<id::ID>& ports, id::ID terminalID,
                     id::ID skipPort);
    void DeleteTerminal(IOrvaneCommand* command, id::ID terminalID, OrvaneCommandInfo* info);

    void UpdateAfterBoundaryCommand(IOrvaneCommand* command, OrvaneCommandInfo& info,
                                    const std::vector<id::ID>& terminals, const std::vector<id::ID>& ports);
    void UpdateAfterGeometryCommand(IOrvaneCommand* command, const OrvaneCommandInfo& info,
                                    const std::vector<id::ID>& terminals, const std::vector<id::ID>& ports);
};
