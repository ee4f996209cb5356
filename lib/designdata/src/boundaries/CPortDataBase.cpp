#include "designdata/boundaries/CPortDataBase.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/boundaries/CBoundKernHelper.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CQuexBndValidateHelper.h"
#include "designdata/boundaries/CQuexBoundaryMgrBase.h"
#include "designdata/boundaries/CSolverPortData.h"
#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/design/SolutionTypes.h"
#include "designdata/design/ValueUsesIntrinsicVariables.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/geometry/CGeomHelper.h"

#include <algorithm>
#include <complex>
#include <cstdlib>

namespace
{
bool IsZeroImpedance(const Value& value)
{
    return value.GetComplexValue() == std::complex<double>(0.0, 0.0);
}
} // namespace

bool PortModeData::operator==(const PortModeData& o) const
{
    if (CharImp != o.CharImp || UseIntLine != o.UseIntLine || !(RenormImp == o.RenormImp))
    {
        return false;
    }
    return !UseIntLine || (IntLineStart == o.IntLineStart && IntLineEnd == o.IntLineEnd &&
                           AlignmentGroup == o.AlignmentGroup);
}

CPortDataBase::CPortDataBase() = default;

int CPortDataBase::GetSolutionType() const
{
    const auto* mgr = dynamic_cast<const CQuexBoundaryMgrBase*>(m_pBoundaryMgr);
    const CQuexDesignDataMgr* design = mgr ? mgr->GetDesignDataMgr() : nullptr;
    return design ? design->GetSolutionType() : solutiontype::kDrivenModal;
}

bool CPortDataBase::IsDrivenModal() const
{
    return GetSolutionType() == solutiontype::kDrivenModal;
}

bool CPortDataBase::IsTransientDesign() const
{
    return solutiontype::IsTransientSolution(GetSolutionType());
}

void CPortDataBase::PostBoundaryMessage(MessageSeverity severity, const MessageCode& code) const
{
    if (m_pBoundary)
    {
        m_pBoundary->AddBoundaryMessage(severity, code, true);
    }
}

// ------------------------------------------------------------------------------ block exchange

io::ReadError CPortDataBase::DoDataExchange(io::CBlock& block, bool reading)
{
    if (CQxPortBase::DoDataExchange(block, reading) < 0)
    {
        return GetReadStatus();
    }
    m_DefaultRenorm = Value(0.0, Units::kDefaultResistance);
    const int kind = GetBoundaryType();
    if (kind == boundarykind::kWavePort)
    {
        if (reading)
        {
            // The older names of the alignment flag; the reads are not recorded.
            if (io::DoDataExchange(block, true, "UseLineModeAlignment", m_UseLineModeAlignment) ==
                    io::kMissing &&
                io::DoDataExchange(block, true, "PolarizeEField", m_UseLineModeAlignment) == io::kMissing)
            {
                (void)io::DoDataExchange(block, true, "UseLineAlignment", m_UseLineModeAlignment);
            }
        }
        else
        {
            RecordError(io::DoDataExchange(block, false, "UseLineModeAlignment", m_UseLineModeAlignment));
        }
    }
    if (kind == boundarykind::kLumpedPort)
    {
        RecordError(io::DoDataExchange(block, reading, "DoDeembed", m_DoDeembed));
    }
    else
    {
        RecordError(io::DoDataExchange(block, reading, "DoDeembed", m_DoDeembed));
        if (m_DoDeembed || !IsInScripting())
        {
            RecordError(io::DoDataExchange(block, reading, "DeembedDist", m_DeembedDist));
        }
    }
    if (reading && kind == boundarykind::kWavePort)
    {
        if (IsDrivenModal())
        {
            bool doRenorm = false;
            (void)io::DoDataExchange(block, true, "DoRenorm", doRenorm);
            if (doRenorm && !IsInScripting())
            {
                (void)io::DoDataExchange(block, true, "RenormValue", m_DefaultRenorm);
            }
        }
        else
        {
            (void)io::DoDataExchange(block, true, "RenormImp", m_DefaultRenorm);
        }
    }
    if (IsDrivenModal())
    {
        if (reading)
        {
            // A malformed mode list is a read error of the record, not a partial success.
            const int modes = ReadModes(block, m_DefaultRenorm);
            if (modes < 0)
            {
                RecordError(modes);
            }
        }
        else
        {
            WriteModes(block);
        }
    }
    else if (reading)
    {
        const int terminals = ReadTerminals(block);
        if (terminals < 0)
        {
            RecordError(terminals);
        }
    }
    else
    {
        WriteTerminals(block);
    }
    (void)io::DoDataExchange(block, reading, "ShowReporterFilter", m_ShowReporterFilter);
    if (reading)
    {
        m_ReporterFilter.clear();
        if (const io::CBlock_func* filter = block.FindFunc("ReporterFilter"))
        {
            std::vector<bool> flags;
            filter->QueryUnamedValues(flags);
            m_ReporterFilter = flags;
        }
    }
    else if (!m_ReporterFilter.empty())
    {
        io::CBlock_func& filter = block.AddFunc("ReporterFilter");
        for (bool flag : m_ReporterFilter)
        {
            filter.AddValue(flag);
        }
    }
    return GetReadStatus();
}

int CPortDataBase::ReadTerminals(io::CBlock& block)
{
    const int r = CQxPortBase::ReadTerminals(block);
    return r == 1 ? ReadTerminalBlocks(block, m_DefaultRenorm) : r;
}

int CPortDataBase::ReadModes(io::CBlock& block, const Value& defaultRenorm)
{
    io::CBlock* modes = block.FindBlock("Modes");
    if (!modes)
    {
        return io::kMissing;
    }
    EnsureModeCount();
    const int count = std::min(GetNumModes(), kMaxModes);
    const double toSI = CGeomHelper(m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr, nullptr)
                            .GetModelToSIFactor();
    for (io::CBlock_item& item : *modes)
    {
        io::CBlock* sub = item.AsBlock();
        if (!sub)
        {
            continue;
        }
        int modeNum = 0;
        if (io::DoDataExchange(*sub, true, "ModeNum", modeNum) != io::kNoError || modeNum < 1 ||
            modeNum > count || static_cast<size_t>(modeNum) > m_Modes.size())
        {
            continue;
        }
        PortModeData mode;
        (void)io::DoDataExchange(*sub, true, "UseIntLine", mode.UseIntLine);
        if (mode.UseIntLine)
        {
            const io::ReadError line = CBoundKernHelper::ExchangePositionBlock(
                *sub, true, "IntLine", "Start", "End", mode.IntLineStart, mode.IntLineEnd, toSI);
            if (line != io::kNoError)
            {
                mode.UseIntLine = false;
                PostBoundaryMessage(kWarningMessage, ddmsg::kModeLineWarning);
            }
            if (line < 0)
            {
                return line;
            }
        }
        (void)io::DoDataExchange(*sub, true, "CharImp", mode.CharImp);
        (void)io::DoDataExchange(*sub, true, "AlignmentGroup", mode.AlignmentGroup);
        mode.RenormImp = defaultRenorm;
        (void)io::DoDataExchange(*sub, true, "RenormImp", mode.RenormImp);
        m_Modes[static_cast<size_t>(modeNum - 1)] = mode;
    }
    return io::kNoError;
}

void CPortDataBase::WriteModes(io::CBlock& block) const
{
    io::CBlock& modes = block.AddBlock("Modes");
    const double toSI = CGeomHelper(m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr, nullptr)
                            .GetModelToSIFactor();
    const int count = std::min(GetNumModes(), static_cast<int>(m_Modes.size()));
    for (int i = 0; i < count; ++i)
    {
        PortModeData mode = m_Modes[static_cast<size_t>(i)];
        io::CBlock& sub = modes.AddBlock(AString::Fmt("Mode%d", i + 1));
        int modeNum = i + 1;
        (void)io::DoDataExchange(sub, false, "ModeNum", modeNum);
        (void)io::DoDataExchange(sub, false, "UseIntLine", mode.UseIntLine);
        if (mode.UseIntLine)
        {
            (void)CBoundKernHelper::ExchangePositionBlock(sub, false, "IntLine", "Start", "End",
                                                          mode.IntLineStart, mode.IntLineEnd, toSI);
            (void)io::DoDataExchange(sub, false, "CharImp", mode.CharImp);
            (void)io::DoDataExchange(sub, false, "AlignmentGroup", mode.AlignmentGroup);
        }
        if (!IsZeroImpedance(mode.RenormImp))
        {
            (void)io::DoDataExchange(sub, false, "RenormImp", mode.RenormImp);
        }
    }
}

void CPortDataBase::CopyPortDataFrom(const CPortDataBase& other)
{
    m_UseLineModeAlignment = other.m_UseLineModeAlignment;
    m_Modes = other.m_Modes;
    m_DoDeembed = other.m_DoDeembed;
    m_DeembedDist = other.m_DeembedDist;
    m_ShowReporterFilter = other.m_ShowReporterFilter;
    m_ReporterFilter = other.m_ReporterFilter;
    CopyPortFrom(other);
}

void CPortDataBase::SetDefaults()
{
    SetPortDefaults();
    m_UseLineModeAlignment = false;
    m_DoDeembed = false;
    m_DeembedDist = Value(0.0, Units::kDefaultLength);
    m_ShowReporterFilter = false;
    m_ReporterFilter.clear();
}

void CPortDataBase::GetValues(std::vector<Value*>& values)
{
    values.push_back(&m_DeembedDist);
    if (IsDrivenModal())
    {
        const int count = std::min(GetNumModes(), static_cast<int>(m_Modes.size()));
        for (int i = 0; i < count; ++i)
        {
            values.push_back(&m_Modes[static_cast<size_t>(i)].RenormImp);
        }
    }
}

// -------------------------------------------------------------------------------- comparison

bool CPortDataBase::IsEqual(const CBoundData& other) const
{
    const auto* o = dynamic_cast<const CPortDataBase*>(&other);
    const int kind = other.GetBoundaryType();
    if (!o || (kind != boundarykind::kWavePort && kind != boundarykind::kLumpedPort &&
               kind != boundarykind::kFloquetPort))
    {
        return false;
    }
    if (IsRenormalized() != o->IsRenormalized() || m_DoDeembed != o->m_DoDeembed ||
        (m_DoDeembed && !(m_DeembedDist == o->m_DeembedDist)))
    {
        return false;
    }
    if (!IsDrivenModal())
    {
        return AreTerminalsEqual(*o);
    }
    if (m_UseLineModeAlignment != o->m_UseLineModeAlignment)
    {
        return false;
    }
    auto covered = [](const std::vector<PortModeData>& a, const std::vector<PortModeData>& b)
    {
        return std::all_of(a.begin(), a.end(),
                           [&](const PortModeData& m)
                           { return std::find(b.begin(), b.end(), m) != b.end(); });
    };
    return covered(m_Modes, o->m_Modes) && covered(o->m_Modes, m_Modes);
}

bool CPortDataBase::DiffersForSolve(const CBoundData& other) const
{
    const auto* o = dynamic_cast<const CPortDataBase*>(&other);
    if (!o)
    {
        return true;
    }
    if (m_UseLineModeAlignment != o->m_UseLineModeAlignment)
    {
        return true;
    }
    if (!IsDrivenModal())
    {
        return TerminalsDiffer(*o);
    }
    if (m_Modes.size() != o->m_Modes.size())
    {
        return true;
    }
    for (size_t i = 0; i < m_Modes.size(); ++i)
    {
        const PortModeData& a = m_Modes[i];
        const PortModeData& b = o->m_Modes[i];
        if (a.UseIntLine != b.UseIntLine ||
            (a.UseIntLine && (a.IntLineStart != b.IntLineStart || a.IntLineEnd != b.IntLineEnd ||
                              a.AlignmentGroup != b.AlignmentGroup)))
        {
            return true;
        }
    }
    return false;
}

// -------------------------------------------------------------------------------- lines

bool CPortDataBase::GetModeIntLine(int i, CPos3D& start, CPos3D& end, const VariableValues* variation,
                                   bool si, bool definedOnly) const
{
    start = CPos3D();
    end = CPos3D();
    if (i < 0 || i >= GetNumModes() || static_cast<size_t>(i) >= m_Modes.size())
    {
        return false;
    }
    const PortModeData& mode = m_Modes[static_cast<size_t>(i)];
    if (definedOnly && !mode.UseIntLine)
    {
        return false;
    }
    const CGeomHelper helper(m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr, variation);
    CPos3D a;
    CPos3D b;
    if (!helper.EvaluatePosition(mode.IntLineStart, a, si) ||
        !helper.EvaluatePosition(mode.IntLineEnd, b, si))
    {
        return false;
    }
    start = a;
    end = b;
    return true;
}

bool CPortDataBase::GetModeIntLine(int mode, CPos3D& start, CPos3D& end) const
{
    return GetModeIntLine(mode, start, end, nullptr, true, true);
}

bool CPortDataBase::ModeUsesIntLine(int i) const
{
    return IsDrivenModal() && i >= 0 && i < GetNumModes() && static_cast<size_t>(i) < m_Modes.size() &&
           m_Modes[static_cast<size_t>(i)].UseIntLine;
}

void CPortDataBase::ResetModeLine(PortModeData& mode)
{
    mode.IntLineStart = CGeometryPosition();
    mode.IntLineEnd = CGeometryPosition();
    mode.UseIntLine = false;
    if (IsDrivenModal())
    {
        PostBoundaryMessage(kWarningMessage, ddmsg::kModeLineReset);
    }
}

bool CPortDataBase::CheckGeometryPositions(bool checkOnly)
{
    const CGeomHelper helper(m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr, nullptr);
    bool changed = false;
    for (PortModeData& mode : m_Modes)
    {
        if (helper.IsPositionValid(mode.IntLineStart) && helper.IsPositionValid(mode.IntLineEnd))
        {
            continue;
        }
        changed = true;
        if (!checkOnly)
        {
            ResetModeLine(mode);
        }
    }
    return changed;
}

void CPortDataBase::UpdateGeometryPositions()
{
    for (size_t i = 0; i < m_Modes.size(); ++i)
    {
        CPos3D start;
        CPos3D end;
        const bool evaluated = GetModeIntLine(static_cast<int>(i), start, end, nullptr, false, true);
        if (!evaluated || !ValidateIntLine(start, end, nullptr, false))
        {
            ResetModeLine(m_Modes[i]);
        }
    }
}

// -------------------------------------------------------------------------------- renormalisation

bool CPortDataBase::IsModeRenormalized(int i) const
{
    if (i < 0 || i >= GetNumModes())
    {
        return false;
    }
    if (!IsDrivenModal())
    {
        return m_RenormalizeAllTerminals;
    }
    return static_cast<size_t>(i) < m_Modes.size() &&
           !IsZeroImpedance(m_Modes[static_cast<size_t>(i)].RenormImp);
}

Value CPortDataBase::GetModeRenormImpedance(int i) const
{
    if (i >= 0 && !m_TerminalRecords.empty())
    {
        if (m_RenormalizeAllTerminals && static_cast<size_t>(i) < m_TerminalRecords.size())
        {
            if (const CTerminalDataBase* t =
                    FindTerminalData(m_TerminalRecords[static_cast<size_t>(i)].TerminalID))
            {
                return t->GetTerminalResistance();
            }
        }
    }
    else if (i >= 0 && i < GetNumModes() && static_cast<size_t>(i) < m_Modes.size())
    {
        return m_Modes[static_cast<size_t>(i)].RenormImp;
    }
    return Value(0.0, Units::kOhm);
}

void CPortDataBase::SetModeRenormImpedance(int i, const Value& value)
{
    if (i < 0)
    {
        return;
    }
    if (!m_TerminalRecords.empty())
    {
        if (static_cast<size_t>(i) < m_TerminalRecords.size())
        {
            if (CTerminalDataBase* t = FindTerminalData(m_TerminalRecords[static_cast<size_t>(i)].TerminalID))
            {
                t->SetTerminalResistance(value);
            }
        }
        return;
    }
    if (i < GetNumModes())
    {
        EnsureModeCount();
        if (static_cast<size_t>(i) < m_Modes.size())
        {
            m_Modes[static_cast<size_t>(i)].RenormImp = value;
        }
    }
}

bool CPortDataBase::IsRenormalized() const
{
    if (!IsDrivenModal())
    {
        return m_RenormalizeAllTerminals;
    }
    for (int i = 0; i < GetNumModes(); ++i)
    {
        if (!IsZeroImpedance(GetModeRenormImpedance(i)))
        {
            return true;
        }
    }
    return false;
}

void CPortDataBase::EnsureModeCount()
{
    const int wanted = std::clamp(GetNumModes(), 0, kMaxModes);
    if (m_Modes.size() < static_cast<size_t>(wanted))
    {
        m_Modes.resize(static_cast<size_t>(wanted));
    }
}

AString CPortDataBase::GetModeCharImp(int i) const
{
    return i >= 0 && i < GetNumModes() && static_cast<size_t>(i) < m_Modes.size()
               ? m_Modes[static_cast<size_t>(i)].CharImp
               : AString();
}

// -------------------------------------------------------------------------------- sources

int CPortDataBase::GetNumActiveSources() const
{
    int n = 0;
    for (int i = 0; i < GetNumModes(); ++i)
    {
        n += IsSourceActive(i) ? 1 : 0;
    }
    return n;
}

bool CPortDataBase::IsSourceActive(int i) const
{
    if (IsDrivenModal())
    {
        return true;
    }
    if (i < 0 || static_cast<size_t>(i) >= m_TerminalRecords.size() || !m_pBoundaryMgr)
    {
        return false;
    }
    const CBoundary* terminal =
        m_pBoundaryMgr->GetBoundaryByID(m_TerminalRecords[static_cast<size_t>(i)].TerminalID);
    return terminal && terminal->GetBoundData() && terminal->GetBoundData()->IsActive();
}

id::ID CPortDataBase::GetTerminalID(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_TerminalRecords.size()
               ? m_TerminalRecords[static_cast<size_t>(index)].TerminalID
               : id::invalidID;
}

bool CPortDataBase::ComputePortLocation(const VariableValues* variation,
                                        CQuexPortLocationData& locations) const
{
    return BuildPortLocation(variation, locations, !IsDrivenModal());
}

// -------------------------------------------------------------------------------- validation

bool CPortDataBase::ValidateIntLine(const CPos3D& start, const CPos3D& end, const VariableValues* variation,
                                    bool post) const
{
    bool ok = true;
    const CEntityIDList* entities = m_pBoundary ? m_pBoundary->GetEntityList() : nullptr;
    const CQuexBndValidateHelper helper(m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr,
                                        variation);
    if (!entities || !helper.IsLineOnFaces(start, end, *entities))
    {
        ok = false;
        if (post)
        {
            PostBoundaryMessage(kErrorMessage, ddmsg::kIntLineOffFaces);
        }
    }
    if ((end - start).Length() < GetModelTolerance(variation))
    {
        ok = false;
        if (post)
        {
            PostBoundaryMessage(kErrorMessage, ddmsg::kIntLineTooShort);
        }
    }
    return ok;
}

bool CPortDataBase::ValidateRenormImpedance(const Value& value) const
{
    if (!IsRenormalized())
    {
        return true;
    }
    const bool modal = IsDrivenModal();
    if (IsZeroImpedance(value))
    {
        PostBoundaryMessage(kErrorMessage, modal ? ddmsg::kModeRenormZero : ddmsg::kTerminalRenormZero);
        return false;
    }
    // Another unit only warns.
    (void)CheckValueUnits(value, Units::kResistance,
                          modal ? ddmsg::kModeRenormUnits : ddmsg::kTerminalRenormUnits, true);
    return true;
}

bool CPortDataBase::ValidateDeembed() const
{
    if (!m_DoDeembed)
    {
        return true;
    }
    std::vector<AString> names;
    if (ValueUsesIntrinsicVariables(m_DeembedDist, names))
    {
        GetEngineMessageManager()->AddOrvaneMessage(
            kErrorMessage, ddmsg::kDeembedDependsOnVariable.group, ddmsg::kDeembedDependsOnVariable.textId,
            ddmsg::kDeembedDependsOnVariable.messageId,
            {m_pBoundary ? m_pBoundary->GetName() : AString(), names.front()});
        return false;
    }
    (void)CheckValueUnits(m_DeembedDist, Units::kLength, ddmsg::kDeembedUnits, true);
    return true;
}

bool CPortDataBase::ValidateAlignmentGroups(const VariableValues* variation)
{
    const int count = std::min(GetNumModes(), static_cast<int>(m_Modes.size()));
    auto group = [&](int i) { return m_Modes[static_cast<size_t>(i)].AlignmentGroup; };
    bool ok = true;
    if (count == 0)
    {
        return true;
    }
    if (group(0) <= 0)
    {
        for (int i = 0; i < count; ++i)
        {
            if (group(i) > 0)
            {
                PostBoundaryMessage(kErrorMessage, ddmsg::kAlignmentGroupAfterNone);
                return false;
            }
        }
        if (count >= 2)
        {
            PostBoundaryMessage(kErrorMessage, ddmsg::kAlignmentNoGroups);
            return false;
        }
        return true;
    }
    if (group(0) != 1)
    {
        PostBoundaryMessage(kErrorMessage, ddmsg::kAlignmentFirstGroupNotOne);
        ok = false;
    }
    bool decreases = false;
    bool skips = false;
    bool withoutLine = false;
    int i = 0;
    for (; i < count && group(i) != 0; ++i)
    {
        if (i > 0 && group(i) < group(i - 1) && !decreases)
        {
            decreases = true;
            PostBoundaryMessage(kErrorMessage, ddmsg::kAlignmentGroupDecreases);
        }
        if (i > 0 && group(i) > group(i - 1) + 1 && !skips)
        {
            skips = true;
            PostBoundaryMessage(kErrorMessage, ddmsg::kAlignmentGroupSkips);
        }
        if (!ModeUsesIntLine(i) && !withoutLine)
        {
            withoutLine = true;
            PostBoundaryMessage(kErrorMessage, ddmsg::kAlignmentGroupWithoutLine);
        }
    }
    ok = ok && !decreases && !skips && !withoutLine;
    for (int j = i; j < count; ++j)
    {
        if (group(j) > 0)
        {
            PostBoundaryMessage(kErrorMessage, ddmsg::kAlignmentGroupAfterGap);
            return false;
        }
    }
    if (!ok)
    {
        return false;
    }
    // Two modes of one run of equal groups must not share a line, in either direction.
    for (int e = 0; e < count && group(e) != 0; ++e)
    {
        for (int k = e + 1; k < count && group(k) == group(e); ++k)
        {
            CPos3D s1;
            CPos3D e1;
            CPos3D s2;
            CPos3D e2;
            if (GetModeIntLine(e, s1, e1, variation, true, true) &&
                GetModeIntLine(k, s2, e2, variation, true, true) &&
                ((s1 == s2 && e1 == e2) || (s1 == e2 && e1 == s2)))
            {
                PostBoundaryMessage(kErrorMessage, ddmsg::kAlignmentSameLine);
                return false;
            }
        }
    }
    return true;
}

bool CPortDataBase::ValidateModes(const VariableValues* variation)
{
    bool ok = true;
    if (m_UseLineModeAlignment)
    {
        if (GetNumModes() < 2)
        {
            PostBoundaryMessage(kErrorMessage, ddmsg::kAlignmentNeedsTwoModes);
            ok = false;
        }
        else if (!ModeUsesIntLine(0) || !ModeUsesIntLine(1))
        {
            PostBoundaryMessage(kErrorMessage, ddmsg::kAlignmentNeedsLines);
            ok = false;
        }
    }
    for (int i = 0; i < GetNumModes(); ++i)
    {
        if (ModeUsesIntLine(i))
        {
            CPos3D start;
            CPos3D end;
            const bool evaluated = GetModeIntLine(i, start, end, variation, false, true);
            if (!ValidateIntLine(start, end, variation, true) || !evaluated)
            {
                ok = false;
            }
        }
        if (IsModeRenormalized(i) && !ValidateRenormImpedance(GetModeRenormImpedance(i)))
        {
            ok = false;
        }
    }
    if (m_UseLineModeAlignment && !ValidateAlignmentGroups(variation))
    {
        ok = false;
    }
    return ok;
}

bool CPortDataBase::ValidateForModel(const VariableValues* variation, bool post)
{
    bool r = CQxPortBase::ValidateForModel(variation, post);
    if (IsDrivenModal())
    {
        r = ValidateModes(variation) && r;
    }
    else
    {
        r = ValidateTerminals() && r;
    }
    if (GetBoundaryType() == boundarykind::kLumpedPort)
    {
        return r;
    }
    r = ValidateDeembed() && r;
    if (m_TerminalRecords.size() > 1 && IsTransientDesign() && !std::getenv("ORVANE_TRANSIENT_R15"))
    {
        PostBoundaryMessage(kErrorMessage, ddmsg::kTransientPortTerminals);
        r = false;
    }
    return r;
}

// -------------------------------------------------------------------------------- solver data

void CPortDataBase::FillSolverPortData(CSolverPortData& portData) const
{
    if (IsDrivenModal())
    {
        for (size_t i = 0; i < m_Modes.size(); ++i)
        {
            CPos3D start;
            CPos3D end;
            (void)GetModeIntLine(static_cast<int>(i), start, end, nullptr, true, true);
            portData.AddMode(m_Modes[i].UseIntLine, start, end, m_Modes[i].AlignmentGroup);
        }
        return;
    }
    const IGeometryManager* geometry = m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr;
    const CGeomHelper helper(geometry, nullptr);
    IInterrogationManager* interrogation = helper.GetInterrogation();
    const double toSI = helper.GetModelToSIFactor();
    const auto* mgr = dynamic_cast<const CQuexBoundaryMgrBase*>(m_pBoundaryMgr);
    for (const PortTerminalData& record : m_TerminalRecords)
    {
        const CBoundary* terminal =
            m_pBoundaryMgr ? m_pBoundaryMgr->GetBoundaryByID(record.TerminalID) : nullptr;
        if (!terminal)
        {
            continue;
        }
        std::vector<id::ID> faces;
        std::vector<CSolverPortData::EdgeEntry> edges;
        if (const CEntityIDList* list = terminal->GetEntityList())
        {
            for (const auto& e : list->GetEntities())
            {
                if (e->GetEntityType() == CEntityID::kFace)
                {
                    faces.push_back(e->GetID());
                }
                else if (e->GetEntityType() == CEntityID::kBody && interrogation)
                {
                    std::vector<id::ID> bodyFaces;
                    interrogation->GetAllFacesOfBody(e->GetID(), bodyFaces);
                    if (!bodyFaces.empty())
                    {
                        faces.push_back(bodyFaces.front());
                    }
                }
                else if (e->GetEntityType() == CEntityID::kEdge && interrogation)
                {
                    CSolverPortData::EdgeEntry entry;
                    (void)interrogation->Get3DCoordinateByTOnEdge(e->GetID(), 0.0, entry.Start);
                    (void)interrogation->Get3DCoordinateByTOnEdge(e->GetID(), 0.5, entry.Middle);
                    (void)interrogation->Get3DCoordinateByTOnEdge(e->GetID(), 1.0, entry.End);
                    entry.Start = CPos3D(entry.Start.x * toSI, entry.Start.y * toSI, entry.Start.z * toSI);
                    entry.Middle =
                        CPos3D(entry.Middle.x * toSI, entry.Middle.y * toSI, entry.Middle.z * toSI);
                    entry.End = CPos3D(entry.End.x * toSI, entry.End.y * toSI, entry.End.z * toSI);
                    // The first two faces holding the edge, from the first part that has one.
                    std::vector<const IPart*> parts;
                    if (geometry)
                    {
                        geometry->GetParts(parts);
                    }
                    for (const IPart* part : parts)
                    {
                        std::vector<id::ID> partFaces;
                        interrogation->GetAllFacesOfBody(part->GetID(), partFaces);
                        for (id::ID f : partFaces)
                        {
                            std::vector<id::ID> faceEdges;
                            interrogation->GetAllEdgesOfFace(f, faceEdges);
                            if (std::find(faceEdges.begin(), faceEdges.end(), e->GetID()) == faceEdges.end())
                            {
                                continue;
                            }
                            (entry.Face1 == id::invalidID ? entry.Face1 : entry.Face2) = f;
                            if (entry.Face2 != id::invalidID)
                            {
                                break;
                            }
                        }
                        if (entry.Face1 != id::invalidID)
                        {
                            break;
                        }
                    }
                    edges.push_back(entry);
                }
            }
        }
        const bool active = terminal->GetBoundData() && terminal->GetBoundData()->IsActive();
        portData.AddTerminal(terminal->GetName(), record.TerminalID, faces, edges, active);
        if (GetSolutionType() == solutiontype::kTransient && mgr)
        {
            if (const CTimeProfile* profile = terminal->GetBoundData()->GetTimeProfile())
            {
                portData.TerminalTimeProfile(record.TerminalID) = *profile;
            }
        }
    }
}
