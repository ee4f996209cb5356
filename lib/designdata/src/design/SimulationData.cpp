#include "designdata/design/SimulationData.h"

#include "basekit/id/IDServer.h"
#include "basekit/io/DataExchange.h"
#include "basekit/sys/Environment.h"
#include "designdata/design/CDesignDataMgr.h"

#include <climits>
#include <cstdint>

namespace
{
std::vector<AString>& AllowedRoots()
{
    static std::vector<AString> roots;
    return roots;
}

// Reading takes the sub-block named like member out of block; writing appends member.
void ExchangeSubBlock(io::CBlock& block, bool reading, io::CBlock& member)
{
    if (reading)
    {
        if (const io::CBlock* sub = block.FindBlock(member.GetName()))
        {
            const AString name = member.GetName();
            member = *sub;
            member.SetName(name);
        }
    }
    else
    {
        block.AddBlock(member);
    }
}

template <class T>
void ExchangeList(io::CBlock& block, bool reading, const AString& key, std::vector<T>& list)
{
    if (reading)
    {
        // A read replaces the list, so that reading a block twice does not double it.
        list.clear();
        if (const io::CBlock_func* func = block.FindFunc(key))
        {
            std::vector<T> values;
            func->QueryUnamedValues(values);
            list = std::move(values);
        }
        return;
    }
    io::CBlock_func& func = block.AddFunc(key);
    for (const T& v : list)
    {
        func.AddValue(v);
    }
}
} // namespace

// ---------------------------------------------------------------- SimulationDataBase

SimulationDataBase::SimulationDataBase(const SimulationDataBase& o)
    : io::CStreamio_object(o), io::CStreamio_block_object(o), m_Local(o.m_Local),
      m_ServerMachine(o.m_ServerMachine), m_ServerDir(o.m_ServerDir), m_ProductV(o.m_ProductV),
      m_CanSolveDistributed(o.m_CanSolveDistributed),
      m_DistributedSolveCapacity(o.m_DistributedSolveCapacity), m_MemLimitSoftKBytes(o.m_MemLimitSoftKBytes),
      m_MemLimitHardKBytes(o.m_MemLimitHardKBytes)
{
}

SimulationDataBase::~SimulationDataBase() = default;

io::ReadError SimulationDataBase::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError code;
    code += io::DoDataExchange(block, reading, "Local", m_Local);
    code += io::DoDataExchange(block, reading, "ServerMachine", m_ServerMachine);
    code += io::DoDataExchange(block, reading, "ServerDir", m_ServerDir);
    code += io::DoDataExchange(block, reading, "ProductV", m_ProductV);
    code += io::DoDataExchange(block, reading, "CanSolveDistributed", m_CanSolveDistributed);
    code += io::DoDataExchange(block, reading, "DistributedSolveCapacity", m_DistributedSolveCapacity);
    std::int32_t soft = static_cast<std::int32_t>(m_MemLimitSoftKBytes);
    std::int32_t hard = static_cast<std::int32_t>(m_MemLimitHardKBytes);
    code += io::DoDataExchange(block, reading, "MemLimitSoftKBytes", soft);
    code += io::DoDataExchange(block, reading, "MemLimitHardKBytes", hard);
    m_MemLimitSoftKBytes = soft;
    m_MemLimitHardKBytes = hard;
    if (reading)
    {
        if (!IsPlainMachineName(m_ServerMachine))
        {
            m_ServerMachine.clear();
            code += io::kNotMade;
        }
        if (!IsAllowedDirectory(m_ServerDir))
        {
            m_ServerDir.clear();
            code += io::kNotMade;
        }
    }
    m_ErrorCode = code.IsOK() ? 0 : 1;
    return static_cast<io::ReadError>(m_ErrorCode);
}

void SimulationDataBase::SetServerInfo(bool local, const AString& machine, const AString& productVersion,
                                       const AString& serverDir)
{
    m_Local = local;
    m_ServerMachine = machine;
    m_ProductV = productVersion;
    m_ServerDir = serverDir;
}

bool SimulationDataBase::GetDesiredRamLimit(long& megabytes)
{
    const std::optional<AString> text = sys::GetEnv("ORVANE_DESIRED_RAM_LIMIT");
    if (!text)
    {
        return false;
    }
    AString trimmed = *text;
    trimmed.Trim();
    if (trimmed.empty() || trimmed.size() > 10)
    {
        return false;
    }
    long long value = 0;
    for (char c : trimmed)
    {
        if (c < '0' || c > '9')
        {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    // Passed on times 1024 as a 32-bit kilobyte count.
    if (value > INT32_MAX / 1024)
    {
        return false;
    }
    megabytes = static_cast<long>(value);
    return true;
}

void SimulationDataBase::SetAllowedRoots(const std::vector<AString>& roots)
{
    AllowedRoots() = roots;
}

bool SimulationDataBase::IsPlainMachineName(const AString& name)
{
    if (name.size() > 253)
    {
        return false;
    }
    if (name == "." || name == "..")
    {
        return false;
    }
    for (char c : name)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '.' || c == '_';
        if (!ok)
        {
            return false;
        }
    }
    return true;
}

bool SimulationDataBase::IsAllowedDirectory(const AString& dir)
{
    if (dir.empty())
    {
        return true;
    }
    if (dir.size() > 4096)
    {
        return false;
    }
    for (char c : dir)
    {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\')
        {
            return false;
        }
    }
    // No ".." component anywhere.
    size_t start = 0;
    while (start <= dir.size())
    {
        size_t end = dir.find('/', start);
        if (end == std::string::npos)
        {
            end = dir.size();
        }
        if (dir.compare(start, end - start, "..") == 0)
        {
            return false;
        }
        start = end + 1;
    }
    const std::vector<AString>& roots = AllowedRoots();
    if (roots.empty())
    {
        return true;
    }
    for (const AString& root : roots)
    {
        AString r = root;
        while (r.size() > 1 && r.back() == '/')
        {
            r.pop_back();
        }
        if (dir == r ||
            (dir.size() > r.size() && dir.compare(0, r.size(), r) == 0 && (dir[r.size()] == '/' || r == "/")))
        {
            return true;
        }
    }
    return false;
}

bool SimulationDataBase::IsPlainFileName(const AString& name)
{
    if (name.empty())
    {
        return true;
    }
    if (name == "." || name == ".." || name.size() > 255)
    {
        return false;
    }
    for (char c : name)
    {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
        {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- SimulationData

io::ReadError SimulationData::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError code(SimulationDataBase::DoDataExchange(block, reading));
    code += io::DoDataExchange(block, reading, "ApplyMeshOpsOnly", m_ApplyMeshOpsOnly);
    code += io::DoDataExchange(block, reading, "InitialMeshOnly", m_InitialMeshOnly);
    code += io::DoDataExchange(block, reading, "BorrowMesh", m_BorrowMesh);
    m_ErrorCode = code.IsOK() ? 0 : 1;
    return static_cast<io::ReadError>(m_ErrorCode);
}

void SimulationData::SetSolveInfo(bool local, const AString& machine, const AString& productVersion,
                                  bool initialMeshOnly, bool applyMeshOpsOnly, bool borrowMesh,
                                  const AString& serverDir, bool canSolveDistributed, int capacity)
{
    SetServerInfo(local, machine, productVersion, serverDir);
    m_InitialMeshOnly = initialMeshOnly;
    m_ApplyMeshOpsOnly = applyMeshOpsOnly;
    m_BorrowMesh = borrowMesh;
    m_CanSolveDistributed = canSolveDistributed;
    m_DistributedSolveCapacity = capacity;
}

// ---------------------------------------------------------------- CQuexSimulationDataBase

CQuexSimulationDataBase::CQuexSimulationDataBase() = default;

CQuexSimulationDataBase::CQuexSimulationDataBase(const CQuexSimulationDataBase& o)
    : io::CStreamio_object(o), SimulationData(o), m_DoFwsOutput(o.m_DoFwsOutput),
      m_DoFwsHspice(o.m_DoFwsHspice), m_DoFwsPspice(o.m_DoFwsPspice), m_DoFwsSpectre(o.m_DoFwsSpectre),
      m_DoFwsStateSpace(o.m_DoFwsStateSpace), m_DoFwsGarvic(o.m_DoFwsGarvic),
      m_FwsEnforcePassivity(o.m_FwsEnforcePassivity), m_FwsUseCommonGround(o.m_FwsUseCommonGround),
      m_FwsErrorTolerance(o.m_FwsErrorTolerance), m_FwsMaxPoles(o.m_FwsMaxPoles),
      m_FwsOutputBaseFileName(o.m_FwsOutputBaseFileName), m_NumPorts(o.m_NumPorts),
      m_PortNames(o.m_PortNames), m_PortModes(o.m_PortModes), m_PortTerminals(o.m_PortTerminals)
{
}

void CQuexSimulationDataBase::SetFwsOptions(bool doOutput, bool hspice, bool pspice, bool spectre,
                                            bool stateSpace, bool garvic, bool enforcePassivity,
                                            bool commonGround, double errorTolerance, int maxPoles,
                                            const AString& baseFileName)
{
    m_DoFwsOutput = doOutput;
    m_DoFwsHspice = hspice;
    m_DoFwsPspice = pspice;
    m_DoFwsSpectre = spectre;
    m_DoFwsStateSpace = stateSpace;
    m_DoFwsGarvic = garvic;
    m_FwsEnforcePassivity = enforcePassivity;
    m_FwsUseCommonGround = commonGround;
    m_FwsErrorTolerance = errorTolerance;
    m_FwsMaxPoles = maxPoles;
    m_FwsOutputBaseFileName = baseFileName;
}

io::ReadError CQuexSimulationDataBase::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError code(SimulationData::DoDataExchange(block, reading));
    code += io::DoDataExchange(block, reading, "DoFwsOutput", m_DoFwsOutput);
    code += io::DoDataExchange(block, reading, "DoFwsHspice", m_DoFwsHspice);
    code += io::DoDataExchange(block, reading, "DoFwsPspice", m_DoFwsPspice);
    code += io::DoDataExchange(block, reading, "DoFwsSpectre", m_DoFwsSpectre);
    code += io::DoDataExchange(block, reading, "DoFwsStateSpace", m_DoFwsStateSpace);
    code += io::DoDataExchange(block, reading, "DoFwsGarvic", m_DoFwsGarvic);
    code += io::DoDataExchange(block, reading, "FwsEnforcePassivity", m_FwsEnforcePassivity);
    code += io::DoDataExchange(block, reading, "FwsUseCommonGround", m_FwsUseCommonGround);
    code += io::DoDataExchange(block, reading, "FwsErrorTolerance", m_FwsErrorTolerance);
    code += io::DoDataExchange(block, reading, "FwsMaxPoles", m_FwsMaxPoles);
    code += io::DoDataExchange(block, reading, "FwsOutputBaseFileName", m_FwsOutputBaseFileName);
    code += io::DoDataExchange(block, reading, "NumPorts", m_NumPorts);
    if (reading && !IsPlainFileName(m_FwsOutputBaseFileName))
    {
        m_FwsOutputBaseFileName.clear();
        code += io::kNotMade;
    }
    if (!m_DoFwsOutput)
    {
        ExchangeSubBlock(block, reading, m_SolveSetupManager);
        ExchangeSubBlock(block, reading, m_BoundaryManager);
        ExchangeSubBlock(block, reading, m_GeometryManager);
        ExchangeSubBlock(block, reading, m_DesignDataManager);
        ExchangeSubBlock(block, reading, m_MaterialManager);
        ExchangeSubBlock(block, reading, m_MeshSetupManager);
    }
    ExchangeList(block, reading, "PortNames", m_PortNames);
    if (!m_DoFwsOutput)
    {
        ExchangeList(block, reading, "PortModes", m_PortModes);
    }
    ExchangeList(block, reading, "PortTerminals", m_PortTerminals);
    m_ErrorCode = code.IsOK() ? 0 : 1;
    return static_cast<io::ReadError>(m_ErrorCode);
}

// ---------------------------------------------------------------- CQuexSimulationData

CQuexSimulationData::CQuexSimulationData() = default;

CQuexSimulationData::CQuexSimulationData(const CQuexSimulationData& o)
    : io::CStreamio_object(o), CQuexSimulationDataBase(o),
      m_ConfigureFastSweepFields(o.m_ConfigureFastSweepFields),
      m_ConfigureFastSweepName(o.m_ConfigureFastSweepName),
      m_ConfigureFastSweepFreq(o.m_ConfigureFastSweepFreq), m_Status(o.m_Status),
      m_EigenMaxInternalPasses(o.m_EigenMaxInternalPasses)
{
}

io::ReadError CQuexSimulationData::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError code(CQuexSimulationDataBase::DoDataExchange(block, reading));
    code += io::DoDataExchange(block, reading, "ConfigureFastSweepFields", m_ConfigureFastSweepFields);
    code += io::DoDataExchange(block, reading, "ConfigureFastSweepName", m_ConfigureFastSweepName);
    code += io::DoDataExchange(block, reading, "ConfigureFastSweepFreq", m_ConfigureFastSweepFreq);
    code += io::DoDataExchange(block, reading, "Status", m_Status);
    code += io::DoDataExchange(block, reading, "EigenMaxInternalPasses", m_EigenMaxInternalPasses);
    if (!m_DoFwsOutput)
    {
        ExchangeSubBlock(block, reading, m_DomainManager);
    }
    ExchangeSubBlock(block, reading, m_SolveSetupHlper);
    m_ErrorCode = code.IsOK() ? 0 : 1;
    return static_cast<io::ReadError>(m_ErrorCode);
}

void CQuexSimulationData::SetSolveInfo(bool local, const AString& machine, const AString& productVersion,
                                       bool initialMeshOnly, bool applyMeshOpsOnly, bool borrowMesh,
                                       bool configureFastSweepFields, double fastSweepFreq,
                                       const AString& fastSweepName, bool canSolveDistributed, int capacity,
                                       long softLimit, long hardLimit)
{
    SimulationData::SetSolveInfo(local, machine, productVersion, initialMeshOnly, applyMeshOpsOnly,
                                 borrowMesh, AString(), canSolveDistributed, capacity);
    m_ConfigureFastSweepFields = configureFastSweepFields;
    if (configureFastSweepFields)
    {
        m_ConfigureFastSweepFreq = fastSweepFreq;
        m_ConfigureFastSweepName = fastSweepName;
    }
    m_MemLimitSoftKBytes = softLimit;
    m_MemLimitHardKBytes = hardLimit;
}

void CQuexSimulationData::WriteManagerBlocks(const SimDataManagers& m)
{
    if (m_DoFwsOutput)
    {
        return;
    }
    auto fill = [](io::CBlock& target, const io::CStreamio_block_object* mgr)
    {
        if (mgr)
        {
            target.Clear();
            mgr->Write(target);
        }
    };
    if (m.designData)
    {
        m_DesignDataManager.Clear();
        m.designData->WriteSettings(m_DesignDataManager);
    }
    if (m.geometry)
    {
        m_GeometryManager.Clear();
        m.geometry->WriteManagerBlock(m_GeometryManager, m_Context);
    }
    fill(m_MaterialManager, m.material);
    fill(m_BoundaryManager, m.boundary);
    fill(m_DomainManager, m.domain);
    fill(m_MeshSetupManager, m.meshSetup);
    fill(m_SolveSetupManager, m.solveSetup);
    fill(m_SolveSetupHlper, m.solveSetupHelper);
}

io::ReadError CQuexSimulationData::ReadManagerBlocks(const VariableValues* values, const SimDataManagers& m)
{
    io::CReadError result;
    if (m_DoFwsOutput)
    {
        return result;
    }
    auto read = [&result](const io::CBlock& block, io::CStreamio_block_object* mgr)
    {
        if (mgr)
        {
            result += mgr->Read(block);
        }
    };
    if (m.designData)
    {
        result += m.designData->ReadBeforeGeometry(m_DesignDataManager, nullptr);
    }
    if (m.geometry)
    {
        result += m.geometry->ReadManagerBlock(m_GeometryManager, values, m_Context);
    }
    if (m.designData)
    {
        result += m.designData->ReadAfterGeometry(m_DesignDataManager);
    }
    read(m_MaterialManager, m.material);
    read(m_BoundaryManager, m.boundary);
    if (m.domain)
    {
        if (auto* ids = dynamic_cast<OrvaneIDServer*>(m.domain))
        {
            ids->ResetNextUniqueID(m_DomainManager);
        }
        read(m_DomainManager, m.domain);
    }
    read(m_SolveSetupHlper, m.solveSetupHelper);
    read(m_MeshSetupManager, m.meshSetup);
    read(m_SolveSetupManager, m.solveSetup);
    return result;
}

void CQuexSimulationData::WriteDesignData(io::CBlock& block) const
{
    io::CBlock& sim = block.AddBlock(GetItemName());
    const_cast<CQuexSimulationData*>(this)->DoDataExchange(sim, false);
    block.AddBlock(m_MaterialManager);
    block.AddBlock(m_GeometryManager);
    block.AddBlock(m_DesignDataManager);
    block.AddBlock(m_BoundaryManager);
    if (sys::HasEnv("PREVENT_UIDOMAIN_SOLVE"))
    {
        block.AddBlock("DomainManager");
    }
    else
    {
        block.AddBlock(m_DomainManager);
    }
    block.AddBlock(m_SolveSetupManager);
    block.AddBlock(m_MeshSetupManager);
}

io::ReadError CQuexSimulationData::ReadDesignData(const io::CBlock& block)
{
    io::ReadError result = io::kMissing;
    if (const io::CBlock* sim = block.FindBlock(GetItemName()))
    {
        io::CBlock copy = *sim;
        result = DoDataExchange(copy, true);
    }
    for (io::CBlock* member :
         {&m_MaterialManager, &m_GeometryManager, &m_DesignDataManager, &m_BoundaryManager, &m_DomainManager,
          &m_SolveSetupManager, &m_MeshSetupManager})
    {
        ExchangeSubBlock(const_cast<io::CBlock&>(block), true, *member);
    }
    return result;
}
