#pragma once
// CQuexDomainMgr: the design's domains and antenna array. So far only the port test of sweeps.

class CQuexDomainMgr
{
public:
    virtual ~CQuexDomainMgr() = default;
    // An active port exists and, with a regular array, an active cell. Base: false.
    virtual bool HasActivePortsAndCells() const { return false; }
};
