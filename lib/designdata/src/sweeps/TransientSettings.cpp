#include "designdata/sweeps/TransientSettings.h"

#include "basekit/io/DataExchange.h"
#include "basekit/value/ValueExchange.h"

io::ReadError TransientTerminationSettings::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    result.AddFailure(io::DoDataExchange(block, reading, "UseAutoTermination", UseAutoTermination));
    if (UseAutoTermination || reading)
    {
        result.AddFailure(io::DoDataExchange(block, reading, "SteadyStateCriteria", SteadyStateCriteria));
        result.AddFailure(io::DoDataExchange(block, reading, "UseMinimumDuration", UseMinimumDuration));
        if (UseMinimumDuration)
        {
            result.AddFailure(io::DoDataExchange(block, reading, "UseMinimumDurationInPeriods",
                                                 UseMinimumDurationInPeriods));
            if (UseMinimumDurationInPeriods)
            {
                result.AddFailure(
                    io::DoDataExchange(block, reading, "MinimumDurationInPeriods", MinimumDurationInPeriods));
            }
            else
            {
                result.AddFailure(
                    io::DoDataExchange(block, reading, "MinimumDurationInSeconds", MinimumDurationInSeconds));
            }
        }
    }
    result.AddFailure(io::DoDataExchange(block, reading, "TerminateOnMaximum", TerminateOnMaximum));
    if (TerminateOnMaximum || reading)
    {
        result.AddFailure(io::DoDataExchange(block, reading, "UseMaxTime", UseMaxTime));
        if (UseMaxTime)
        {
            result.AddFailure(io::DoDataExchange(block, reading, "MaxTime", MaxTime));
        }
        else
        {
            result.AddFailure(io::DoDataExchange(block, reading, "MaxNumPeriods", MaxNumPeriods));
        }
    }
    return result;
}

bool TransientTerminationSettings::operator==(const TransientTerminationSettings& o) const
{
    return TerminateOnMaximum == o.TerminateOnMaximum && UseMaxTime == o.UseMaxTime &&
           MaxNumPeriods == o.MaxNumPeriods && MaxTime.GetValue() == o.MaxTime.GetValue() &&
           UseAutoTermination == o.UseAutoTermination && SteadyStateCriteria == o.SteadyStateCriteria &&
           UseMinimumDuration == o.UseMinimumDuration &&
           UseMinimumDurationInPeriods == o.UseMinimumDurationInPeriods &&
           MinimumDurationInSeconds.GetValue() == o.MinimumDurationInSeconds.GetValue() &&
           MinimumDurationInPeriods == o.MinimumDurationInPeriods;
}

bool TransientAuxiliarySettings::operator==(const TransientAuxiliarySettings& o) const
{
    return First == o.First && Second == o.Second && Third == o.Third &&
           Amount.GetValue() == o.Amount.GetValue();
}

io::ReadError TransientSaveFieldsSettings::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    result.AddFailure(io::DoDataExchange(block, reading, "UseSaveCount", UseSaveCount));
    if (UseSaveCount)
    {
        result.AddFailure(io::DoDataExchange(block, reading, "SaveCount", SaveCount));
    }
    result.AddFailure(io::DoDataExchange(block, reading, "UseSaveStart", UseSaveStart));
    if (UseSaveStart)
    {
        result.AddFailure(io::DoDataExchange(block, reading, "SaveStart", SaveStart));
    }
    result.AddFailure(io::DoDataExchange(block, reading, "UseSaveDelta", UseSaveDelta));
    if (UseSaveDelta)
    {
        result.AddFailure(io::DoDataExchange(block, reading, "SaveDelta", SaveDelta));
    }
    result.AddFailure(io::DoDataExchange(block, reading, "SaveRadFields", SaveRadFields));
    if (SaveRadFields)
    {
        result.AddFailure(io::DoDataExchange(block, reading, "SaveMaxRadFields", SaveMaxRadFields));
    }
    result.AddFailure(io::DoDataExchange(block, reading, "SaveFDRadFields", SaveFDRadFields));
    if (SaveFDRadFields && (reading || !SaveFDRadFieldsFrequencies.empty()))
    {
        result.AddFailure(io::DoDataExchange(block, reading, "SaveFDRadFieldsFrequencies",
                                             SaveFDRadFieldsFrequencies, Units::kGHz));
    }
    return result;
}

bool TransientSaveFieldsSettings::operator==(const TransientSaveFieldsSettings& o) const
{
    if (SaveFDRadFieldsFrequencies.size() != o.SaveFDRadFieldsFrequencies.size())
    {
        return false;
    }
    for (size_t i = 0; i < SaveFDRadFieldsFrequencies.size(); ++i)
    {
        if (SaveFDRadFieldsFrequencies[i].GetValue() != o.SaveFDRadFieldsFrequencies[i].GetValue())
        {
            return false;
        }
    }
    return UseSaveCount == o.UseSaveCount && SaveCount == o.SaveCount && UseSaveStart == o.UseSaveStart &&
           SaveStart.GetValue() == o.SaveStart.GetValue() && UseSaveDelta == o.UseSaveDelta &&
           SaveDelta.GetValue() == o.SaveDelta.GetValue() && SaveRadFields == o.SaveRadFields &&
           SaveMaxRadFields == o.SaveMaxRadFields && SaveFDRadFields == o.SaveFDRadFields;
}
