#pragma once
// CSimDataSession: the design managers of one design file, built from its "SimData" in the
// order a solve builds them, validated and written back through the managers (never by copying
// the blocks that were read). qxsimdata, the example round-trip test and the design-road fuzz
// target share it.
//
// The geometry is not modelled yet: its block is kept as it came, and its "Box" items become the
// box model the boundary records validate against (body n is the n-th box, its faces n*100+1 ..
// n*100+6 in the order x-low, x-high, y-low, y-high, z-low, z-high; a box with one zero size is
// a sheet with the single face n*100+1; see CBoxModel.h). Managers without a model here
// (domains, mesh setups, the output-variable helper) keep their blocks as read as well.

#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/material/CMaterialDefinitionMgr.h"
#include "designdata/boundaries/CQuexBoundaryMgr.h"
#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/design/CQuexDomainMgr.h"
#include "designdata/design/SimulationData.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"

#include <memory>
#include <vector>

class CSimDataSession
{
public:
    CSimDataSession();
    ~CSimDataSession();
    CSimDataSession(const CSimDataSession&) = delete;
    CSimDataSession& operator=(const CSimDataSession&) = delete;

    // Reads "SimData" of design (GetSimDataResult: 2 when absent) and hands the manager blocks
    // to the managers (GetManagersResult). Answers the worse of the two.
    [[nodiscard]] io::ReadError Read(const io::CBlock& design);
    io::ReadError GetSimDataResult() const { return m_SimDataResult; }
    io::ReadError GetManagersResult() const { return m_ManagersResult; }

    // Validates the boundaries and the setups; every finding goes to the current message
    // manager. False when either fails.
    [[nodiscard]] bool Validate();

    // The design written back: "SimData" with the managers' own blocks, and the manager blocks
    // beside it, in a block named like the design that was read.
    io::CBlock Write();

    CQuexSimulationData& GetSimData() { return m_Sim; }
    CQuexDesignDataMgr& GetDesignDataMgr() { return m_DesignData; }
    CQuexBoundaryMgr& GetBoundaryMgr() { return *m_Boundaries; }
    CQuexSolveSetupMgr& GetSetupMgr() { return m_Setups; }
    CMaterialDefinitionMgr& GetMaterialMgr() { return m_Materials; }
    // The boxes of the geometry block, and the items that could not be read as boxes.
    int GetGeometryBoxCount() const;
    const std::vector<AString>& GetGeometryErrors() const;

private:
    class StoredGeometry;

    SimDataManagers Managers();

    AString m_DesignName;
    CQuexSimulationData m_Sim;
    CQuexDesignDataMgr m_DesignData;
    std::unique_ptr<StoredGeometry> m_Geometry;
    CMaterialDefinitionMgr m_Materials;
    std::unique_ptr<CQuexBoundaryMgr> m_Boundaries;
    CQuexSolveSetupMgr m_Setups;
    CQuexDomainMgr m_Domains;
    io::ReadError m_SimDataResult = io::kMissing;
    io::ReadError m_ManagersResult = io::kNoError;
};
