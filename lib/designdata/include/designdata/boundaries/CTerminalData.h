#pragma once
// CTerminalData: the product's terminal record (kind 24): the terminal base and, in transient
// designs, a time profile (read first; written only while the terminal is active). A terminal
// whose values depend on frequency fails validation with ddmsg::kTerminalDependsOnFrequency.

#include "designdata/boundaries/CTerminalDataBase.h"
#include "designdata/sweeps/CTimeProfile.h"

class CTerminalData : public CTerminalDataBase
{
public:
    CTerminalData() = default;
    ~CTerminalData() override = default;

    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    std::unique_ptr<CBoundData> Clone() const override;
    void CopyFrom(const CBoundData& other) override;
    // Transient designs also compare the time profiles.
    bool IsEqual(const CBoundData& other) const override;
    [[nodiscard]] bool ValidateForModel(const VariableValues* variation, bool post) override;
    void SetupSolverBoundary(CSolverAssignable* solverAssignable) const override;
    const CTimeProfile* GetTimeProfile() const override { return &m_TimeProfile; }
    CTimeProfile& EditTimeProfile() { return m_TimeProfile; }

private:
    CTerminalData(const CTerminalData&) = default;
    bool IsTransientDesign() const;

    CTimeProfile m_TimeProfile{Units::kNoUnits};
};
