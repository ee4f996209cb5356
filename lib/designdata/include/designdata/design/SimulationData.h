#pragma once
// The simulation data of one solve, block "SimData", in four levels:
//   SimulationDataBase       Local, ServerMachine, ServerDir, ProductV, CanSolveDistributed,
//                            DistributedSolveCapacity, MemLimitSoftKBytes, MemLimitHardKBytes
//   SimulationData           ApplyMeshOpsOnly, InitialMeshOnly, BorrowMesh
//   CQuexSimulationDataBase  the equivalent-circuit ("Fws") options, NumPorts, the six manager
//                            blocks (not with DoFwsOutput), PortNames, PortModes (not with
//                            DoFwsOutput), PortTerminals
//   CQuexSimulationData      ConfigureFastSweepFields/Name/Freq, Status, EigenMaxInternalPasses,
//                            "DomainManager" (not with DoFwsOutput), "SolveSetupHlper"
// Every level answers 0 when all its keys read, else 1.
//
// Names from a solve request end up in paths: ServerMachine must be a plain host name,
// ServerDir a path without ".." (and under one of the allowed roots when roots are set),
// FwsOutputBaseFileName a plain file name. A value that is not is dropped (emptied) and the
// read answers 1.

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/Streamio.h"

#include <vector>

class CDesignDataMgr;
class VariableValues;

// How the geometry manager exchanges its block: read method and two directories.
struct CDataExchangeContext
{
    int m_ReadMethod = 1;
    AString m_SourceDir;
    AString m_TargetDir;
};

// The geometry manager as the simulation data drives it.
class ISimDataGeometryManager
{
public:
    virtual ~ISimDataGeometryManager() = default;
    [[nodiscard]] virtual io::ReadError ReadManagerBlock(const io::CBlock& block,
                                                         const VariableValues* values,
                                                         CDataExchangeContext& context) = 0;
    virtual void WriteManagerBlock(io::CBlock& block, CDataExchangeContext& context) const = 0;
};

// The design managers a solve builds from the manager blocks (not owned). The domain manager
// may be null; when it is also an OrvaneIDServer its counter is reset from its block first.
struct SimDataManagers
{
    CDesignDataMgr* designData = nullptr;
    ISimDataGeometryManager* geometry = nullptr;
    io::CStreamio_block_object* material = nullptr;
    io::CStreamio_block_object* boundary = nullptr;
    io::CStreamio_block_object* domain = nullptr;
    io::CStreamio_block_object* meshSetup = nullptr;
    io::CStreamio_block_object* solveSetup = nullptr;
    io::CStreamio_block_object* solveSetupHelper = nullptr;
};

class SimulationDataBase : public io::CStreamio_block_object
{
public:
    SimulationDataBase() = default;
    SimulationDataBase(const SimulationDataBase& other);
    ~SimulationDataBase() override;

    AString GetItemName() const override { return "SimData"; }
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    void SetServerInfo(bool local, const AString& machine, const AString& productVersion,
                       const AString& serverDir);
    // ORVANE_DESIRED_RAM_LIMIT in megabytes: a whole base-10 number from 0 to the largest value
    // whose kilobytes still fit a 32-bit number (2097151).
    static bool GetDesiredRamLimit(long& megabytes);
    // Roots under which ServerDir must lie (none: any path without "..").
    static void SetAllowedRoots(const std::vector<AString>& roots);
    static bool IsPlainMachineName(const AString& name);
    static bool IsAllowedDirectory(const AString& dir);
    static bool IsPlainFileName(const AString& name);

    CDataExchangeContext& GetExchangeContext() { return m_Context; }

    bool m_Local = true;
    AString m_ServerMachine;
    AString m_ServerDir;
    AString m_ProductV;
    bool m_CanSolveDistributed = false;
    int m_DistributedSolveCapacity = 0;
    long m_MemLimitSoftKBytes = 0;
    long m_MemLimitHardKBytes = 0;

protected:
    int m_ErrorCode = 0;
    CDataExchangeContext m_Context;
};

class SimulationData : public SimulationDataBase
{
public:
    SimulationData() = default;
    SimulationData(const SimulationData& other) = default;
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    void SetSolveInfo(bool local, const AString& machine, const AString& productVersion, bool initialMeshOnly,
                      bool applyMeshOpsOnly, bool borrowMesh, const AString& serverDir,
                      bool canSolveDistributed, int capacity);

    bool m_ApplyMeshOpsOnly = false;
    bool m_InitialMeshOnly = false;
    bool m_BorrowMesh = false;
};

class CQuexSimulationDataBase : public SimulationData
{
public:
    CQuexSimulationDataBase();
    CQuexSimulationDataBase(const CQuexSimulationDataBase& other);
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    void SetFwsOptions(bool doOutput, bool hspice, bool pspice, bool spectre, bool stateSpace, bool garvic,
                       bool enforcePassivity, bool commonGround, double errorTolerance, int maxPoles,
                       const AString& baseFileName);

    bool m_DoFwsOutput = false;
    bool m_DoFwsHspice = false;
    bool m_DoFwsPspice = false;
    bool m_DoFwsSpectre = false;
    bool m_DoFwsStateSpace = false;
    bool m_DoFwsGarvic = false;
    bool m_FwsEnforcePassivity = false;
    bool m_FwsUseCommonGround = false;
    double m_FwsErrorTolerance = 0.0;
    int m_FwsMaxPoles = 0;
    AString m_FwsOutputBaseFileName;
    int m_NumPorts = 0;
    io::CBlock m_SolveSetupManager{"SolveSetupManager"};
    io::CBlock m_BoundaryManager{"BoundaryManager"};
    io::CBlock m_GeometryManager{"GeometryManager"};
    io::CBlock m_DesignDataManager{"DesignDataManager"};
    io::CBlock m_MaterialManager{"MaterialManager"};
    io::CBlock m_MeshSetupManager{"MeshSetupManager"};
    std::vector<AString> m_PortNames;
    std::vector<int> m_PortModes;
    std::vector<AString> m_PortTerminals;
};

class CQuexSimulationData : public CQuexSimulationDataBase
{
public:
    CQuexSimulationData();
    CQuexSimulationData(const CQuexSimulationData& other);
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    void SetSolveInfo(bool local, const AString& machine, const AString& productVersion, bool initialMeshOnly,
                      bool applyMeshOpsOnly, bool borrowMesh, bool configureFastSweepFields,
                      double fastSweepFreq, const AString& fastSweepName, bool canSolveDistributed,
                      int capacity, long softLimit, long hardLimit);

    // Fills the stored blocks from the managers (nothing with DoFwsOutput).
    void WriteManagerBlocks(const SimDataManagers& managers);
    // Hands the stored blocks to the managers in the fixed order (nothing with DoFwsOutput):
    // design data (first phase), geometry, design data (second phase), materials, boundaries,
    // domains, output-variable helper, mesh setup, solve setups. Answers the worst result.
    [[nodiscard]] io::ReadError ReadManagerBlocks(const VariableValues* values,
                                                  const SimDataManagers& managers);
    // "SimData" and, beside it, the stored manager blocks ("DomainManager" empty when
    // PREVENT_UIDOMAIN_SOLVE is set).
    void WriteDesignData(io::CBlock& block) const;
    // Reads "SimData" (answered; 2 when absent) and takes the manager blocks beside it.
    [[nodiscard]] io::ReadError ReadDesignData(const io::CBlock& block);

    bool m_ConfigureFastSweepFields = false;
    AString m_ConfigureFastSweepName;
    double m_ConfigureFastSweepFreq = 0.0;
    int m_Status = 0;
    int m_EigenMaxInternalPasses = 0;
    io::CBlock m_DomainManager{"DomainManager"};
    io::CBlock m_SolveSetupHlper{"SolveSetupHlper"};
};
