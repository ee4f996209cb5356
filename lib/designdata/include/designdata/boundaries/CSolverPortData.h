#pragma once
// CSolverPortData: the solver-side data of one port: a mode entry per mode of a modal design
// (integration line in metres and alignment group), a terminal entry per terminal otherwise
// (the terminal's boundary, its faces, its edges with their end and middle points in metres
// and the two faces holding each edge, and whether it is active), and the time profiles of
// the terminals of a transient design by terminal boundary ID.

#include "basekit/AString.h"
#include "basekit/geom/Pos3D.h"
#include "basekit/id/ID.h"
#include "designdata/sweeps/CTimeProfile.h"

#include <map>
#include <vector>

class CSolverPortData
{
public:
    struct ModeEntry
    {
        bool UseIntLine = false;
        CPos3D Start;
        CPos3D End;
        int AlignmentGroup = 0;
    };
    struct EdgeEntry
    {
        id::ID Face1 = id::invalidID;
        id::ID Face2 = id::invalidID;
        CPos3D Start;
        CPos3D Middle;
        CPos3D End;
    };
    struct TerminalEntry
    {
        AString Name;
        id::ID TerminalID = id::invalidID;
        std::vector<id::ID> FaceIDs;
        std::vector<EdgeEntry> Edges;
        bool Active = true;
    };

    void AddMode(bool useIntLine, const CPos3D& start, const CPos3D& end, int alignmentGroup)
    {
        m_Modes.push_back({useIntLine, start, end, alignmentGroup});
    }
    void AddTerminal(const AString& name, id::ID terminalID, const std::vector<id::ID>& faces,
                     const std::vector<EdgeEntry>& edges, bool active)
    {
        m_Terminals.push_back({name, terminalID, faces, edges, active});
    }
    // The entry is made on first access.
    CTimeProfile& TerminalTimeProfile(id::ID terminalID) { return m_TimeProfiles[terminalID]; }

    const std::vector<ModeEntry>& GetModes() const { return m_Modes; }
    const std::vector<TerminalEntry>& GetTerminals() const { return m_Terminals; }
    const std::map<id::ID, CTimeProfile>& GetTimeProfiles() const { return m_TimeProfiles; }

private:
    std::vector<ModeEntry> m_Modes;
    std::vector<TerminalEntry> m_Terminals;
    std::map<id::ID, CTimeProfile> m_TimeProfiles;
};
