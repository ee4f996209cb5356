#pragma once
// The settings records of a transient sweep: when the solve stops (termination), which fields
// are saved, and the auxiliary numbers carried to the solver unchanged.

#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/value/Value.h"

#include <vector>

// Block: UseAutoTermination, then (when set or reading) SteadyStateCriteria and
// UseMinimumDuration, then (when set) UseMinimumDurationInPeriods with MinimumDurationInPeriods
// or MinimumDurationInSeconds; TerminateOnMaximum, then (when set or reading) UseMaxTime with
// MaxTime or MaxNumPeriods. Reading a key that is absent leaves its value.
struct TransientTerminationSettings
{
    bool TerminateOnMaximum = false;
    bool UseMaxTime = true;
    double MaxNumPeriods = 20.0;
    FloatValue MaxTime{1e-10, Units::kNs};
    bool UseAutoTermination = true;
    double SteadyStateCriteria = 0.001;
    bool UseMinimumDuration = false;
    bool UseMinimumDurationInPeriods = false;
    FloatValue MinimumDurationInSeconds{1e-10, Units::kNs};
    double MinimumDurationInPeriods = 20.0;

    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading);
    bool operator==(const TransientTerminationSettings& o) const;
    bool operator!=(const TransientTerminationSettings& o) const { return !(*this == o); }
};

// Not exchanged with blocks.
struct TransientAuxiliarySettings
{
    int First = 1;
    int Second = 0;
    int Third = -1;
    FloatValue Amount{0.0, Units::kHz};

    bool operator==(const TransientAuxiliarySettings& o) const;
};

// Block: UseSaveCount (SaveCount when set), UseSaveStart (SaveStart), UseSaveDelta (SaveDelta),
// SaveRadFields (SaveMaxRadFields), SaveFDRadFields (SaveFDRadFieldsFrequencies).
struct TransientSaveFieldsSettings
{
    bool UseSaveCount = true;
    int SaveCount = 190;
    bool UseSaveStart = false;
    FloatValue SaveStart{0.0, Units::kSec};
    bool UseSaveDelta = false;
    FloatValue SaveDelta{1e-11, Units::kNs};
    bool SaveRadFields = false;
    int SaveMaxRadFields = 1000;
    bool SaveFDRadFields = false;
    std::vector<FloatValue> SaveFDRadFieldsFrequencies;

    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading);
    bool operator==(const TransientSaveFieldsSettings& o) const;
    bool operator!=(const TransientSaveFieldsSettings& o) const { return !(*this == o); }
};
