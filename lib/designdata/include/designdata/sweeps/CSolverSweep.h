#pragma once
// The solver-side view of a sweep: the definition in SI numbers, as the engine's solve loop
// reads it. It expands with the same rules as the design-side sweeps (SweepExpansion.h).

#include "basekit/AString.h"
#include "basekit/id/ID.h"

#include <cstdint>
#include <vector>

class CSolverSweep
{
public:
    CSolverSweep() = default;
    virtual ~CSolverSweep() = default;

    void SetName(const AString& name) { m_Name = name; }
    const AString& GetName() const { return m_Name; }
    void SetID(id::ID sweepID) { m_ID = sweepID; }
    id::ID GetID() const { return m_ID; }
    void SetSweepType(int setupType) { m_SetupType = setupType; }
    int GetSweepType() const { return m_SetupType; }

    // Setup type 0; count by ComputeLinearStepCount.
    void SetLinearStep(double start, double stop, double step);
    // Setup type 1; start and stop are the first and last element (the list must not be empty).
    void SetValueList(const std::vector<double>& values);
    // Setup type 2; step (stop - start) / (n - 1), 0 below two points.
    void SetLinearCount(double start, double stop, std::int32_t count);
    // Setup type 3; the list is ExpandLogScale of the three.
    void SetLogScale(double start, double stop, std::int32_t samplesPerDecade);

    double GetStart() const { return m_Start; }
    double GetStop() const { return m_Stop; }
    double GetStep() const { return m_Step; }
    std::int32_t GetCount() const { return m_Count; }
    std::int32_t GetSamplesPerDecade() const { return m_SamplesPerDecade; }
    const std::vector<double>& GetValueList() const { return m_Values; }

private:
    AString m_Name;
    id::ID m_ID = id::invalidID;
    int m_SetupType = 0;
    double m_Start = 0.0;
    double m_Stop = 0.0;
    double m_Step = 0.0;
    std::int32_t m_Count = 0;
    std::int32_t m_SamplesPerDecade = 0;
    std::vector<double> m_Values;
};

// The solver-side view of a frequency sweep.
class CSolverFrequencySweep : public CSolverSweep
{
public:
    // 0 Discrete, 1 Interpolating, 2 Fast.
    void SetType(int type) { m_Type = type; }
    int GetType() const { return m_Type; }
    void SetFirstFrequency(double hertz) { m_FirstFrequency = hertz; }
    double GetFirstFrequency() const { return m_FirstFrequency; }
    void SetExtrapToDC(bool extrap) { m_ExtrapToDC = extrap; }
    bool GetExtrapToDC() const { return m_ExtrapToDC; }
    void SetSaveRadFields(bool save) { m_SaveRadFields = save; }
    bool GetSaveRadFields() const { return m_SaveRadFields; }

private:
    int m_Type = 0;
    double m_FirstFrequency = 0.0;
    bool m_ExtrapToDC = false;
    bool m_SaveRadFields = false;
};
