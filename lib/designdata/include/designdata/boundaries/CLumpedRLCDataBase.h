#pragma once
// CLumpedRLCDataBase: the base record of a lumped RLC boundary: a sheet carrying a lumped
// resistance, inductance and capacitance, each switched on or off, with the current direction
// given by its "CurrentLine" (points "Start" and "End").
//
// Keys after the line: "UseResist" then "Resistance" (only when on), "UseInduct" then
// "Inductance", "UseCap" then "Capacitance". A value whose flag is off is neither written nor
// read.

#include "basekit/value/Value.h"
#include "designdata/boundaries/CDirectedLineData.h"

class CLumpedRLCDataBase : public CDirectedLineData
{
public:
    CLumpedRLCDataBase();
    ~CLumpedRLCDataBase() override = default;

    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    void CopyFrom(const CBoundData& other) override;
    bool IsEqual(const CBoundData& other) const override;
    bool IsExcitation() const override { return false; }
    // The line's checks and the record's own; both always run. No element switched on fails
    // with ddmsg::kLumpedRLCNothingUsed; a used value naming an intrinsic variable other than the frequency
    // fails with ddmsg::kLumpedRLCDependsOnVariable; a used value of 0 or less only warns
    // ddmsg::kLumpedRLCNotPositive.
    [[nodiscard]] bool ValidateForModel(const VariableValues* variation, bool post) override;
    void SetDefaults() override;
    // Resistance, inductance and capacitance, whatever the flags.
    void GetValues(std::vector<Value*>& values) override;

    Value GetResistance() const { return m_Resistance; }
    Value GetInductance() const { return m_Inductance; }
    Value GetCapacitance() const { return m_Capacitance; }
    void SetResistance(const Value& v) { m_Resistance = v; }
    void SetInductance(const Value& v) { m_Inductance = v; }
    void SetCapacitance(const Value& v) { m_Capacitance = v; }
    bool GetUseResist() const { return m_UseResist; }
    bool GetUseInduct() const { return m_UseInduct; }
    bool GetUseCap() const { return m_UseCap; }
    void SetUseResist(bool on) { m_UseResist = on; }
    void SetUseInduct(bool on) { m_UseInduct = on; }
    void SetUseCap(bool on) { m_UseCap = on; }

protected:
    CLumpedRLCDataBase(const CLumpedRLCDataBase&) = default;
    CLumpedRLCDataBase& operator=(const CLumpedRLCDataBase&) = default;

    bool m_UseResist = false;
    bool m_UseInduct = false;
    bool m_UseCap = false;
    Value m_Resistance;
    Value m_Inductance;
    Value m_Capacitance;
};
