#include "designdata/design/CQuexSimulationInstruction.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"

#include <charconv>
#include <string_view>

namespace
{

// Replaces list by a function item's unnamed values as text (emptied when the item is absent).
void ReadTextList(const io::CBlock& block, std::string_view key, std::vector<AString>& list)
{
    list.clear();
    const io::CBlock_func* func = block.FindFunc(key);
    if (!func)
    {
        return;
    }
    for (const auto& arg : func->GetArgs())
    {
        if (arg->Kind() == io::ItemKind::kValue)
        {
            list.push_back(static_cast<const io::CBlock_value&>(*arg).ToText());
        }
    }
}

void WriteTextList(io::CBlock& block, const AString& key, const std::vector<AString>& list)
{
    io::CBlock_func& func = block.AddFunc(key);
    for (const AString& entry : list)
    {
        func.AddValue(entry);
    }
}

// The decimal integer that is the whole of text, if it is one.
bool ParseDecimal(std::string_view text, long long& out)
{
    if (text.empty())
    {
        return false;
    }
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

} // namespace

CQuexSimulationInstruction::CQuexSimulationInstruction(int instrIndex) : m_InstrIndex(instrIndex) {}

AString CQuexSimulationInstruction::GetItemName() const
{
    return AString().Format("Processor%d", m_InstrIndex + 1);
}

io::ReadError CQuexSimulationInstruction::DoDataExchange(io::CBlock& block, bool reading)
{
    int error = io::kNoError;
    auto exchange = [&](const char* key, auto& member)
    {
        const io::ReadError r = io::DoDataExchange(block, reading, key, member);
        if (r != io::kNoError)
        {
            error = r;
        }
    };

    exchange("InstrIndex", m_InstrIndex);
    exchange("DomainID", m_DomainID);
    exchange("IsIEDomain", m_IsIEDomain);
    exchange("EngineAssignmentsFile", m_EngineAssignmentsFile);
    exchange("FieldDir", m_FieldDir);
    exchange("RadFieldMeshDir", m_RadFieldMeshDir);
    exchange("IeRegionMeshDir", m_IeRegionMeshDir);
    exchange("SendSurfaceMesh", m_SendSurfaceMesh);
    exchange("NotifyNewMesh", m_NotifyNewMesh);
    exchange("NumSources", m_NumSources);
    exchange("ReadCurrents", m_ReadCurrents);
    exchange("WriteCurrents", m_WriteCurrents);
    exchange("TempDistribFile", m_TempDistribFile);
    exchange("TempInitialFile", m_TempInitialFile);
    exchange("MakeInitialMesh", m_MakeInitialMesh);
    exchange("InitialMeshOnly", m_InitialMeshOnly);
    exchange("TrueSurfaceFile", m_TrueSurfaceFile);
    exchange("LambdaRefineFile", m_LambdaRefineFile);
    exchange("MeshSeedFile", m_MeshSeedFile);
    exchange("IWaveRefineFile", m_IWaveRefineFile);
    exchange("RadBndRefineFile", m_RadBndRefineFile);
    exchange("IeRegionRefineFile", m_IeRegionRefineFile);
    exchange("CfgFile", m_CfgFile);
    exchange("SatFile", m_SatFile);
    exchange("DoPortRefine", m_DoPortRefine);
    exchange("PortRefineAdpFile", m_PortRefineAdpFile);
    exchange("Frequency", m_Frequency);
    exchange("DoPass", m_DoPass);
    exchange("PassNumber", m_PassNumber);
    exchange("DoMatrixAssembly", m_DoMatrixAssembly);
    exchange("DoMatrixSolve", m_DoMatrixSolve);
    exchange("SaveFields", m_SaveFields);
    exchange("RunInIdleMode", m_RunInIdleMode);

    if (reading)
    {
        ReadTextList(block, "MatrixInputFiles", m_MatrixInputFiles);
    }
    else if (m_DoMatrixAssembly || m_DoMatrixSolve)
    {
        WriteTextList(block, "MatrixInputFiles", m_MatrixInputFiles);
    }

    exchange("ReconstructPass", m_ReconstructPass);
    exchange("ReconstructPassNumber", m_ReconstructPassNumber);

    if (reading)
    {
        ReadTextList(block, "ReconstructFiles", m_ReconstructFiles);
    }
    else if (m_ReconstructPass)
    {
        WriteTextList(block, "ReconstructFiles", m_ReconstructFiles);
    }

    if (reading)
    {
        if (const io::CBlock_func* func = block.FindFunc("MachineCounts"))
        {
            const auto& args = func->GetArgs();
            for (size_t i = 0; i + 1 < args.size(); i += 2)
            {
                if (args[i]->Kind() != io::ItemKind::kValue || args[i + 1]->Kind() != io::ItemKind::kValue)
                {
                    continue;
                }
                int count = 0;
                if (static_cast<const io::CBlock_value&>(*args[i + 1]).Query(count))
                {
                    m_MachineCounts[static_cast<const io::CBlock_value&>(*args[i]).ToText()] = count;
                }
            }
        }
    }
    else if (!m_MachineCounts.empty())
    {
        io::CBlock_func& func = block.AddFunc("MachineCounts");
        for (const auto& [key, count] : m_MachineCounts)
        {
            func.AddValue(key);
            func.AddValue(count);
        }
    }

    const io::ReadError result = error != io::kNoError ? io::kNotMade : io::kNoError;
    if (reading)
    {
        RecordError(result);
    }
    return result;
}

AString CQuexSimulationInstruction::GetMachineKey() const
{
    if (!m_EngineAssignmentsFile.IsEmpty())
    {
        return AString().Format("Processor%d", m_InstrIndex + 1);
    }
    return AString().Format("Dom%ld", static_cast<long>(m_DomainID) + 1);
}

int CQuexSimulationInstruction::GetMachineCount(const AString& key) const
{
    auto it = m_MachineCounts.find(key);
    if (!BK_ASSERT_MSG(it != m_MachineCounts.end(), "Incomplete machine counts map"))
    {
        return 1;
    }
    return it->second;
}

void CQuexSimulationInstruction::SetMachineCounts(const MachineCountMap& counts)
{
    if (&counts != &m_MachineCounts)
    {
        m_MachineCounts = counts;
    }
}

bool CQuexSimulationInstruction::HasWork() const
{
    return m_MakeInitialMesh || !m_TrueSurfaceFile.IsEmpty() || !m_LambdaRefineFile.IsEmpty() ||
           !m_MeshSeedFile.IsEmpty() || !m_IWaveRefineFile.IsEmpty() || !m_RadBndRefineFile.IsEmpty() ||
           !m_IeRegionRefineFile.IsEmpty() || m_DoPortRefine || m_DoPass || m_DoMatrixAssembly ||
           m_DoMatrixSolve || m_ReconstructPass;
}

void CQuexSimulationInstruction::ResetSteps()
{
    m_MakeInitialMesh = false;
    m_InitialMeshOnly = false;
    m_TrueSurfaceFile.clear();
    m_LambdaRefineFile.clear();
    m_MeshSeedFile.clear();
    m_IWaveRefineFile.clear();
    m_RadBndRefineFile.clear();
    m_IeRegionRefineFile.clear();
    m_NotifyNewMesh = false;
    m_DoPortRefine = false;
    m_PortRefineAdpFile.clear();
    m_DoPass = false;
    m_PassNumber = 1;
    m_DoMatrixAssembly = false;
    m_DoMatrixSolve = false;
    m_Frequency = kDefaultFrequency;
    m_SaveFields = false;
    m_MatrixInputFiles.clear();
    m_ReconstructPass = false;
    m_ReconstructPassNumber = 0;
    m_ReconstructFiles.clear();
    m_RunInIdleMode = false;
    m_SendSurfaceMesh = false;
}

id::ID IndexFromMachineKey(const AString& key)
{
    std::vector<AString> captures;
    long long number = 0;
    if (key.Match("Dom*", &captures))
    {
        return ParseDecimal(captures[0].c_str(), number) ? static_cast<id::ID>(number - 1) : id::invalidID;
    }
    if (key.Match("Processor*", &captures))
    {
        return ParseDecimal(captures[0].c_str(), number) ? static_cast<id::ID>(number - 1) : -1;
    }
    return -1;
}
