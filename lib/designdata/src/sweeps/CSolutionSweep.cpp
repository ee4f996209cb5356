#include "designdata/sweeps/CSolutionSweep.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/sweeps/CSolverSweep.h"
#include "designdata/sweeps/SweepExpansion.h"
#include "setupregistry/CSolveSetup.h"

#include <algorithm>
#include <cmath>
#include <limits>

const std::vector<AString>& CSolutionSweep::GetSetupTypeNames()
{
    static const std::vector<AString> names{"LinearStep", "SinglePoints", "LinearCount", "LogScale"};
    return names;
}

CSolutionSweep::CSolutionSweep(Units::UnitType unitType, bool copyWithSetup)
    : m_CopyWithSetup(copyWithSetup), m_UnitType(unitType), m_Start(1e9, Units::GetDefaultUnits(unitType)),
      m_Stop(1e10, Units::GetDefaultUnits(unitType)), m_Step(1e9, Units::GetDefaultUnits(unitType))
{
    ReadUndoableFromStorage();
}

CSolutionSweep::~CSolutionSweep() = default;

void CSolutionSweep::Assign(const MUndoableObject* other)
{
    CopyFrom(other);
}

void CSolutionSweep::CopyFrom(const MUndoableObject* other)
{
    const CSolutionSweep* theSweep = dynamic_cast<const CSolutionSweep*>(other);
    if (!BK_ASSERT(theSweep) || theSweep == this)
    {
        return;
    }
    m_SetupType = theSweep->m_SetupType;
    m_Name = theSweep->m_Name;
    SetSetup(theSweep->GetSetup());
    m_IsEnabled = theSweep->m_IsEnabled;
    switch (m_SetupType)
    {
    case kLinearStep:
        SetLinearStep(theSweep->m_Start, theSweep->m_Stop, theSweep->m_Step);
        break;
    case kSinglePoints:
    {
        FloatValueList values;
        theSweep->GetSweepValues(values);
        SetSinglePoints(values);
        break;
    }
    case kLinearCount:
        SetLinearCount(theSweep->m_Start, theSweep->m_Stop, theSweep->m_Count);
        break;
    case kLogScale:
        SetLogScale(theSweep->m_Start, theSweep->m_Stop, theSweep->m_SamplesPerDecade);
        break;
    default:
        break;
    }
    if (CopiesExpressionCache())
    {
        m_ExpressionCache = theSweep->m_ExpressionCache;
    }
}

void CSolutionSweep::CopySettingsFrom(const CSolutionSweep*) {}

CSolveSetup* CSolutionSweep::GetSetup() const
{
    return m_pSetup;
}

void CSolutionSweep::SetSetup(CSolveSetup* setup)
{
    m_pSetup = setup;
}

void CSolutionSweep::Update(IOrvaneCommand*) {}

void CSolutionSweep::SetDefaults()
{
    m_Count = 10;
    m_IsEnabled = true;
    m_SetupType = kLinearStep;
    m_SamplesPerDecade = 0;
}

bool CSolutionSweep::IsValidForSetup()
{
    return true;
}

std::int32_t CSolutionSweep::GetMaxPointCount() const
{
    return 2147483647;
}

double CSolutionSweep::GetMinimumValue() const
{
    return 0.0;
}

bool CSolutionSweep::CopiesExpressionCache() const
{
    return false;
}

std::size_t CSolutionSweep::GetExpansionLimit() const
{
    const std::int32_t maxCount = std::max<std::int32_t>(GetMaxPointCount(), 0);
    return std::min<std::size_t>(static_cast<std::size_t>(maxCount), kMaxExpandedSweepValues) + 1;
}

// ---- Setters -------------------------------------------------------------------------------

void CSolutionSweep::SetLinearStep(const FloatValue& start, const FloatValue& stop, const FloatValue& step)
{
    m_SetupType = kLinearStep;
    m_Start = start;
    m_Stop = stop;
    m_Step = step;
    m_Count = ComputeLinearStepCount(m_Stop.GetValue(), m_Start.GetValue(), m_Step.GetValue());
}

void CSolutionSweep::SetSinglePoints(const FloatValueList& values)
{
    m_SetupType = kSinglePoints;
    m_ValueList = values;
    if (!values.empty())
    {
        m_Start = values.front();
        m_Stop = values.size() >= 2 ? values.back() : m_Start;
    }
    BK_ASSERT_MSG(values.size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()),
                  "list length fits the count");
    m_Count = static_cast<std::int32_t>(std::min<std::size_t>(
        values.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
}

void CSolutionSweep::SetLinearCount(const FloatValue& start, const FloatValue& stop, std::int32_t count)
{
    m_SetupType = kLinearCount;
    m_Start = start;
    m_Stop = stop;
    m_Count = count;
    // The step keeps its display units.
    const double step =
        count >= 2 ? (m_Stop.GetValue() - m_Start.GetValue()) / static_cast<double>(count - 1) : 0.0;
    m_Step = step;
}

void CSolutionSweep::SetLogScale(const FloatValue& start, const FloatValue& stop,
                                 std::int32_t samplesPerDecade)
{
    m_SetupType = kLogScale;
    m_Start = start;
    m_Stop = stop;
    m_SamplesPerDecade = samplesPerDecade;
    m_ValueList.clear();
    AppendLogScaleValues(m_ValueList, m_Start, m_Stop, m_SamplesPerDecade);
    m_Count = static_cast<std::int32_t>(m_ValueList.size());
}

void CSolutionSweep::AppendLogScaleValues(FloatValueList& values, const FloatValue& start,
                                          const FloatValue& stop, std::int32_t samplesPerDecade) const
{
    const std::vector<double> numbers = ExpandLogScale(
        start.GetValue(), stop.GetValue(), static_cast<double>(samplesPerDecade), GetExpansionLimit());
    const std::size_t nSize = numbers.size();
    BK_ASSERT(nSize > 0);
    values.reserve(values.size() + nSize);
    for (double number : numbers)
    {
        FloatValue v(start);
        v = number;
        values.push_back(std::move(v));
    }
}

// ---- Expansion -----------------------------------------------------------------------------

void CSolutionSweep::GetSweepValues(FloatValueList& values) const
{
    switch (m_SetupType)
    {
    case kLinearStep:
    case kLinearCount:
    {
        if (m_Count <= 0)
        {
            return;
        }
        const std::size_t limit = GetExpansionLimit();
        std::size_t n = static_cast<std::size_t>(m_Count);
        // A count beyond the maximum (validation reports it) expands only to the limit.
        n = std::min(n, limit);
        const double start = m_Start.GetValue();
        const double step = m_Step.GetValue();
        values.reserve(values.size() + n);
        for (std::size_t i = 0; i < n; ++i)
        {
            values.emplace_back(start + static_cast<double>(i) * step, Units::kNoUnits);
        }
        break;
    }
    case kSinglePoints:
        values.insert(values.end(), m_ValueList.begin(), m_ValueList.end());
        break;
    case kLogScale:
        AppendLogScaleValues(values, m_Start, m_Stop, m_SamplesPerDecade);
        break;
    default:
        break;
    }
}

// ---- Validation ----------------------------------------------------------------------------

void CSolutionSweep::AddOrvaneMessage(int severity, const MessageCode& code,
                                      const std::vector<AString>& extra) const
{
    std::vector<AString> args{m_pSetup ? m_pSetup->GetName() : AString(), m_Name};
    args.insert(args.end(), extra.begin(), extra.end());
    PostEngineMessage(static_cast<MessageSeverity>(severity), code, args);
}

bool CSolutionSweep::IsValid()
{
    if (!m_IsEnabled)
    {
        return true;
    }
    const bool read = CheckReadValues();
    const bool a = IsValidForSetup();
    const bool b = IsDefinitionValid();
    CheckValueUnits();
    return read && a && b;
}

bool CSolutionSweep::IsStartStopOrderValid(double stop, double start)
{
    if (start > stop)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kSweepStartAboveStop);
        return false;
    }
    return true;
}

bool CSolutionSweep::IsDefinitionValid()
{
    if (m_Count == 0)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kSweepNoPoints);
        return false;
    }
    const AString maxText = AString::Fmt("%ld", static_cast<long>(GetMaxPointCount()));
    bool ok = true;
    if (m_SetupType != kSinglePoints)
    {
        const bool startOk = IsStartValueValid(m_Start.GetValue());
        const bool orderOk = IsStartStopOrderValid(m_Stop.GetValue(), m_Start.GetValue());
        ok = startOk && orderOk;
    }
    switch (m_SetupType)
    {
    case kLinearStep:
        if (m_Step.GetValue() < 0.0 || m_Step == FloatValue(0.0, Units::kNoUnits))
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kSweepStepNotPositive);
            ok = false;
        }
        else if (m_Count > GetMaxPointCount())
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kSweepTooManyPoints, {maxText});
            ok = false;
        }
        break;
    case kLinearCount:
        if (m_Count < 2 || m_Count > GetMaxPointCount())
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kSweepCountOutOfRange, {maxText});
            ok = false;
        }
        break;
    case kSinglePoints:
    {
        if (m_ValueList.empty())
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kSweepListEmpty);
            return false;
        }
        if (m_ValueList.size() > static_cast<std::size_t>(std::max<std::int32_t>(GetMaxPointCount(), 0)))
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kSweepTooManyPoints, {maxText});
            ok = false;
        }
        ok = IsStartValueValid(m_ValueList.front().GetValue()) && ok;
        std::size_t last = m_ValueList.size() - 1;
        for (std::size_t i = 1; i < m_ValueList.size(); ++i)
        {
            if (m_ValueList[i] == m_ValueList[i - 1])
            {
                AddOrvaneMessage(kErrorMessage, ddmsg::kSweepListRepeats);
                ok = false;
                last = i;
                break;
            }
        }
        if (!IsStartStopOrderValid(m_ValueList[last].GetValue(), m_ValueList.front().GetValue()))
        {
            ok = false;
        }
        break;
    }
    case kLogScale:
        if (m_SamplesPerDecade < 0)
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kSweepSamplesNegative);
            return false;
        }
        // The expansion stops past the maximum: report an over-long logarithmic sweep like a
        // linear one instead of solving a truncated list.
        if (m_Count > GetMaxPointCount())
        {
            AddOrvaneMessage(kErrorMessage, ddmsg::kSweepTooManyPoints, {maxText});
            ok = false;
        }
        break;
    default:
        break;
    }
    return ok;
}

bool CSolutionSweep::CheckValueUnits()
{
    if (m_Count == 0)
    {
        return false;
    }
    const bool withStep = m_SetupType == kLinearStep;
    const double minimum = GetMinimumValue();
    auto belowMinimum = [minimum](const FloatValue& v)
    { return v.GetUnitType() == Units::kNoUnitType && v.GetValue() < minimum; };
    auto foreignUnits = [this](const FloatValue& v)
    { return v.GetUnitType() != Units::kNoUnitType && v.GetUnitType() != m_UnitType; };

    const bool below = belowMinimum(m_Start) || belowMinimum(m_Stop) || (withStep && belowMinimum(m_Step));
    const bool foreign = foreignUnits(m_Start) || foreignUnits(m_Stop) || (withStep && foreignUnits(m_Step));
    if (below)
    {
        AddOrvaneMessage(kWarningMessage, ddmsg::kSweepValuesBelowMinimum);
    }
    if (foreign)
    {
        AddOrvaneMessage(kWarningMessage, ddmsg::kSweepValuesForeignUnits);
    }
    return below || foreign;
}

// ---- Solver view ---------------------------------------------------------------------------

void CSolutionSweep::FillSolverSweep(CSolverSweep* solverSweep) const
{
    if (!BK_ASSERT(solverSweep))
    {
        return;
    }
    solverSweep->SetName(m_Name);
    solverSweep->SetID(m_ID);
    solverSweep->SetSweepType(m_SetupType);
    switch (m_SetupType)
    {
    case kLinearStep:
        solverSweep->SetLinearStep(m_Start.GetValue(), m_Stop.GetValue(), m_Step.GetValue());
        break;
    case kSinglePoints:
    {
        std::vector<double> numbers;
        numbers.reserve(m_ValueList.size());
        for (const FloatValue& v : m_ValueList)
        {
            numbers.push_back(v.GetValue());
        }
        solverSweep->SetValueList(numbers);
        break;
    }
    case kLinearCount:
        solverSweep->SetLinearCount(m_Start.GetValue(), m_Stop.GetValue(), m_Count);
        break;
    case kLogScale:
        solverSweep->SetLogScale(m_Start.GetValue(), m_Stop.GetValue(), m_SamplesPerDecade);
        break;
    default:
        break;
    }
}

// ---- Block exchange ------------------------------------------------------------------------

io::ReadError CSolutionSweep::ExchangeValueList(io::CBlock& block, bool reading, const AString& key,
                                                FloatValueList& list) const
{
    if (!reading)
    {
        io::CBlock_func& func = block.AddFunc(key);
        for (const FloatValue& v : list)
        {
            func.AddValue(v.GetValueText());
        }
        return io::kNoError;
    }
    const io::CBlock_func* func = block.FindFunc(key);
    if (!func)
    {
        return io::kMissing;
    }
    io::ReadError status = io::kNoError;
    list.clear();
    // The same cap as every expansion: a list longer than the sweep can solve is refused
    // after its first GetExpansionLimit() values, so memory stays bounded.
    const std::size_t limit = GetExpansionLimit();
    for (const io::CBlock_item& arg : *func)
    {
        if (list.size() >= limit)
        {
            return io::kBadValue;
        }
        const io::CBlock_value* value = arg.AsValue();
        FloatValue v(Units::kNoUnits);
        if (!value || !value->GetName().empty() || !v.SetValueText(value->ToText(), Units::kNoUnits) ||
            !std::isfinite(v.GetValue()))
        {
            status = io::kBadValue;
            continue;
        }
        list.push_back(std::move(v));
    }
    return status;
}

io::ReadError CSolutionSweep::ExchangeSweepValue(io::CBlock& block, bool reading, const AString& key,
                                                 FloatValue& member)
{
    if (!reading)
    {
        return io::DoDataExchange(block, false, key, member);
    }
    FloatValue read(Units::kNoUnits);
    const io::ReadError r = io::DoDataExchange(block, true, key, read);
    if (r == io::kNoError && !std::isfinite(read.GetValue()))
    {
        // 1/0 and the like: no sweep value.
        return io::kBadValue;
    }
    if (r == io::kNoError)
    {
        member = read;
    }
    return r;
}

void CSolutionSweep::NoteUnreadValue(const io::CBlock& block, const AString& key, io::ReadError result)
{
    if (result >= 0)
    {
        return;
    }
    AString text;
    if (const io::CBlock_value* value = block.FindValue(key))
    {
        text = value->ToText();
    }
    else if (const io::CBlock_func* func = block.FindFunc(key))
    {
        for (const io::CBlock_item& arg : *func)
        {
            const io::CBlock_value* value = arg.AsValue();
            text += (text.empty() ? "" : ", ") + (value ? value->ToText() : AString("?"));
        }
    }
    block.ResetFound();
    m_UnreadValues.push_back({key, text});
}

bool CSolutionSweep::CheckReadValues() const
{
    for (const UnreadValue& unread : m_UnreadValues)
    {
        AddOrvaneMessage(kErrorMessage, ddmsg::kSweepValueUnreadable, {unread.key, unread.text});
    }
    return m_UnreadValues.empty();
}

io::ReadError CSolutionSweep::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    if (reading)
    {
        m_UnreadValues.clear();
    }
    auto record = [this](io::ReadError r) { RecordError(r); };
    // A present value that does not read is recorded and kept for validation to report.
    auto recordKey = [&](const AString& key, io::ReadError r)
    {
        record(r);
        if (reading)
        {
            NoteUnreadValue(block, key, r);
        }
    };

    if (!IsInScripting())
    {
        long sweepID = m_ID;
        io::ReadError r = io::DoDataExchange(block, reading, "ID", sweepID);
        if (reading && r == io::kNoError)
        {
            if (sweepID >= std::numeric_limits<id::ID>::min() &&
                sweepID <= std::numeric_limits<id::ID>::max())
            {
                m_ID = static_cast<id::ID>(sweepID);
            }
            else
            {
                r = io::kBadValue;
            }
        }
        recordKey("ID", r);
    }
    {
        const io::ReadError r = io::DoDataExchange(block, reading, "IsEnabled", m_IsEnabled);
        if (!reading)
        {
            record(r);
        }
    }
    {
        int setupType = m_SetupType;
        io::ReadError r = io::DoDataExchangeEnum(block, reading, "SetupType", setupType, GetSetupTypeNames());
        if (reading && r == io::kNoError && (setupType < kLinearStep || setupType > kLogScale))
        {
            r = io::kBadEnum; // a number that names no setup type
        }
        if (r == io::kNoError)
        {
            m_SetupType = setupType;
        }
        recordKey("SetupType", r);
    }

    // StartValue/StopValue, or the older StartFreq/StopFreq for a key that is missing. A value
    // that is present but does not read is reported, never replaced by the older key's.
    auto exchangeRange = [&]()
    {
        io::ReadError start = ExchangeSweepValue(block, reading, "StartValue", m_Start);
        io::ReadError stop = ExchangeSweepValue(block, reading, "StopValue", m_Stop);
        if (reading && start == io::kMissing)
        {
            start = ExchangeSweepValue(block, true, "StartFreq", m_Start);
        }
        if (reading && stop == io::kMissing)
        {
            stop = ExchangeSweepValue(block, true, "StopFreq", m_Stop);
        }
        recordKey(start == io::kMissing || !reading || block.FindValue("StartValue") ? "StartValue"
                                                                                     : "StartFreq",
                  start);
        recordKey(stop == io::kMissing || !reading || block.FindValue("StopValue") ? "StopValue" : "StopFreq",
                  stop);
        block.ResetFound();
    };

    switch (m_SetupType)
    {
    case kLinearStep:
        exchangeRange();
        recordKey("StepSize", ExchangeSweepValue(block, reading, "StepSize", m_Step));
        if (reading)
        {
            SetLinearStep(m_Start, m_Stop, m_Step);
        }
        break;
    case kSinglePoints:
        if (!reading)
        {
            record(ExchangeValueList(block, false, "ValueList", m_ValueList));
        }
        else
        {
            // The older "FrequencyList" only when there is no "ValueList".
            FloatValueList copy = m_ValueList;
            AString key = "ValueList";
            io::ReadError r = ExchangeValueList(block, true, key, copy);
            if (r == io::kMissing)
            {
                key = "FrequencyList";
                r = ExchangeValueList(block, true, key, copy);
            }
            recordKey(key, r);
            SetSinglePoints(copy);
        }
        break;
    case kLinearCount:
    {
        exchangeRange();
        long count = m_Count;
        io::ReadError r = io::DoDataExchange(block, reading, "Count", count);
        if (reading)
        {
            if (r == io::kNoError && (count < std::numeric_limits<std::int32_t>::min() ||
                                      count > std::numeric_limits<std::int32_t>::max()))
            {
                r = io::kBadValue;
                count = m_Count;
            }
            recordKey("Count", r);
            SetLinearCount(m_Start, m_Stop, static_cast<std::int32_t>(count));
        }
        break;
    }
    case kLogScale:
    {
        exchangeRange();
        long samples = m_SamplesPerDecade;
        io::ReadError r = io::DoDataExchange(block, reading, "SamplesPerDecade", samples);
        if (reading)
        {
            if (r == io::kNoError && (samples < std::numeric_limits<std::int32_t>::min() ||
                                      samples > std::numeric_limits<std::int32_t>::max()))
            {
                r = io::kBadValue;
                samples = m_SamplesPerDecade;
            }
            recordKey("SamplesPerDecade", r);
            SetLogScale(m_Start, m_Stop, static_cast<std::int32_t>(samples));
        }
        break;
    }
    default:
        // Reading keeps the setup type within the four; a type set otherwise writes no range.
        RecordError(io::kBadEnum);
        break;
    }
    return GetReadStatus();
}
