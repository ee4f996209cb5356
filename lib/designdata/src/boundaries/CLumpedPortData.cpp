#include "designdata/boundaries/CLumpedPortData.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/boundaries/CQuexBndValidateHelper.h"
#include "designdata/boundaries/CQuexGlobalBoundData.h"
#include "designdata/boundaries/CSolverLumpedPortBoundary.h"
#include "designdata/design/ValueUsesIntrinsicVariables.h"

#include <cmath>
#include <limits>

CLumpedPortData::CLumpedPortData()
{
    CLumpedPortData::SetDefaults();
}

void CLumpedPortData::SetDefaults()
{
    CPortDataBase::SetDefaults();
    m_FullResistance = Value(50.0, Units::kDefaultResistance);
    m_FullReactance = Value(0.0, Units::kDefaultResistance);
}

std::unique_ptr<CBoundData> CLumpedPortData::Clone() const
{
    return std::unique_ptr<CBoundData>(new CLumpedPortData(*this));
}

void CLumpedPortData::CopyFrom(const CBoundData& other)
{
    const auto* lumped = dynamic_cast<const CLumpedPortData*>(&other);
    if (!CopyBaseFrom(other) || !lumped)
    {
        return;
    }
    const CLumpedPortData& o = *lumped;
    m_FullResistance = o.m_FullResistance;
    m_FullReactance = o.m_FullReactance;
    CopyPortDataFrom(o);
    if (IsTransientDesign())
    {
        m_TimeProfile = o.m_TimeProfile;
    }
}

io::ReadError CLumpedPortData::DoDataExchange(io::CBlock& block, bool reading)
{
    if (CPortDataBase::DoDataExchange(block, reading) < 0)
    {
        return GetReadStatus();
    }
    if (!reading)
    {
        RecordError(io::DoDataExchange(block, false, "FullResistance", m_FullResistance));
        RecordError(io::DoDataExchange(block, false, "FullReactance", m_FullReactance));
    }
    else
    {
        Value resistance(0.0, Units::kNoUnits);
        Value reactance(0.0, Units::kNoUnits);
        auto read = [&](const char* key, Value& v)
        {
            const io::ReadError r = io::DoDataExchange(block, true, key, v);
            if (r < 0)
            {
                RecordError(r);
            }
        };
        read("FullResistance", resistance);
        read("FullReactance", reactance);
        auto zero = [](const Value& v) { return v.GetValue() == 0.0; };
        if (zero(resistance) && zero(reactance))
        {
            read("Resistance", resistance);
            read("Reactance", reactance);
            if (!zero(resistance) || !zero(reactance))
            {
                // The older keys are scaled by the design's port impedance factor.
                const auto* global =
                    m_pBoundaryMgr
                        ? dynamic_cast<const CQuexGlobalBoundData*>(m_pBoundaryMgr->GetGlobalBoundData())
                        : nullptr;
                const double factor = global ? global->GetPortImpedance().GetValue() : 1.0;
                if (factor != 1.0)
                {
                    resistance = Value(resistance.GetValue() * factor, Units::kDefaultResistance);
                    reactance = Value(reactance.GetValue() * factor, Units::kDefaultResistance);
                }
            }
        }
        if (!zero(resistance) || !zero(reactance))
        {
            m_FullResistance = resistance;
            m_FullReactance = reactance;
        }
    }
    if (IsTransientDesign() && (reading || IsActive()))
    {
        (void)m_TimeProfile.DoDataExchange(block, reading);
        if (reading && m_TimeProfile.HasTransientActive())
        {
            m_Active = m_TimeProfile.GetTransientActive();
        }
    }
    return GetReadStatus();
}

bool CLumpedPortData::IsEqual(const CBoundData& other) const
{
    const auto* o = dynamic_cast<const CLumpedPortData*>(&other);
    return o && CPortDataBase::IsEqual(other) && m_FullResistance == o->m_FullResistance &&
           m_FullReactance == o->m_FullReactance &&
           (!IsTransientDesign() || m_TimeProfile == o->m_TimeProfile);
}

bool CLumpedPortData::DiffersForSolve(const CBoundData& other) const
{
    const auto* o = dynamic_cast<const CLumpedPortData*>(&other);
    return !o || CPortDataBase::DiffersForSolve(other) || !(m_FullResistance == o->m_FullResistance) ||
           !(m_FullReactance == o->m_FullReactance) ||
           (IsTransientDesign() && m_TimeProfile != o->m_TimeProfile);
}

void CLumpedPortData::GetValues(std::vector<Value*>& values)
{
    CPortDataBase::GetValues(values);
    values.push_back(&m_FullResistance);
    values.push_back(&m_FullReactance);
}

bool CLumpedPortData::CommandAffectsSolution(IOrvaneCommand* command) const
{
    // Only an edit of a dataset the two values use changes the solution; the base's dataset
    // test (CBoundData::UpdateFromCommand) decides that the edit touched this record.
    (void)command;
    return true;
}

int CLumpedPortData::GetNumModes() const
{
    if (!m_pBoundaryMgr || IsDrivenModal())
    {
        return 1;
    }
    return std::min(static_cast<int>(m_TerminalRecords.size()), kMaxModes);
}

bool CLumpedPortData::ValidateModes(const VariableValues* variation)
{
    bool ok = true;
    if (!ModeUsesIntLine(0))
    {
        PostBoundaryMessage(kErrorMessage, ddmsg::kLumpedPortNoLine);
        ok = false;
    }
    return CPortDataBase::ValidateModes(variation) && ok;
}

bool CLumpedPortData::ValidateAssignment(const CEntityIDList& entities, const VariableValues* variation,
                                         bool post)
{
    bool r = CPortDataBase::ValidateAssignment(entities, variation, post);
    const CQuexBndValidateHelper helper(m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr,
                                        variation);
    if (!helper.IsPlanarAssignment(entities))
    {
        PostBoundaryMessage(kErrorMessage, ddmsg::kLumpedPortFace);
        r = false;
    }
    return r;
}

bool CLumpedPortData::ValidateForModel(const VariableValues* variation, bool post)
{
    bool r = CPortDataBase::ValidateForModel(variation, post);
    const AString name = m_pBoundary ? m_pBoundary->GetName() : AString();
    const std::vector<AString> allowed = {val::kIntrinsicFreq};
    auto dependsOnVariable = [&](const Value& v, const MessageCode& code)
    {
        std::vector<AString> names;
        if (!ValueUsesIntrinsicVariables(v, names, &allowed))
        {
            return false;
        }
        GetEngineMessageManager()->AddOrvaneMessage(kErrorMessage, code.group, code.textId, code.messageId,
                                                    {name, names.front()});
        return true;
    };
    bool values = true;
    if (dependsOnVariable(m_FullResistance, ddmsg::kFullResistanceDependsOnVariable))
    {
        values = false;
    }
    else if (m_FullResistance.GetValue() < 0.0)
    {
        PostBoundaryMessage(kErrorMessage, ddmsg::kFullResistanceNegative);
        values = false;
    }
    else
    {
        (void)CheckValueUnits(m_FullResistance, Units::kResistance, ddmsg::kFullResistanceUnits, true);
    }
    const double tiny = std::numeric_limits<double>::min();
    if (dependsOnVariable(m_FullReactance, ddmsg::kFullReactanceDependsOnVariable))
    {
        values = false;
    }
    else if (std::abs(m_FullResistance.GetValue()) < tiny && std::abs(m_FullReactance.GetValue()) < tiny)
    {
        PostBoundaryMessage(kErrorMessage, ddmsg::kFullImpedanceZero);
        values = false;
    }
    else
    {
        (void)CheckValueUnits(m_FullReactance, Units::kResistance, ddmsg::kFullReactanceUnits, true);
    }
    if (m_TerminalRecords.size() >= 2)
    {
        PostBoundaryMessage(kErrorMessage, ddmsg::kLumpedPortTerminalCount);
        return false;
    }
    return r && values;
}

void CLumpedPortData::SetupSolverBoundary(CSolverAssignable* solverAssignable) const
{
    auto* solver = dynamic_cast<CSolverLumpedPortBoundary*>(solverAssignable);
    if (!solver)
    {
        return;
    }
    FillSolverPortData(solver->m_PortData);
    solver->m_Resistance = m_FullResistance;
    solver->m_TimeProfile = m_TimeProfile;
    solver->m_Reactance = IsTransientDesign() ? Value(0.0, Units::kOhm) : m_FullReactance;
}
