#include "designdata/setups/CQuexSolveSetup.h"
#include "designdata/design/DesignDataMessages.h"
#include "designdata/design/SolutionTypes.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/OrvaneMessage.h"
#include "designdata/boundaries/CBoundData.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/geometry/CGeometryManager.h"
#include "designdata/setups/CQuexSolveSetupMgr.h"
#include "designdata/setups/IQuexSetupServices.h"
#include "emkern/EMOutputVariableHelper.h"
#include "setupregistry/CSolveSetupCmdInfo.h"

#include <cmath>
#include <set>

namespace
{
constexpr double kLambdaTargetTolerance = 0.01;
} // namespace

// --- manager access --------------------------------------------------------------------------

CQuexSolveSetupMgr* CQuexSolveSetup::GetQuexSetupMgr() const
{
    return dynamic_cast<CQuexSolveSetupMgr*>(GetManager());
}

IQuexSetupServices* CQuexSolveSetup::GetServices() const
{
    return IQuexSetupServices::Of(this);
}

CGeometryManager* CQuexSolveSetup::GetGeometryManager() const
{
    IQuexSetupServices* services = GetServices();
    return services ? services->GetGeometryManager() : nullptr;
}

IExpressionCacheScriptHelper* CQuexSolveSetup::GetScriptHelper() const
{
    IQuexSetupServices* services = GetServices();
    return services ? services->GetExpressionCacheScriptHelper() : nullptr;
}

int CQuexSolveSetup::GetDesignSolutionType() const
{
    CQuexSolveSetupMgr* mgr = GetQuexSetupMgr();
    return mgr && mgr->GetDesignDataMgr() ? mgr->GetDesignDataMgr()->GetSolutionType() : 0;
}

bool CQuexSolveSetup::HasPorts() const
{
    CQuexSolveSetupMgr* mgr = GetQuexSetupMgr();
    CQuexBoundaryMgr* boundaries = mgr ? mgr->GetBoundaryMgr() : nullptr;
    if (!boundaries)
    {
        return false;
    }
    std::vector<const CBoundData*> data;
    boundaries->GetBoundaryDataList(data);
    for (const CBoundData* d : data)
    {
        if (d && d->IsPort())
        {
            return true;
        }
    }
    // A manager that does not list its data still answers whether it has (active) ports.
    return boundaries->HasActivePorts();
}

bool CQuexSolveSetup::IsFssIncidentWaveSetup() const
{
    CQuexSolveSetupMgr* mgr = GetQuexSetupMgr();
    return mgr && mgr->GetBoundaryMgr() && mgr->GetBoundaryMgr()->IsFssIncidentWaveSetup();
}

// --- derived values ----------------------------------------------------------------------------

double CQuexSolveSetup::GetLambdaTarget() const
{
    return m_SetLambdaTarget ? m_Target : GetDefaultLambdaTarget(m_BasisOrder);
}

int CQuexSolveSetup::GetMaxTetIncrease() const
{
    return m_UseMaxTetIncrease ? m_MaxTetIncrease : kDefaultMaxTetIncrease;
}

bool CQuexSolveSetup::HasLink() const
{
    return m_HasMeshLink || m_DependentOnSetup != id::invalidID;
}

void CQuexSolveSetup::SetQuexDefaults(double target)
{
    m_DependentOnSetup = id::invalidID;
    m_DoLambdaRefine = true;
    m_DoMaterialLambda = true;
    m_SetLambdaTarget = false;
    m_Target = target;
    m_BasisOrder = 1;
    m_UseIterativeSolver = false;
    m_IterativeResidual = 0.0001;
    m_UseMaxTetIncrease = false;
    m_MaxTetIncrease = 100000;
}

// --- links -----------------------------------------------------------------------------------

void CQuexSolveSetup::CollectLinks(std::map<int, int>& owners) const
{
    if (m_HasMeshLink)
    {
        owners[m_MeshLink.Link.GetID()] = GetID();
    }
}

void CQuexSolveSetup::AppendDataLinks(std::vector<DataLink*>& links)
{
    if (m_HasMeshLink)
    {
        links.push_back(&m_MeshLink.Link);
    }
}

bool CQuexSolveSetup::ReadLegacyMeshLink(io::CBlock& block)
{
    bool externalMesh = false;
    if (io::DoDataExchange(block, true, "ExternalMesh", externalMesh) != io::kNoError || !externalMesh)
    {
        return false;
    }
    m_MeshLink.Link.DoDataExchange(block, true, nullptr, IsInScripting());
    return true;
}

// --- copy and compare --------------------------------------------------------------------------

void CQuexSolveSetup::CopyFrom(const MUndoableObject* other)
{
    const auto* quex = dynamic_cast<const CQuexSolveSetup*>(other);
    BK_ASSERT_MSG(quex || !other, "theSetup");
    CAdaptiveSetup::CopyFrom(other);
    if (!quex || quex == this)
    {
        return;
    }
    m_DoLambdaRefine = quex->m_DoLambdaRefine;
    m_DoMaterialLambda = quex->m_DoMaterialLambda;
    m_SetLambdaTarget = quex->m_SetLambdaTarget;
    m_Target = quex->m_Target; // the stored value: a copy writes what the source writes
    m_BasisOrder = quex->m_BasisOrder;
    m_UseIterativeSolver = quex->m_UseIterativeSolver;
    m_IterativeResidual = quex->m_IterativeResidual;
    m_DependentOnSetup = quex->m_DependentOnSetup;
    m_UseMaxTetIncrease = quex->m_UseMaxTetIncrease;
    m_MaxTetIncrease = quex->m_MaxTetIncrease;
}

void CQuexSolveSetup::SetupHasChanged(const CSolveSetup* other, CSolveSetupCmdInfo* info) const
{
    CAdaptiveSetup::SetupHasChanged(other, info);
    const auto* quex = dynamic_cast<const CQuexSolveSetup*>(other);
    if (!quex || !info)
    {
        return;
    }
    bool meshChanged = m_DoLambdaRefine != quex->m_DoLambdaRefine ||
                       std::fabs(quex->GetLambdaTarget() - GetLambdaTarget()) > 1e-10 ||
                       m_DoMaterialLambda != quex->m_DoMaterialLambda ||
                       m_DependentOnSetup != quex->m_DependentOnSetup || m_HasMeshLink != quex->m_HasMeshLink;
    if (!meshChanged)
    {
        if (m_HasMeshLink && quex->m_HasMeshLink)
        {
            meshChanged = m_MeshLink != quex->m_MeshLink || m_BasisOrder != quex->m_BasisOrder;
        }
        else
        {
            meshChanged = m_BasisOrder != quex->m_BasisOrder;
        }
    }
    bool changed = false;
    if (meshChanged)
    {
        info->SetMeshInvalidated();
        changed = true;
    }
    if (m_UseIterativeSolver && m_IterativeResidual != quex->m_IterativeResidual)
    {
        info->SetSolutionInvalidated();
        changed = true;
    }
    if (m_ExpressionCache.ItemsDiffer(quex->m_ExpressionCache))
    {
        changed = true;
    }
    if (changed)
    {
        info->AddInfoType(OrvaneCommandInfo::kAffectsSolution);
        info->AddInfoSubType(OrvaneCommandInfo::kEdited);
    }
}

// --- update ----------------------------------------------------------------------------------

bool CQuexSolveSetup::Update(IOrvaneCommand* command)
{
    if (!HasLink() || !command || !GetManager())
    {
        return true;
    }
    CSolveSetupCmdInfo* info = GetManager()->GetOrCreateCommandInfo(command);
    if (UpdateFromDataLinkCommand(command, info, GetID()) && info)
    {
        if (m_HasMeshLink)
        {
            info->SetMeshInvalidated();
        }
        else
        {
            info->SetSolutionInvalidated();
        }
    }
    return true;
}

// --- block exchange ----------------------------------------------------------------------------

io::ReadError CQuexSolveSetup::DoDataExchange(io::CBlock& block, bool reading)
{
    return ExchangeQuexGroup(block, reading);
}

io::ReadError CQuexSolveSetup::ExchangeQuexGroup(io::CBlock& block, bool reading)
{
    const int solutionType = GetDesignSolutionType();
    const bool transientScriptWrite =
        solutiontype::IsTransientSolution(solutionType) && IsInScripting() && !reading;
    ClearReadStatus();

    // Basis order; on reading, the old keys win and their errors are not recorded.
    bool legacyBasis = false;
    if (reading)
    {
        bool reduced = false;
        if (block.FindItem("ReducedSolutionBasis"))
        {
            legacyBasis = true;
            if (io::DoDataExchange(block, true, "ReducedSolutionBasis", reduced) == io::kNoError)
            {
                m_BasisOrder = reduced ? 0 : 1;
            }
        }
        else if (block.FindItem("MaxBasisOrder"))
        {
            legacyBasis = true;
            io::DoDataExchange(block, true, "MaxBasisOrder", m_BasisOrder);
        }
        else
        {
            io::DoDataExchange(block, true, "BasisOrder", m_BasisOrder);
        }
        block.ResetFound();
        if (m_BasisOrder < -1)
        {
            m_BasisOrder = 0;
        }
        else if (m_BasisOrder > 2)
        {
            m_BasisOrder = 2;
        }
    }
    else
    {
        io::DoDataExchange(block, false, "BasisOrder", m_BasisOrder);
    }

    // Solver options.
    if (!transientScriptWrite)
    {
        RecordError(io::DoDataExchange(block, reading, "UseIterativeSolver", m_UseIterativeSolver));
        if (m_UseIterativeSolver)
        {
            RecordError(io::DoDataExchange(block, reading, "IterativeResidual", m_IterativeResidual));
        }
        RecordError(io::DoDataExchange(block, reading, "DoLambdaRefine", m_DoLambdaRefine));
        RecordError(io::DoDataExchange(block, reading, "DoMaterialLambda", m_DoMaterialLambda));
        RecordError(io::DoDataExchange(block, reading, "SetLambdaTarget", m_SetLambdaTarget));
        RecordError(io::DoDataExchange(block, reading, "Target", m_Target));
    }

    // An old basis-order key with a target of its own keeps that target.
    if (legacyBasis && std::fabs(m_Target - GetDefaultLambdaTarget(m_BasisOrder)) > kLambdaTargetTolerance)
    {
        m_SetLambdaTarget = true;
    }

    // Old convergence output variable and the legacy dependency.
    if (reading)
    {
        ReadLegacyConvergenceVariable(block);
        io::DoDataExchange(block, true, "DependentOnSetup", m_DependentOnSetup);
    }
    else if (m_DependentOnSetup != id::invalidID)
    {
        // The dependency between setups is no feature any more; a value an older design file
        // holds is written back as read, so that nothing of the file is lost.
        RecordError(io::DoDataExchange(block, false, "DependentOnSetup", m_DependentOnSetup));
    }

    // Tetrahedron growth limit.
    if (!transientScriptWrite)
    {
        RecordError(io::DoDataExchange(block, reading, "UseMaxTetIncrease", m_UseMaxTetIncrease));
        if (m_UseMaxTetIncrease)
        {
            RecordError(io::DoDataExchange(block, reading, "MaxTetIncrease", m_MaxTetIncrease));
        }
    }
    block.ResetFound();
    return GetReadStatus();
}

void CQuexSolveSetup::ReadLegacyConvergenceVariable(io::CBlock& block)
{
    bool useConvergenceVariable = false;
    if (io::DoDataExchange(block, true, "UseConvOutputVariable", useConvergenceVariable) != io::kNoError ||
        !useConvergenceVariable)
    {
        return;
    }
    IQuexSetupServices* services = GetServices();
    EMOutputVariableHelper* outputVariables = services ? services->GetOutputVariableHelper() : nullptr;

    AString name;
    id::ID variableID = id::invalidID;
    if (io::DoDataExchange(block, true, "ConvOutvar", name) == io::kNoError)
    {
        if (outputVariables && outputVariables->OutputVariableExists(name))
        {
            variableID = outputVariables->GetOutputVariableID(name);
        }
        else
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kConvergenceVariableUnknown);
        }
    }
    else if (io::DoDataExchange(block, true, "ConvOutvarID", variableID) == io::kNoError)
    {
        name = outputVariables ? outputVariables->GetOutputVariableName(variableID) : AString();
    }
    if (variableID == id::invalidID)
    {
        return;
    }

    id::ID contextID = id::invalidID;
    if (io::DoDataExchange(block, true, "ConvOutvarContextID", contextID) == io::kMissing)
    {
        AString contextName;
        if (io::DoDataExchange(block, true, "ConvOutvarContext", contextName) == io::kNoError &&
            outputVariables)
        {
            contextID = outputVariables->GetContextID(variableID, contextName);
        }
    }
    AString intrinsics;
    io::DoDataExchange(block, true, "ConvOutvarIntrinsics", intrinsics);
    int relative = 0;
    io::DoDataExchange(block, true, "ConvOutvarRelativeDelta", relative);
    double maxDelta = 0.0;
    io::DoDataExchange(block, true, "ConvOutvarMaxDelta", maxDelta);

    ExpressionCacheItem item(GetScriptHelper());
    item.Title = m_ExpressionCache.GetUniqueName("ConvergenceOV_", 1);
    item.Expression = name;
    item.IsConvergence = true;
    // The context handle belongs to the script interface; the engine has none, so the
    // item keeps "no context" (the context ID is kept only as a name lookup above).
    (void)contextID;
    item.ReportType = ExpressionCacheItem::kDefaultReportType;
    item.Intrinsics = intrinsics;
    item.TraceID = id::invalidID;
    item.UseRelativeConvergence = relative;
    item.MaxConvergenceDelta = maxDelta;
    if (relative == 0)
    {
        item.MaxConvergeValue = Value(maxDelta, Units::kNoUnits);
    }
    m_ExpressionCache.AddItem(item);
    block.ResetFound();
}

// --- validation ------------------------------------------------------------------------------

bool CQuexSolveSetup::IsValid(const VariableValues* values)
{
    if (!IsEnabled())
    {
        return true;
    }
    bool valid = CAdaptiveSetup::IsValid(values);
    valid = CheckLambdaTarget() && valid;
    valid = CheckLinks() && valid;
    valid = CheckMaxTetIncrease() && valid;
    IExpressionCacheScriptHelper* helper = GetScriptHelper();
    if (helper)
    {
        valid = m_ExpressionCache.Validate(GetName(), helper) && valid;
    }
    if (!(m_IterativeResidual > 0.0 && m_IterativeResidual <= 0.1))
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kIterativeResidualOutOfRange);
        valid = false;
    }
    WarnElectricallyLargeModel(values);
    WarnFrequencyUnits();
    return valid;
}

bool CQuexSolveSetup::CheckLambdaTarget() const
{
    if (!m_DoLambdaRefine)
    {
        return true;
    }
    const double target = GetLambdaTarget();
    if (target < 0.01 || target > 10.0)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kLambdaTargetOutOfRange);
        return false;
    }
    return true;
}

bool CQuexSolveSetup::CheckLinks() const
{
    if (m_HasMeshLink && m_DependentOnSetup != id::invalidID)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kMeshLinkWithDependentSetup);
        return false;
    }
    if (m_HasMeshLink)
    {
        if (m_MeshLink.Link.GetSourceProject().empty())
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kLinkNoSourceProject);
            return false;
        }
        if (m_MeshLink.Link.GetSourceDesign().empty())
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kLinkNoSourceDesign);
            return false;
        }
        return true;
    }
    // Follow the legacy dependency chain; a cycle that does not come back to this setup
    // ends at the first setup seen twice.
    std::set<id::ID> visited{GetID()};
    id::ID next = m_DependentOnSetup;
    while (next != id::invalidID)
    {
        CSolveSetup* setup = GetManager() ? GetManager()->GetSetup(next) : nullptr;
        const auto* quex = dynamic_cast<const CQuexSolveSetup*>(setup);
        if (!quex)
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kDependentSetupNotFound);
            return false;
        }
        if (quex == this || quex->GetName().CompareNoCase(GetName()) == 0)
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kDependentSetupIsItself);
            return false;
        }
        if (!visited.insert(quex->GetID()).second)
        {
            break;
        }
        next = quex->m_DependentOnSetup;
    }
    return true;
}

bool CQuexSolveSetup::CheckMaxTetIncrease() const
{
    if (m_UseMaxTetIncrease && GetMaxTetIncrease() <= 9)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kMaxTetIncreaseTooSmall);
        return false;
    }
    return true;
}

void CQuexSolveSetup::WarnElectricallyLargeModel(const VariableValues* values) const
{
    CGeometryManager* geometry = GetGeometryManager();
    CGeometryManagerInstance* instance = geometry ? geometry->GetInstanceForVariation(values) : nullptr;
    if (!instance)
    {
        return;
    }
    CBox3D box;
    instance->GetModelBoundingBox(box, false);
    if (box.IsEmpty())
    {
        return;
    }
    const Units::FullUnitType units = geometry->GetModelUnits();
    const double dx = Units::ConvertToSI(box.GetMax().x - box.GetMin().x, units);
    const double dy = Units::ConvertToSI(box.GetMax().y - box.GetMin().y, units);
    const double dz = Units::ConvertToSI(box.GetMax().z - box.GetMin().z, units);
    const double frequency = GetSolutionFrequency().GetValue();
    if (frequency == 0.0 || dx == 0.0 || dy == 0.0 || dz == 0.0)
    {
        return;
    }
    const double wavelength = 3e8 / frequency;
    if (dx * dy * dz > 1e6 * wavelength * wavelength * wavelength)
    {
        AddOrvaneMessage(kWarningMessage, ddmsg::kModelLargeForFrequency);
    }
}

void CQuexSolveSetup::WarnFrequencyUnits() const
{
    const FloatValue frequency = GetSolutionFrequency();
    const Units::UnitType kind = frequency.GetUnitType();
    if (kind == Units::kFrequency && frequency.GetValue() < 1000.0)
    {
        AddOrvaneMessage(kWarningMessage, ddmsg::kFrequencyBelowOneKilohertz);
    }
    else if (kind != Units::kFrequency && kind != Units::kNoUnitType)
    {
        AddOrvaneMessage(kWarningMessage, ddmsg::kFrequencyUnits);
    }
}
