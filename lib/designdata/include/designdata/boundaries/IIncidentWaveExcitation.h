#pragma once
// IIncidentWaveExcitation: what the transient excitation list asks of a plane incident wave's
// boundary data when it acts as a source. The record implements it beside CBoundData.

#include "basekit/value/Value.h"

class IIncidentWaveExcitation
{
public:
    virtual ~IIncidentWaveExcitation() = default;
    virtual Value GetThetaStart() const = 0;
    virtual Value GetThetaStop() const = 0;
    virtual int GetThetaPoints() const = 0;
    virtual Value GetPhiStart() const = 0;
    virtual Value GetPhiStop() const = 0;
    virtual int GetPhiPoints() const = 0;
};
