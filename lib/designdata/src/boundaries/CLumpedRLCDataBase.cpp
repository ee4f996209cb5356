#include "designdata/boundaries/CLumpedRLCDataBase.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/design/ValueUsesIntrinsicVariables.h"

CLumpedRLCDataBase::CLumpedRLCDataBase() : CDirectedLineData("CurrentLine", "Start", "End")
{
    SetDefaults();
}

void CLumpedRLCDataBase::SetDefaults()
{
    m_UseResist = false;
    m_UseInduct = false;
    m_UseCap = false;
    m_Resistance = Value(0.0, Units::kDefaultResistance);
    m_Inductance = Value(0.0, Units::kDefaultInductance);
    m_Capacitance = Value(0.0, Units::kDefaultCapacitance);
}

io::ReadError CLumpedRLCDataBase::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    const io::ReadError lineStatus = CDirectedLineData::DoDataExchange(block, reading);
    if (lineStatus < 0)
    {
        return lineStatus;
    }
    io::ReadError last = io::kNoError;
    auto exchange = [&](const char* flagKey, bool& flag, const char* valueKey, Value& value)
    {
        io::ReadError s = io::DoDataExchange(block, reading, flagKey, flag);
        if (s != io::kNoError)
            last = s;
        if (flag)
        {
            s = io::DoDataExchange(block, reading, valueKey, value);
            if (s != io::kNoError)
                last = s;
        }
    };
    exchange("UseResist", m_UseResist, "Resistance", m_Resistance);
    exchange("UseInduct", m_UseInduct, "Inductance", m_Inductance);
    exchange("UseCap", m_UseCap, "Capacitance", m_Capacitance);
    ClearReadStatus();
    RecordError(last);
    return last;
}

void CLumpedRLCDataBase::CopyFrom(const CBoundData& other)
{
    const auto* rlc = dynamic_cast<const CLumpedRLCDataBase*>(&other);
    if (!BK_ASSERT_MSG(rlc != nullptr, "0") || rlc == this)
    {
        return;
    }
    CopyLineFrom(*rlc);
    m_UseResist = rlc->m_UseResist;
    m_UseInduct = rlc->m_UseInduct;
    m_UseCap = rlc->m_UseCap;
    m_Resistance = rlc->m_Resistance;
    m_Inductance = rlc->m_Inductance;
    m_Capacitance = rlc->m_Capacitance;
}

bool CLumpedRLCDataBase::IsEqual(const CBoundData& other) const
{
    const auto* rlc = dynamic_cast<const CLumpedRLCDataBase*>(&other);
    if (!rlc || m_UseResist != rlc->m_UseResist || m_UseInduct != rlc->m_UseInduct ||
        m_UseCap != rlc->m_UseCap)
    {
        return false;
    }
    if ((m_UseResist && !(m_Resistance == rlc->m_Resistance)) ||
        (m_UseInduct && !(m_Inductance == rlc->m_Inductance)) ||
        (m_UseCap && !(m_Capacitance == rlc->m_Capacitance)))
    {
        return false;
    }
    return IsLineEqual(*rlc);
}

void CLumpedRLCDataBase::GetValues(std::vector<Value*>& values)
{
    values.push_back(&m_Resistance);
    values.push_back(&m_Inductance);
    values.push_back(&m_Capacitance);
}

bool CLumpedRLCDataBase::ValidateForModel(const VariableValues* variation, bool post)
{
    const bool lineOK = CDirectedLineData::ValidateForModel(variation, post);
    bool r = true;
    if (!m_UseResist && !m_UseInduct && !m_UseCap)
    {
        if (m_pBoundary)
        {
            m_pBoundary->AddBoundaryMessage(kErrorMessage, ddmsg::kLumpedRLCNothingUsed, true);
        }
        r = false;
    }

    const std::pair<bool, const Value*> used[] = {
        {m_UseResist, &m_Resistance}, {m_UseInduct, &m_Inductance}, {m_UseCap, &m_Capacitance}};
    const std::vector<AString> allowFrequency{val::kIntrinsicFreq};
    for (const auto& [on, value] : used)
    {
        std::vector<AString> names;
        if (on && ValueUsesIntrinsicVariables(*value, names, &allowFrequency))
        {
            OrvaneMessage message(kErrorMessage, ddmsg::kLumpedRLCDependsOnVariable, 6, AString(), AString(),
                                  false);
            message.AddArg(m_pBoundary ? m_pBoundary->GetName() : AString(), 0);
            message.AddArg(names.front(), 1);
            GetEngineMessageManager()->AddOrvaneMessage(message);
            r = false;
            break;
        }
    }

    for (const auto& [on, value] : used)
    {
        if (on && value->GetValue() <= 0.0)
        {
            OrvaneMessage message(kWarningMessage, ddmsg::kLumpedRLCNotPositive, 6, AString(), AString(),
                                  false);
            message.AddArg(m_pBoundary ? m_pBoundary->GetName() : AString(), 0);
            GetEngineMessageManager()->AddOrvaneMessage(message);
            break;
        }
    }

    if (m_UseResist)
        (void)CheckValueUnits(m_Resistance, Units::kResistance, ddmsg::kResistanceUnits, true);
    if (m_UseInduct)
        (void)CheckValueUnits(m_Inductance, Units::kInductance, ddmsg::kInductanceUnits, true);
    if (m_UseCap)
        (void)CheckValueUnits(m_Capacitance, Units::kCapacitance, ddmsg::kCapacitanceUnits, true);
    return lineOK && r;
}
