#pragma once
// Slave boundary data (kind 11): scan angles and the phase delay to its master.

#include "basekit/value/Value.h"
#include "designdata/CBoundData.h"

class CSlaveData : public CBoundData
{
public:
    int GetBoundaryType() const override { return 11; }
    bool GetUseScanAngles() const { return m_UseScanAngles; }
    void SetUseScanAngles(bool use) { m_UseScanAngles = use; }
    Value GetPhase() const { return m_Phase; }
    void SetPhase(const Value& phase) { m_Phase = phase; }

private:
    bool m_UseScanAngles = false;
    Value m_Phase{0.0, Units::kDeg};
};
