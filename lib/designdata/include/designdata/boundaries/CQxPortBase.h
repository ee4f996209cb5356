#pragma once
// CQxPortBase: the base of every port record. A port keeps an ordered list of terminal records
// (PortTerminalData; index i is terminal i), each naming its terminal boundary by ID, or -- read
// from the older per-terminal form -- describing a line-defined terminal by a name, a line and
// a reference impedance (ID id::invalidID) until terminal identification turns it into a
// terminal boundary. "RenormalizeAllTerminals" (a missing key reads as true) is the port's own
// key; the terminal list is exchanged by the port records through ReadTerminals /
// WriteTerminals as the function item "TerminalIDList(id, id, ...)".
//
// The older per-terminal form (ReadTerminalBlocks) is a sub-block "Terminals" with one block per
// terminal, named after it: "TermNum" (1-based position), the line "TermLine" ("Start", "End")
// and "RefImp" (0 or absent: 50 ohm). A position inside the list replaces that record; any
// other (also one below 1) appends.
//
// The port location (BuildPortLocation) is the port face's centre, its normal, the face's box
// and, on request, one point per terminal, all in metres.

#include "basekit/geom/Pos3D.h"
#include "basekit/geom/Vec3D.h"
#include "basekit/value/Value.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/boundaries/CBoundData.h"
#include "designdata/boundaries/CTerminalDataBase.h"
#include "designdata/geometry/CGeometryPosition.h"

#include <vector>

class CQuexPortLocationData;

// One terminal record of a port.
struct PortTerminalData
{
    id::ID TerminalID = id::invalidID;
    AString Name;
    CGeometryPosition LineStart;
    CGeometryPosition LineEnd;
    Value RefImpedance{Units::kNoUnits};

    // A record of a terminal boundary.
    static PortTerminalData FromID(id::ID terminalID);
    // A line-defined terminal: invalid ID, the line at the origin, 50 ohm.
    static PortTerminalData FromName(const AString& name);
};

class CQxPortBase : public CBoundData
{
public:
    CQxPortBase() = default;
    ~CQxPortBase() override = default;

    bool IsPort() const override { return true; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    // Boundary IDs are re-established by terminal identification: the records are dropped.
    void RemapIDs(const std::map<id::ID, id::ID>& entityMap,
                  const std::map<id::ID, id::ID>& boundaryMap) override;
    bool CommandAffectsSolution(IOrvaneCommand* command) const override
    {
        (void)command;
        return false;
    }
    // False in the port base and the lumped port, true where several terminals are taken.
    virtual bool TakesSeveralTerminals() const { return false; }
    // The end points (SI coordinates) of the mode's integration line; false when the port has
    // no such line defined. Base: none.
    virtual bool GetModeIntLine(int mode, CPos3D& start, CPos3D& end) const
    {
        (void)mode;
        (void)start;
        (void)end;
        return false;
    }
    // Appends a record per argument of "TerminalIDList" (bounded by the item's real size); 1
    // without the item (nothing changes), else 0.
    [[nodiscard]] virtual int ReadTerminals(io::CBlock& block);
    // False with ddmsg::kPortTerminalsInvalid (once) when there is no record, or a record's
    // boundary does not exist or is not a terminal of this port.
    [[nodiscard]] virtual bool ValidateTerminals();
    virtual bool IsWavePort() const { return false; }
    virtual bool IsWaveguidePort() const { return false; }

    // "TerminalIDList" with every record's ID (invalid ones included), also when empty.
    void WriteTerminals(io::CBlock& block) const;
    // Same counts, same RenormalizeAllTerminals and the same IDs at every index.
    bool AreTerminalsEqual(const CQxPortBase& other) const;
    // Counts or IDs differ (RenormalizeAllTerminals is not compared).
    bool TerminalsDiffer(const CQxPortBase& other) const;

    // The name of record i's boundary; empty for a bad index or a missing boundary.
    AString GetTerminalName(int i) const;
    // The first index whose boundary has the name (case-sensitive); -1 when none.
    int FindTerminalByName(const AString& name) const;
    // Record i's terminal resistance; 0 ohm for a bad index or a missing terminal.
    Value GetTerminalResistance(int i) const;
    void SetTerminalResistance(int i, const Value& value);

    // i = -1 appends a record for the ID; another index sets that record's ID (an index
    // outside the records is reported and ignored).
    void SetTerminalID(id::ID terminalID, int i);
    // Removes the first record with the ID.
    void RemoveTerminal(id::ID terminalID);
    bool HasTerminal(id::ID terminalID) const;
    void ClearTerminals() { m_TerminalRecords.clear(); }
    int CountUnassignedRecords() const;
    // Keeps only the records with a valid ID.
    void RemoveUnassignedTerminals();
    // Empties ids, then the valid IDs in record order.
    void GetTerminalIDs(std::vector<id::ID>& ids) const;
    const std::vector<PortTerminalData>& GetTerminalRecords() const { return m_TerminalRecords; }
    std::vector<PortTerminalData>& GetTerminalRecords() { return m_TerminalRecords; }

    // The line of line-defined record i evaluated on the model (model length units); false
    // for a bad index, a record with a valid ID, or an end that cannot be evaluated.
    [[nodiscard]] bool GetLineTerminalPoints(size_t i, CPos3D& start, CPos3D& end) const;
    // For each line-defined record whose both ends evaluate, its start and end (parallel lists).
    void GetLineTerminalEndPoints(std::vector<CPos3D>& starts, std::vector<CPos3D>& ends) const;

    // The first face of the assignment with its centre and normal (see the .cpp); invalid
    // when the assignment has no face.
    id::ID FindPortFace(const VariableValues* variation, CPos3D& center, CVec3D& normal) const;
    // Adds the port's location to the collection; false (nothing added) without a port face.
    [[nodiscard]] bool BuildPortLocation(const VariableValues* variation, CQuexPortLocationData& locations,
                                         bool withTerminals) const;

    bool GetRenormalizeAllTerminals() const { return m_RenormalizeAllTerminals; }
    void SetRenormalizeAllTerminals(bool on) { m_RenormalizeAllTerminals = on; }

protected:
    CQxPortBase(const CQxPortBase&) = default;
    CQxPortBase& operator=(const CQxPortBase&) = default;
    void CopyPortFrom(const CQxPortBase& other);
    void SetPortDefaults() { m_RenormalizeAllTerminals = true; }
    // The older per-terminal form (see the file comment); 1 without "Terminals", a negative
    // line result at once, else 0.
    [[nodiscard]] int ReadTerminalBlocks(io::CBlock& block, const Value& defaultImpedance);
    // The terminal record of the boundary with the ID, or null.
    CTerminalDataBase* FindTerminalData(id::ID terminalID) const;

    std::vector<PortTerminalData> m_TerminalRecords;
    bool m_RenormalizeAllTerminals = true;
};
