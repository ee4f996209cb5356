#include "designdata/design/CDesignDataMgr.h"

#include "basekit/cmd/DatasetCommandInfo.h"
#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/value/Value.h"
#include "designdata/design/CDesignSettingsData.h"
#include "designdata/design/CQuexDesignDataMgr.h"

io::ReadError CDesignDataMgr::DoDataExchange(io::CBlock&, bool)
{
    BK_ASSERT_MSG(false, "CDesignDataMgr::DoDataExchange should not be called");
    return io::kNoError;
}

bool CDesignDataMgr::WriteSettings(io::CBlock& block) const
{
    if (!m_pDesignSettings)
    {
        return true;
    }
    return m_pDesignSettings->DoDataExchange(block, false) == io::kNoError;
}

io::ReadError CDesignDataMgr::ReadBeforeGeometry(const io::CBlock&, IGeometryManager*)
{
    return io::kNoError;
}

io::ReadError CDesignDataMgr::ReadAfterGeometry(const io::CBlock& block)
{
    if (!m_pDesignSettings)
    {
        return io::kNoError;
    }
    return m_pDesignSettings->DoDataExchange(const_cast<io::CBlock&>(block), true);
}

bool CDesignDataMgr::Validate(const VariableValues*, IProgressMonitor*, int)
{
    BK_ASSERT_MSG(DoesValidate(), "DoesValidate()");
    return true;
}

bool CDesignDataMgr::UpdateForCommand(IOrvaneCommand* command, const VariableValues*, int)
{
    return m_pDesignSettings ? m_pDesignSettings->Update(command) : true;
}

bool CDesignDataMgr::IsObjectConductor(id::ID) const
{
    return false;
}

bool CDesignDataMgr::ResolveOverlapMaterial(id::ID& overlapAreaMaterial, id::ID a, id::ID b)
{
    if (!m_pDesignSettings || !m_pDesignSettings->m_AllowMaterialOverride)
    {
        return false;
    }
    const bool ca = IsObjectConductor(a);
    const bool cb = IsObjectConductor(b);
    if (ca != cb)
    {
        overlapAreaMaterial = ca ? a : b;
        return true;
    }
    return m_pDesignSettings->ResolveOverlap(overlapAreaMaterial, a, b);
}

bool AreValuesAffectedByDatasetEdit(const std::vector<const Value*>& values, IOrvaneCommand* command)
{
    if (!command)
    {
        return false;
    }
    BK_ASSERT_MSG(!command->GetInfo(id::kProjectDataset), "!icmd->GetInfo(id::kProjectDataset)");
    OrvaneCommandInfo* info = command->GetInfo(id::kDesignDataset);
    if (!info)
    {
        return false;
    }
    const auto* datasets = dynamic_cast<const DatasetCommandInfo*>(info);
    if (!BK_ASSERT_MSG(datasets, "realDesignDatasetInfo") || !datasets->IsAnyDatasetEdited())
    {
        return false;
    }
    for (const Value* v : values)
    {
        if (!v)
        {
            continue;
        }
        DatasetReferenceMap referenced;
        v->GetReferencedDatasets(referenced, true);
        if (datasets->IsAnyDatasetEdited(referenced))
        {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- CQuexDesignDataMgr

CQuexDesignDataMgr::CQuexDesignDataMgr() : m_pQuexSettings(std::make_unique<CQuexDesignSettingsData>())
{
    m_pDesignSettings = m_pQuexSettings.get();
    m_pQuexSettings->SetDesignDataMgr(this);
}

CQuexDesignDataMgr::~CQuexDesignDataMgr() = default;

const std::vector<AString>& CQuexDesignDataMgr::GetSolutionTypeNames()
{
    static const std::vector<AString> names = {"DrivenModal", "DrivenTerminal", "Eigenmode",
                                               "Transient Network", "Transient"};
    return names;
}

io::ReadError CQuexDesignDataMgr::ReadBeforeGeometry(const io::CBlock& block, IGeometryManager*)
{
    return io::DoDataExchangeEnum(const_cast<io::CBlock&>(block), true, "SolutionType", m_SolutionType,
                                  GetSolutionTypeNames());
}

io::ReadError CQuexDesignDataMgr::ReadAfterGeometry(const io::CBlock& block)
{
    const io::CBlock* settings = block.FindBlock(m_pQuexSettings->GetItemName());
    if (!settings)
    {
        return io::kNoError;
    }
    return CDesignDataMgr::ReadAfterGeometry(*settings);
}

bool CQuexDesignDataMgr::WriteSettings(io::CBlock& block) const
{
    io::DoDataExchangeEnum(block, false, "SolutionType", const_cast<int&>(m_SolutionType),
                           GetSolutionTypeNames());
    return CDesignDataMgr::WriteSettings(block.AddBlock(m_pQuexSettings->GetItemName()));
}

bool CQuexDesignDataMgr::Validate(const VariableValues*, IProgressMonitor*, int)
{
    return true;
}
