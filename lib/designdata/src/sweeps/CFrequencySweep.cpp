#include "designdata/sweeps/CFrequencySweep.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"

#include <algorithm>
#include <cmath>

const std::vector<AString>& CFrequencySweep::GetTypeNames()
{
    static const std::vector<AString> names{"Discrete", "Interpolating", "Fast"};
    return names;
}

CFrequencySweep::CFrequencySweep()
    : CSolutionSweep(Units::kFrequency, true), m_MinSolvedFreq(100000.0, Units::kNoUnits)
{
    SetFrequencySweepDefaults();
}

CFrequencySweep::~CFrequencySweep() = default;

void CFrequencySweep::SetDefaults()
{
    SetFrequencySweepDefaults();
}

void CFrequencySweep::SetFrequencySweepDefaults()
{
    CSolutionSweep::SetDefaults();
    m_Type = kDiscrete;
    m_SaveFields = false;
    m_GenerateFieldsForAllFreqs = false;
    m_SaveRadFieldsSpecified = false;
    m_MinSolvedFreq = 100000.0; // keeps its display units
    m_ExtrapToDC = false;
    m_InterpTolerance = 0.5;
    m_InterpMaxSolns = 50;
    m_InterpMinSolns = 0;
    m_InterpMinSubranges = 1;
    SetLinearStepSweep(FloatValue(1e9, Units::kDefaultFrequency), FloatValue(1e10, Units::kDefaultFrequency),
                       FloatValue(1e9, Units::kDefaultFrequency), false, false);
}

void CFrequencySweep::SetLinearStepSweep(const FloatValue& start, const FloatValue& stop,
                                         const FloatValue& step, bool saveFields,
                                         bool generateFieldsForAllFreqs)
{
    SetLinearStep(start, stop, step);
    m_SaveFields = saveFields;
    m_GenerateFieldsForAllFreqs = generateFieldsForAllFreqs;
}

void CFrequencySweep::SetLinearCountSweep(const FloatValue& start, const FloatValue& stop, std::int32_t count,
                                          bool saveFields, bool generateFieldsForAllFreqs)
{
    SetLinearCount(start, stop, count);
    m_SaveFields = saveFields;
    m_GenerateFieldsForAllFreqs = generateFieldsForAllFreqs;
}

void CFrequencySweep::SetLogScaleSweep(const FloatValue& start, const FloatValue& stop,
                                       std::int32_t samplesPerDecade, bool saveFields)
{
    SetLogScale(start, stop, samplesPerDecade);
    m_SaveFields = saveFields;
}

void CFrequencySweep::CopyFrom(const MUndoableObject* other)
{
    const CFrequencySweep* theSweep = dynamic_cast<const CFrequencySweep*>(other);
    if (!BK_ASSERT(theSweep) || theSweep == this)
    {
        return;
    }
    SetType(theSweep->m_Type);
    CSolutionSweep::CopyFrom(other);
    m_SaveFields = theSweep->m_SaveFields;
    m_GenerateFieldsForAllFreqs = theSweep->m_GenerateFieldsForAllFreqs;
    if (GetSetupType() == kSinglePoints)
    {
        m_SaveFieldsList.clear();
        theSweep->GetSaveFieldsList(m_SaveFieldsList);
    }
    m_InterpTolerance = theSweep->m_InterpTolerance;
    m_InterpMaxSolns = theSweep->m_InterpMaxSolns;
    m_InterpMinSolns = theSweep->m_InterpMinSolns;
    m_InterpMinSubranges = theSweep->m_InterpMinSubranges;
    m_MinSolvedFreq = theSweep->m_MinSolvedFreq;
    m_ExtrapToDC = theSweep->m_ExtrapToDC;
    if (theSweep->m_SaveRadFieldsSpecified)
    {
        SetSaveRadFields(theSweep->m_SaveRadFields);
    }
}

void CFrequencySweep::GetSaveFieldsList(std::vector<bool>& flags) const
{
    if (GetSetupType() == kSinglePoints)
    {
        flags.insert(flags.end(), m_SaveFieldsList.begin(), m_SaveFieldsList.end());
        return;
    }
    if (GetCount() <= 0)
    {
        return;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(GetCount()), GetExpansionLimit());
    flags.insert(flags.end(), n, m_SaveFields);
}

bool CFrequencySweep::SavesFieldsAtSomePoint() const
{
    if (GetSetupType() == kSinglePoints)
    {
        return std::find(m_SaveFieldsList.begin(), m_SaveFieldsList.end(), true) != m_SaveFieldsList.end();
    }
    return m_SaveFields && GetCount() > 0;
}

FloatValue CFrequencySweep::GetFirstSolvedFrequency() const
{
    if (!m_ExtrapToDC)
    {
        return GetStartValue();
    }
    FloatValueList values;
    GetSweepValues(values);
    if (values.empty())
    {
        return FloatValue(0.0, Units::kNoUnits);
    }
    const double minimum = m_MinSolvedFreq.GetValue();
    for (const FloatValue& v : values)
    {
        if (v.GetValue() > minimum || v == m_MinSolvedFreq)
        {
            return v;
        }
    }
    return values.back();
}

bool CFrequencySweep::DiffersFrom(const CSolutionSweep* other) const
{
    const CFrequencySweep* theSweep = dynamic_cast<const CFrequencySweep*>(other);
    if (!theSweep)
    {
        return true;
    }
    const bool typeDiffers = m_Type != theSweep->m_Type;
    if (m_Type != kFast)
    {
        return typeDiffers;
    }
    if (m_MinSolvedFreq.GetValue() != theSweep->m_MinSolvedFreq.GetValue() ||
        GetStartValue().GetValue() != theSweep->GetStartValue().GetValue() ||
        GetStopValue().GetValue() != theSweep->GetStopValue().GetValue())
    {
        return true;
    }
    return typeDiffers;
}

// ---- Validation ----------------------------------------------------------------------------

bool CFrequencySweep::IsValid()
{
    if (!GetIsEnabled())
    {
        return true;
    }
    const bool definition = CSolutionSweep::IsValid();
    const bool type = ValidateType();
    const bool saveFields = ValidateSaveFields();
    const bool extrapolation = ValidateExtrapolationToDC();
    PostFrequencyDependenceWarnings();
    return definition && type && saveFields && extrapolation;
}

bool CFrequencySweep::IsValidForSetup()
{
    if (GetSetupType() == kSinglePoints && m_Type != kDiscrete)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kSinglePointsNotDiscrete);
        return false;
    }
    return true;
}

bool CFrequencySweep::IsStartValueValid(double start)
{
    if (m_ExtrapToDC)
    {
        if (start != 0.0)
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kSweepStartNotZero);
            return false;
        }
        return true;
    }
    if (start < GetMinimumValue())
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kSweepStartBelowMinimum,
                         {AString::Fmt("%.15G", GetMinimumValue())});
        return false;
    }
    return true;
}

bool CFrequencySweep::ValidateSaveFields()
{
    if (m_Type == kInterpolating && m_SaveFields)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kInterpolatingSavesFields);
        return false;
    }
    return true;
}

bool CFrequencySweep::ValidateExtrapolationToDC()
{
    if (!m_ExtrapToDC)
    {
        return true;
    }
    if (m_Type == kDiscrete)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kDiscreteSweepTooLow);
        return false;
    }
    if (std::fabs(GetStopValue().GetValue() - m_MinSolvedFreq.GetValue()) < 1000.0)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kSweepStopAtMinimum);
        return false;
    }
    return true;
}

bool CFrequencySweep::ValidateInterpolation(bool checkPointCount)
{
    if (m_Type != kInterpolating && m_Type != kFast)
    {
        return true;
    }
    bool ok = true;
    if (m_InterpTolerance <= 0.0)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kInterpToleranceNotPositive);
        ok = false;
    }
    if (m_InterpMaxSolns <= 3)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kInterpMaxSolutionsTooFew);
        ok = false;
    }
    if (m_InterpMinSubranges < 1 || static_cast<long long>(m_InterpMaxSolns) < 2LL * m_InterpMinSubranges + 1)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kInterpSubrangesOutOfRange);
        ok = false;
    }
    if (checkPointCount && m_Type != kFast && m_InterpMaxSolns >= GetCount())
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kInterpSolutionsBeyondPoints);
        ok = false;
    }
    if (GetStartValue().GetValue() == GetStopValue().GetValue())
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kSweepStartEqualsStop);
        ok = false;
    }
    return ok;
}

// ---- Block exchange ------------------------------------------------------------------------

io::ReadError CFrequencySweep::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    auto record = [this](io::ReadError r) { RecordError(r); };

    // A value that does not read is kept for validation to report; the keys after it are still
    // read, so that nothing else of the block is lost.
    record(CSolutionSweep::DoDataExchange(block, reading));
    {
        int type = m_Type;
        io::ReadError r = io::DoDataExchangeEnum(block, reading, "Type", type, GetTypeNames());
        if (reading && r == io::kNoError && (type < 0 || type >= static_cast<int>(GetTypeNames().size())))
        {
            r = io::kBadEnum;
        }
        if (reading && r == io::kNoError)
        {
            m_Type = type;
        }
        if (reading)
        {
            NoteUnreadValue(block, "Type", r);
        }
        record(r);
    }

    switch (GetSetupType())
    {
    case kLinearStep:
    case kLinearCount:
    case kLogScale:
        record(io::DoDataExchange(block, reading, "SaveFields", m_SaveFields));
        break;
    case kSinglePoints:
        if (reading)
        {
            if (const io::CBlock_func* func = block.FindFunc("SaveFieldsList"))
            {
                m_SaveFieldsList.clear();
                for (const io::CBlock_item& arg : *func)
                {
                    const io::CBlock_value* value = arg.AsValue();
                    bool flag = false;
                    if (value && value->GetName().empty() && value->Query(flag))
                    {
                        m_SaveFieldsList.push_back(flag);
                    }
                }
            }
            m_SaveFieldsList.resize(static_cast<std::size_t>(std::max<std::int32_t>(GetCount(), 0)), false);
        }
        else
        {
            io::CBlock_func& func = block.AddFunc("SaveFieldsList");
            for (bool flag : m_SaveFieldsList)
            {
                func.AddValue(flag);
            }
        }
        break;
    default:
        BK_ASSERT_MSG(false, "!\"Unexpected setup type in I/O\"");
        break;
    }

    if (reading)
    {
        if (io::DoDataExchange(block, true, "SaveRadFields", m_SaveRadFields) != io::kMissing)
        {
            m_SaveRadFieldsSpecified = true;
        }
    }
    else if (m_SaveRadFieldsSpecified)
    {
        io::DoDataExchange(block, false, "SaveRadFields", m_SaveRadFields);
    }

    if (m_Type == kInterpolating)
    {
        record(io::DoDataExchange(block, reading, "InterpTolerance", m_InterpTolerance));
        record(io::DoDataExchange(block, reading, "InterpMaxSolns", m_InterpMaxSolns));
        record(io::DoDataExchange(block, reading, "InterpMinSolns", m_InterpMinSolns));
        record(io::DoDataExchange(block, reading, "InterpMinSubranges", m_InterpMinSubranges));
    }
    else if (m_Type == kFast)
    {
        const io::ReadError r =
            io::DoDataExchange(block, reading, "GenerateFieldsForAllFreqs", m_GenerateFieldsForAllFreqs);
        if (!reading)
        {
            record(r);
        }
    }

    io::DoDataExchange(block, reading, "ExtrapToDC", m_ExtrapToDC);
    if (m_ExtrapToDC)
    {
        record(ExchangeSweepValue(block, reading, "MinSolvedFreq", m_MinSolvedFreq));
    }
    return GetReadStatus();
}
