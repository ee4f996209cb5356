#pragma once
// CQuexDomainMgr: the design's domains and antenna array. So far the port test of sweeps and
// the domain count.

class CQuexDomainMgr
{
public:
    virtual ~CQuexDomainMgr() = default;
    // An active port exists and, with a regular array, an active cell. Base: false.
    virtual bool HasActivePortsAndCells() const { return false; }
    // The number of solver domains the design is split into. Base: none.
    virtual int GetNumDomains() const { return 0; }
};
