#pragma once
// CQuexBoundaryMgr: the product's boundary manager. So far only the questions the sweeps ask.

#include "designdata/CBoundaryMgr.h"

class CQuexBoundaryMgr : public CBoundaryMgr
{
public:
    // The periodic set-up without ports lit by incident waves. Base: false.
    virtual bool IsFssIncidentWaveSetup() const { return false; }
    // Some boundary is an incident wave. Base: false.
    virtual bool HasIncidentWaves() const { return false; }
};
