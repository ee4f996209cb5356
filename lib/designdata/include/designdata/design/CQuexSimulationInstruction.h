#pragma once
// One step of work for one engine process of a domain or distributed solve, block "Processor%d"
// (instruction index + 1): the domain or processor it serves, the files it reads and writes, the
// meshing steps it performs, whether it runs an adaptive pass, assembles or solves the matrix at
// a frequency, saves fields or reconstructs a pass, and how many machines each domain or
// processor may use. The primary engine fills a list of these and sends each to a secondary
// engine as a block; the record itself does no work.
//
//   $begin 'Processor3'
//     InstrIndex=2  DomainID=4  IsIEDomain=false  EngineAssignmentsFile=''  FieldDir='...'
//     ...  Frequency=1e9  DoPass=false  PassNumber=1  ...  RunInIdleMode=false
//     MatrixInputFiles('a.mat', 'b.mat')          only with DoMatrixAssembly or DoMatrixSolve
//     ReconstructPass=false  ReconstructPassNumber=0
//     ReconstructFiles('p1.rec')                   only with ReconstructPass
//     MachineCounts('Dom1', 2, 'Dom2', 4)          keys ascending; only when not empty
//   $end 'Processor3'

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/Streamio.h"

#include <map>
#include <vector>

class CQuexSimulationInstruction : public io::CStreamio_block_object
{
public:
    using MachineCountMap = std::map<AString, int>;

    explicit CQuexSimulationInstruction(int instrIndex = -1);

    // "Processor%d" of the instruction index + 1, whatever the domain.
    AString GetItemName() const override;
    // Scalars first (a missing or unreadable one makes the result 1 while the rest is still
    // read), then the list items, which never fail the exchange. Reading replaces the file
    // lists, so a record read twice from one block holds each file once.
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    // "Processor%d" (index + 1) when an engine-assignments file is set, else "Dom%ld" (domain + 1).
    AString GetMachineKey() const;
    AString GetInstructionKey() const { return GetMachineKey(); }
    // The count stored for key; a key not in the map is reported and counts as 1 machine.
    int GetMachineCount(const AString& key) const;
    void SetMachineCounts(const MachineCountMap& counts);
    const MachineCountMap& GetMachineCounts() const { return m_MachineCounts; }

    // True when the instruction asks for any meshing, refinement, pass, matrix or reconstruct
    // step (InitialMeshOnly, SaveFields and PortRefineAdpFile alone do not count).
    bool HasWork() const;
    // Returns the step fields to their defaults; index, domain, files of the assignment, field
    // and mesh directories, temperature, model and configuration files, current flags, the
    // source count and the machine counts stay.
    void ResetSteps();

    int m_InstrIndex;
    id::ID m_DomainID = id::invalidID;
    bool m_IsIEDomain = false;
    bool m_RunInIdleMode = false;
    AString m_EngineAssignmentsFile;
    MachineCountMap m_MachineCounts;
    AString m_FieldDir;
    bool m_NotifyNewMesh = false;
    bool m_WriteCurrents = false;
    bool m_ReadCurrents = false;
    int m_NumSources = 0;
    AString m_TempDistribFile;
    AString m_TempInitialFile;
    bool m_MakeInitialMesh = false;
    bool m_InitialMeshOnly = false;
    AString m_TrueSurfaceFile;
    AString m_LambdaRefineFile;
    AString m_MeshSeedFile;
    AString m_IWaveRefineFile;
    AString m_RadBndRefineFile;
    AString m_IeRegionRefineFile;
    AString m_SatFile;
    AString m_CfgFile;
    bool m_DoPortRefine = false;
    AString m_PortRefineAdpFile;
    double m_Frequency = kDefaultFrequency;
    bool m_DoPass = false;
    int m_PassNumber = 1;
    bool m_DoMatrixAssembly = false;
    bool m_DoMatrixSolve = false;
    std::vector<AString> m_MatrixInputFiles;
    bool m_SaveFields = false;
    bool m_ReconstructPass = false;
    int m_ReconstructPassNumber = 0;
    std::vector<AString> m_ReconstructFiles;
    AString m_RadFieldMeshDir;
    AString m_IeRegionMeshDir;
    bool m_SendSurfaceMesh = false;

    static constexpr double kDefaultFrequency = 1e9;
};

// The domain or processor index of an instruction key: "Dom<n>" gives n - 1 (the invalid ID when
// n is not a decimal integer), "Processor<n>" gives n - 1 (-1 when not a decimal integer), any
// other key -1. Case-sensitive.
[[nodiscard]] id::ID IndexFromMachineKey(const AString& key);
