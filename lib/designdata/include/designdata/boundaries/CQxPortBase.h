#pragma once
// CQxPortBase: the product's port data base: port data keep an ordered sequence of terminal
// records, each naming its terminal boundary (id::invalidID while unassigned), and persist
// "RenormalizeAllTerminals" (a missing key reads as true).
//
// CTerminalDataBase: the data of a terminal boundary (kind 24); its parent boundary (the data
// base's ParentBndID) is the port that owns it; "TerminalResistance" is its value.

#include "basekit/geom/Pos3D.h"
#include "basekit/value/Value.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/boundaries/CBoundData.h"

#include <vector>

struct CQxTerminalRecord
{
    id::ID TerminalID = id::invalidID;
    AString Name;
    CPos3D Start;
    CPos3D End;
    Value Impedance{0.0, Units::kNoUnits};
};

class CQxPortBase : public CBoundData
{
public:
    CQxPortBase() = default;
    ~CQxPortBase() override = default;

    bool IsPort() const override { return true; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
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

    // index -1 appends a record for the terminal; another index writes the identifier into that
    // record (an index outside the records is reported and ignored).
    void AddTerminal(id::ID terminalID, int index);
    void RemoveTerminal(id::ID terminalID);
    bool HoldsTerminal(id::ID terminalID) const;
    int CountUnassignedRecords() const;
    void RemoveUnassignedRecords();
    void GetTerminalIDs(std::vector<id::ID>& ids) const;
    const std::vector<CQxTerminalRecord>& GetTerminalRecords() const { return m_TerminalRecords; }
    std::vector<CQxTerminalRecord>& GetTerminalRecords() { return m_TerminalRecords; }

    bool GetRenormalizeAllTerminals() const { return m_RenormalizeAllTerminals; }
    void SetRenormalizeAllTerminals(bool on) { m_RenormalizeAllTerminals = on; }

protected:
    CQxPortBase(const CQxPortBase&) = default;
    CQxPortBase& operator=(const CQxPortBase&) = default;
    void CopyPortFrom(const CQxPortBase& other);
    void SetPortDefaults() { m_RenormalizeAllTerminals = true; }

    std::vector<CQxTerminalRecord> m_TerminalRecords;
    bool m_RenormalizeAllTerminals = true;
};

class CTerminalDataBase : public CBoundData
{
public:
    CTerminalDataBase() = default;
    ~CTerminalDataBase() override = default;

    int GetBoundaryType() const override { return boundarykind::kTerminal; }
    bool IsExcitation() const override { return true; }
    bool IsActive() const override { return IsActiveWithParent(); }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    std::unique_ptr<CBoundData> Clone() const override;
    void CopyFrom(const CBoundData& other) override;
    bool IsEqual(const CBoundData& other) const override;
    void SetDefaults() override { m_TerminalResistance = Value(50.0, Units::kDefaultResistance); }
    void GetValues(std::vector<Value*>& values) override { values.push_back(&m_TerminalResistance); }

    Value GetTerminalResistance() const { return m_TerminalResistance; }
    void SetTerminalResistance(const Value& value) { m_TerminalResistance = value; }

protected:
    CTerminalDataBase(const CTerminalDataBase&) = default;

    Value m_TerminalResistance{50.0, Units::kDefaultResistance};
};
