#include "designdata/setups/CAdaptiveSetup.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/OrvaneMessage.h"
#include "setupregistry/CSolveSetupCmdInfo.h"

namespace
{
constexpr int kPassLimit = 100;

bool InPassRange(int passes)
{
    return passes >= 1 && passes < kPassLimit;
}
} // namespace

void CAdaptiveSetup::SetupHasChanged(const CSolveSetup* other, CSolveSetupCmdInfo* info) const
{
    CSolveSetup::SetupHasChanged(other, info);
    const auto* adaptive = dynamic_cast<const CAdaptiveSetup*>(other);
    if (!adaptive || !info)
    {
        return;
    }
    if (m_MaximumPasses != adaptive->m_MaximumPasses || m_MinimumPasses != adaptive->m_MinimumPasses ||
        m_MinimumConvergedPasses != adaptive->m_MinimumConvergedPasses ||
        m_PercentRefinement != adaptive->m_PercentRefinement)
    {
        info->AddInfoType(OrvaneCommandInfo::kAffectsSolution);
        info->AddInfoSubType(OrvaneCommandInfo::kEdited);
    }
}

bool CAdaptiveSetup::IsValid(const VariableValues* values)
{
    bool valid = CSolveSetup::IsValid(values);
    valid = IsValidMaximumPasses() && valid;
    valid = IsValidMinimumPasses() && valid;
    valid = IsValidPercentRefinement() && valid;
    return valid;
}

bool CAdaptiveSetup::IsValidMaximumPasses() const
{
    const int passes = GetMaxPasses();
    if (passes < 0 || passes >= kPassLimit)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kMaxPassesOutOfRange, {AString::Fmt("%d", kPassLimit)});
        return false;
    }
    return true;
}

bool CAdaptiveSetup::IsValidMinimumPasses() const
{
    if (!InPassRange(m_MinimumPasses) || !InPassRange(m_MinimumConvergedPasses))
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kMinPassesOutOfRange, {AString::Fmt("%d", kPassLimit)});
        return false;
    }
    const int maxPasses = GetMaxPasses();
    if (maxPasses > 0 && maxPasses < m_MinimumPasses)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kPassesBelowMinimum);
        return false;
    }
    return true;
}

bool CAdaptiveSetup::IsValidPercentRefinement() const
{
    if (m_PercentRefinement < 1.0)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kPercentRefinementTooSmall);
        return false;
    }
    return true;
}

void CAdaptiveSetup::CopyFrom(const MUndoableObject* other)
{
    const auto* adaptive = dynamic_cast<const CAdaptiveSetup*>(other);
    BK_ASSERT_MSG(adaptive || !other, "theSetup");
    EMSolveSetupSweepsAccess::CopyFrom(other);
    if (!adaptive || adaptive == this)
    {
        return;
    }
    m_MaximumPasses = adaptive->m_MaximumPasses;
    m_MinimumPasses = adaptive->m_MinimumPasses;
    m_MinimumConvergedPasses = adaptive->m_MinimumConvergedPasses;
    m_PercentRefinement = adaptive->m_PercentRefinement;
}

io::ReadError CAdaptiveSetup::DoDataExchange(io::CBlock& block, bool reading)
{
    return ExchangeAdaptiveGroup(block, reading);
}

io::ReadError CAdaptiveSetup::ExchangeAdaptiveGroup(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    RecordError(io::DoDataExchange(block, reading, "MaximumPasses", m_MaximumPasses));
    RecordError(io::DoDataExchange(block, reading, "MinimumPasses", m_MinimumPasses));
    RecordError(io::DoDataExchange(block, reading, "MinimumConvergedPasses", m_MinimumConvergedPasses));
    RecordError(io::DoDataExchange(block, reading, "PercentRefinement", m_PercentRefinement));
    return GetReadStatus();
}
