#pragma once
// Slave boundary data (kind 11): scan angles and the phase delay to its master. Only the part
// the other records read so far: "UseScanAngles" and "Phase".

#include "basekit/value/Value.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/boundaries/CBoundData.h"

class CSlaveData : public CBoundData
{
public:
    CSlaveData() = default;

    int GetBoundaryType() const override { return boundarykind::kSlave; }
    bool IsExcitation() const override { return false; }
    std::unique_ptr<CBoundData> Clone() const override;
    void CopyFrom(const CBoundData& other) override;
    bool IsEqual(const CBoundData& other) const override;
    void SetDefaults() override;
    void GetValues(std::vector<Value*>& values) override { values.push_back(&m_Phase); }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    bool GetUseScanAngles() const { return m_UseScanAngles; }
    void SetUseScanAngles(bool use) { m_UseScanAngles = use; }
    Value GetPhase() const { return m_Phase; }
    void SetPhase(const Value& phase) { m_Phase = phase; }

private:
    bool m_UseScanAngles = false;
    Value m_Phase{0.0, Units::kDeg};
};
