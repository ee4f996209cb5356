#pragma once
// CGeomCoordSystemManager: the geometry manager's access point for coordinate systems. The
// systems and the current one live in the operations manager; this class forwards to the one
// its geometry manager holds at the time of the call (never a pointer kept from construction:
// the geometry manager may replace its operations manager).
//
// It also keeps a block persistence of its own ("CoordinateSystems": one block per relative
// system), which the "GeometryCore" block does not use; the systems read that way are held
// here, apart from the model. Each entry of that persistence reports the assertion "0" first;
// reading expects only the global system in its map ("m_coordSystems.size() == 1"); a system
// read twice under one ID is reported and the later one kept. A block that does not read as a
// system (-1) is dropped and -1 added; a missing "CoordinateSystems" gives 2.

#include "geometrycore/CCoordinateSystem.h"

#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"

#include <map>
#include <memory>
#include <vector>

class CGeometryManager;
class CGeomOperationsManager;

class CGeomCoordSystemManager
{
public:
    explicit CGeomCoordSystemManager(CGeometryManager* manager);
    ~CGeomCoordSystemManager();
    CGeomCoordSystemManager(const CGeomCoordSystemManager&) = delete;
    CGeomCoordSystemManager& operator=(const CGeomCoordSystemManager&) = delete;

    CCoordinateSystem* GetCoordinateSystem(id::ID csID) const;
    CCoordinateSystem* FindCoordinateSystem(id::ID csID) const { return GetCoordinateSystem(csID); }
    [[nodiscard]] bool SetCurrentCS(id::ID csID);
    id::ID GetCurrentCSID() const;
    CCoordinateSystem* GetCurrentCS() const;
    static id::ID GetGlobalCSID() { return id::initialID + 1; }
    // Not supported: reports "0", id::invalidID.
    id::ID GetWorkingCSID() const;
    void AssertValidity() const {}

    AString GetItemName() const { return "CoordinateSystems"; }
    io::ReadError DoDataExchange(io::CBlock& parent, bool reading);
    // The systems of the own persistence in ascending ID (without the global one when asked).
    void GetCoordinateSystems(std::vector<CCoordinateSystem*>& systems, bool skipGlobal) const;

private:
    CGeomOperationsManager* Operations() const;
    io::ReadError ReadCoordinateSystems(const io::CBlock& parent);
    void WriteCoordinateSystems(io::CBlock& parent) const;

    CGeometryManager* m_pManager;
    std::map<id::ID, std::unique_ptr<CCoordinateSystem>> m_CoordSystems;
};
