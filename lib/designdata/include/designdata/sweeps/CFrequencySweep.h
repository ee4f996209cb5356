#pragma once
// CFrequencySweep: a sweep of frequencies under a driven setup. Adds to the sweep definition
// its type (Discrete, Interpolating, Fast), which points save fields, the interpolation
// settings and the extrapolation to DC below a minimum solved frequency.
//
// Block keys after the sweep definition's: Type ('Discrete', 'Interpolating', 'Fast');
// SaveFields (or SaveFieldsList(...) for SinglePoints); SaveRadFields (only once specified);
// InterpTolerance, InterpMaxSolns, InterpMinSolns, InterpMinSubranges (Interpolating);
// GenerateFieldsForAllFreqs (Fast); ExtrapToDC; MinSolvedFreq (with ExtrapToDC).
// Messages: group ddmsg::kSweepGroup.

#include "designdata/sweeps/CSolutionSweep.h"

#include <vector>

class CFrequencySweep : public CSolutionSweep
{
public:
    enum FrequencySweepType : std::int32_t
    {
        kDiscrete = 0,
        kInterpolating = 1,
        kFast = 2,
    };
    // "Discrete", "Interpolating", "Fast".
    static const std::vector<AString>& GetTypeNames();

    CFrequencySweep();
    ~CFrequencySweep() override;

    // CSolutionSweep.
    void CopyFrom(const MUndoableObject* other) override;
    [[nodiscard]] bool IsValid() override;
    bool DiffersFrom(const CSolutionSweep* other) const override;
    void SetDefaults() override;
    bool IsValidForSetup() override;
    bool IsStartValueValid(double start) override;
    std::int32_t GetMaxPointCount() const override { return 10000; }
    double GetMinimumValue() const override { return 100000.0; }
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    virtual void SetType(std::int32_t type) { m_Type = type; }
    [[nodiscard]] virtual bool ValidateType() { return true; }
    [[nodiscard]] virtual bool ValidateInterpolation(bool checkPointCount);
    [[nodiscard]] virtual bool ValidateSaveFields();
    [[nodiscard]] virtual bool ValidateExtrapolationToDC();
    // Base: false, no message.
    virtual bool PostFrequencyDependenceWarnings() { return false; }
    // Base: nothing.
    virtual void SetInterpolationDefaults() {}

    void SetLinearStepSweep(const FloatValue& start, const FloatValue& stop, const FloatValue& step,
                            bool saveFields, bool generateFieldsForAllFreqs);
    void SetLinearCountSweep(const FloatValue& start, const FloatValue& stop, std::int32_t count,
                             bool saveFields, bool generateFieldsForAllFreqs);
    void SetLogScaleSweep(const FloatValue& start, const FloatValue& stop, std::int32_t samplesPerDecade,
                          bool saveFields);

    // One flag per point: count copies of SaveFields, or the stored list for SinglePoints
    // (never more than the expansion limit of flags).
    void GetSaveFieldsList(std::vector<bool>& flags) const;
    // Whether some point saves fields, answered without building the flag list.
    bool SavesFieldsAtSomePoint() const;
    // The start value, or with ExtrapToDC the first value at or above MinSolvedFreq (the last
    // value when none is; 0 for an empty sweep).
    FloatValue GetFirstSolvedFrequency() const;
    void GetSweepFrequencies(FloatValueList& values) const { GetSweepValues(values); }

    std::int32_t GetType() const { return m_Type; }
    void SetSaveFieldsList(const std::vector<bool>& flags) { m_SaveFieldsList = flags; }
    bool GetSaveFields() const { return m_SaveFields; }
    void SetSaveFields(bool save) { m_SaveFields = save; }
    void SetSaveRadFields(bool save)
    {
        m_SaveRadFields = save;
        m_SaveRadFieldsSpecified = true;
    }
    bool GetSaveRadFields() const { return m_SaveRadFieldsSpecified && m_SaveRadFields; }
    bool IsSaveRadFieldsSpecified() const { return m_SaveRadFieldsSpecified; }
    bool GetGenerateFieldsForAllFreqs() const { return m_GenerateFieldsForAllFreqs; }
    void SetGenerateFieldsForAllFreqs(bool generate) { m_GenerateFieldsForAllFreqs = generate; }
    double GetInterpTolerance() const { return m_InterpTolerance; }
    void SetInterpTolerance(double tolerance) { m_InterpTolerance = tolerance; }
    std::int32_t GetInterpMaxSolns() const { return m_InterpMaxSolns; }
    void SetInterpMaxSolns(std::int32_t n) { m_InterpMaxSolns = n; }
    std::int32_t GetInterpMinSolns() const { return m_InterpMinSolns; }
    void SetInterpMinSolns(std::int32_t n) { m_InterpMinSolns = n; }
    std::int32_t GetInterpMinSubranges() const { return m_InterpMinSubranges; }
    void SetInterpMinSubranges(std::int32_t n) { m_InterpMinSubranges = n; }
    FloatValue GetMinSolvedFreq() const { return m_MinSolvedFreq; }
    void SetMinSolvedFreq(const FloatValue& frequency) { m_MinSolvedFreq = frequency; }
    bool GetExtrapToDC() const { return m_ExtrapToDC; }
    void SetExtrapToDC(bool extrap) { m_ExtrapToDC = extrap; }

private:
    void SetFrequencySweepDefaults();

    std::int32_t m_Type = kDiscrete;
    std::vector<bool> m_SaveFieldsList;
    bool m_SaveFields = false;
    bool m_SaveRadFields = false;
    bool m_SaveRadFieldsSpecified = false;
    bool m_GenerateFieldsForAllFreqs = false;
    double m_InterpTolerance = 0.5;
    std::int32_t m_InterpMaxSolns = 50;
    std::int32_t m_InterpMinSolns = 0;
    std::int32_t m_InterpMinSubranges = 1;
    FloatValue m_MinSolvedFreq;
    bool m_ExtrapToDC = false;
};
