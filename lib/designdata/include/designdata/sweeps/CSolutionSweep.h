#pragma once
// CSolutionSweep: the base of every sweep under a solve setup (frequency sweeps, the transient
// sweep). One definition in one of four setup types, expanded into the ordered values to solve:
//
//   0 LinearStep    start, stop, step      count = ComputeLinearStepCount (may overshoot stop
//                                          by up to half a step)
//   1 SinglePoints  the value list         kept in the given order; start/stop first/last
//   2 LinearCount   start, stop, count     step derived
//   3 LogScale      start, stop, samples   the list holds the expansion (ExpandLogScale)
//                   per decade
//
// All computations use SI numbers. Expansions stop past GetMaxPointCount() (and never hold
// more than kMaxExpandedSweepValues + 1 values), so an absurd count never allocates billions
// of entries; such a sweep fails validation.
//
// Block (named after the sweep):
//   ID=1 IsEnabled=true SetupType='LinearStep' StartValue='1GHz' StopValue='10GHz' StepSize='1GHz'
//   SetupType='SinglePoints' ValueList('1GHz', '3GHz')
//   SetupType='LinearCount'  StartValue StopValue Count=10
//   SetupType='LogScale'     StartValue StopValue SamplesPerDecade=10
// Older blocks use StartFreq/StopFreq and FrequencyList; they are read and written back with the
// current keys. Values read without units keep no unit type (and are SI numbers).
//
// Messages go through AddOrvaneMessage: arguments 0 and 1 are the setup's and the sweep's names.

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/Streamio.h"
#include "basekit/msg/OrvaneMessage.h"
#include "basekit/undo/MUndoableObject.h"
#include "basekit/value/Units.h"
#include "basekit/value/Value.h"
#include "designdata/setups/ExpressionCache.h"

#include <cstdint>
#include <vector>

class CSolveSetup;
class CSolverSweep;
class IOrvaneCommand;

using FloatValueList = std::vector<FloatValue>;

class CSolutionSweep : public MUndoableObject, public virtual io::CStreamio_block_object
{
public:
    enum SetupType : std::int32_t
    {
        kLinearStep = 0,
        kSinglePoints = 1,
        kLinearCount = 2,
        kLogScale = 3,
    };
    // "LinearStep", "SinglePoints", "LinearCount", "LogScale".
    static const std::vector<AString>& GetSetupTypeNames();

    CSolutionSweep(Units::UnitType unitType, bool copyWithSetup);
    CSolutionSweep(const CSolutionSweep&) = delete;
    CSolutionSweep& operator=(const CSolutionSweep&) = delete;
    ~CSolutionSweep() override;

    // MUndoableObject: Assign forwards to CopyFrom.
    void Assign(const MUndoableObject* other) override;

    virtual void CopyFrom(const MUndoableObject* other);
    [[nodiscard]] virtual bool IsValid();
    // Base: nothing.
    virtual void CopySettingsFrom(const CSolutionSweep* other);
    virtual CSolveSetup* GetSetup() const;
    virtual void SetSetup(CSolveSetup* setup);
    // Base: nothing.
    virtual void Update(IOrvaneCommand* command);
    virtual bool DiffersFrom(const CSolutionSweep* other) const = 0;
    // Count 10, enabled, LinearStep, no samples per decade; the values are left as they are.
    virtual void SetDefaults();
    virtual bool IsValidForSetup();
    virtual bool IsDefinitionValid();
    virtual bool IsStartValueValid(double start) = 0;
    virtual bool IsStartStopOrderValid(double stop, double start);
    virtual std::int32_t GetMaxPointCount() const;
    virtual double GetMinimumValue() const;
    virtual void FillSolverSweep(CSolverSweep* solverSweep) const;
    virtual bool CopiesExpressionCache() const;

    // io::CStreamio_block_object.
    AString GetItemName() const override { return m_Name; }
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    // Definition setters (each keeps the invariants of its setup type).
    void SetLinearStep(const FloatValue& start, const FloatValue& stop, const FloatValue& step);
    void SetSinglePoints(const FloatValueList& values);
    void SetLinearCount(const FloatValue& start, const FloatValue& stop, std::int32_t count);
    void SetLogScale(const FloatValue& start, const FloatValue& stop, std::int32_t samplesPerDecade);
    void SetSweepType(std::int32_t setupType) { m_SetupType = setupType; }

    // The values to solve, appended to values (which the caller passes empty).
    void GetSweepValues(FloatValueList& values) const;
    // Posts ddmsg::kSweepValuesBelowMinimum (a value without units below the minimum) and
    // ddmsg::kSweepValuesForeignUnits (a value of another unit type); true when either was posted.
    bool CheckValueUnits();
    void AddOrvaneMessage(int severity, const MessageCode& code,
                          const std::vector<AString>& extra = {}) const;

    const AString& GetName() const { return m_Name; }
    void SetName(const AString& name) { m_Name = name; }
    id::ID GetID() const { return m_ID; }
    void SetID(id::ID sweepID) { m_ID = sweepID; }
    bool GetIsEnabled() const { return m_IsEnabled; }
    void SetIsEnabled(bool enabled) { m_IsEnabled = enabled; }
    bool GetCopyWithSetup() const { return m_CopyWithSetup; }
    Units::UnitType GetUnitType() const { return m_UnitType; }
    ExpressionCache& GetExpressionCache() { return m_ExpressionCache; }
    const ExpressionCache& GetExpressionCache() const { return m_ExpressionCache; }

    FloatValue GetStartValue() const { return m_Start; }
    FloatValue GetStopValue() const { return m_Stop; }
    FloatValue GetStepValue() const { return m_Step; }
    std::int32_t GetSetupType() const { return m_SetupType; }
    std::int32_t GetCount() const { return m_Count; }
    std::int32_t GetSamplesPerDecade() const { return m_SamplesPerDecade; }
    const FloatValueList& GetValueList() const { return m_ValueList; }

    // Exchanges a value list as the function item key (unnamed values in order). Reading a
    // missing item leaves the list and answers 2; an argument that does not read (or is not a
    // finite number) is skipped and makes the answer -1; a list longer than GetExpansionLimit()
    // is cut there and answers -1.
    [[nodiscard]] io::ReadError ExchangeValueList(io::CBlock& block, bool reading, const AString& key,
                                                  FloatValueList& list) const;

protected:
    // Value exchange of sweep values: writes the value text; reads into a value without
    // display units, so a bare number stays a number without a unit type.
    // A value that reads but is not a finite number (1/0) answers -1 and leaves member.
    [[nodiscard]] static io::ReadError ExchangeSweepValue(io::CBlock& block, bool reading, const AString& key,
                                                          FloatValue& member);
    // Keeps key and its text for validation when result is a failure (negative).
    void NoteUnreadValue(const io::CBlock& block, const AString& key, io::ReadError result);
    // Posts ddmsg::kSweepValueUnreadable (setup, sweep, key, text) for every value the last read
    // could not take; false when there was one.
    [[nodiscard]] bool CheckReadValues() const;
    // Most values an expansion of this sweep produces: GetMaxPointCount() + 1, within the hard
    // ceiling. One more than the maximum, so that an over-long definition still shows as such.
    std::size_t GetExpansionLimit() const;
    // Appends the LogScale values of start, stop and samples per decade, as copies of start.
    void AppendLogScaleValues(FloatValueList& values, const FloatValue& start, const FloatValue& stop,
                              std::int32_t samplesPerDecade) const;

private:
    AString m_Name;
    id::ID m_ID = id::invalidID;
    CSolveSetup* m_pSetup = nullptr;
    bool m_IsEnabled = true;
    bool m_CopyWithSetup;
    ExpressionCache m_ExpressionCache;
    Units::UnitType m_UnitType;
    FloatValueList m_ValueList;
    std::int32_t m_SetupType = kLinearStep;
    FloatValue m_Start;
    FloatValue m_Stop;
    FloatValue m_Step;
    std::int32_t m_Count = 10;
    std::int32_t m_SamplesPerDecade = 0;
    // Values the last read found present but could not take: key and text.
    struct UnreadValue
    {
        AString key;
        AString text;
    };
    std::vector<UnreadValue> m_UnreadValues;
};
