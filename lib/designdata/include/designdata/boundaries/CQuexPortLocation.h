#pragma once
// CQuexPortLocation: where a port sits in the model: its name, a reference point, the normal,
// the bounding box and one point per terminal (by terminal name). A block object "Port":
//     Name, X, Y, Z, NormalX.., BBoxLowX.., BBoxHighX.., and, only when there are terminals,
//     a sub-block "Terminals" with one "Terminal" (Name, X, Y, Z) per terminal in name order.
// Key results never stop an exchange; the last failing one is the answer.
//
// CQuexPortLocationData: the locations of several ports by name, block "Ports" with one
// "Port" sub-block per location in name order. Names compare case-sensitively; adding a name
// already present keeps the first.

#include "basekit/AString.h"
#include "basekit/geom/Pos3D.h"
#include "basekit/geom/Vec3D.h"
#include "basekit/io/Streamio.h"

#include <map>

class CQuexPortLocation : public io::CStreamio_block_object
{
public:
    using TerminalMap = std::map<AString, CPos3D>;

    CQuexPortLocation() = default;
    CQuexPortLocation(const CQuexPortLocation& other);
    CQuexPortLocation& operator=(const CQuexPortLocation& other);

    AString GetItemName() const override { return "Port"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    void Set(const AString& name, const CPos3D& position, const CVec3D& normal, const CPos3D& low,
             const CPos3D& high);
    // A name already present keeps its first point.
    void AddTerminal(const AString& name, const CPos3D& point);
    // "Port:Terminal" finds the terminal of this port only; the port's own name gives its first
    // terminal (in name order); any other text is a terminal name. False without terminals.
    [[nodiscard]] bool FindTerminal(const AString& query, CPos3D& point) const;

    bool HasTerminals() const { return !m_Terminals.empty(); }
    AString GetName() const { return m_Name; }
    CPos3D GetPosition() const { return m_Position; }
    CVec3D GetNormal() const { return m_Normal; }
    void GetBoundingBox(CPos3D& low, CPos3D& high) const
    {
        low = m_Low;
        high = m_High;
    }
    void GetTerminals(TerminalMap& terminals) const { terminals = m_Terminals; }

private:
    AString m_Name;
    CPos3D m_Position;
    CVec3D m_Normal;
    CPos3D m_Low;
    CPos3D m_High;
    TerminalMap m_Terminals;
};

class CQuexPortLocationData : public io::CStreamio_block_object
{
public:
    CQuexPortLocationData() = default;
    ~CQuexPortLocationData() override = default;

    AString GetItemName() const override { return "Ports"; }
    // Reading adds every sub-block's location (the collection is not emptied first).
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    void AddLocation(const CQuexPortLocation& location);
    // The port is the part before ":" of "Port:Terminal", else the whole name.
    [[nodiscard]] bool GetPortGeometry(const AString& name, CPos3D& position, CVec3D& normal, CPos3D& low,
                                       CPos3D& high) const;
    // The first location (in port-name order) whose FindTerminal answers.
    [[nodiscard]] bool FindTerminalPoint(const AString& query, CPos3D& point) const;
    // The port's terminals; the map is left alone for an unknown port.
    void GetTerminals(const AString& portName, CQuexPortLocation::TerminalMap& terminals) const;
    // Whether the first location has terminals (false when empty).
    bool HasTerminals() const;
    const std::map<AString, CQuexPortLocation>& GetLocations() const { return m_Locations; }

private:
    std::map<AString, CQuexPortLocation> m_Locations;
};
