#pragma once
// CQuexDomainMgr: the design's domains and antenna array. So far the port test of sweeps and
// the domain count; the domain and array records come with the domain manager proper.

class CBoundaryMgr;

class CQuexDomainMgr
{
public:
    virtual ~CQuexDomainMgr() = default;

    // The boundary manager whose ports the port test asks (none: no active port).
    void SetBoundaryMgr(const CBoundaryMgr* boundaries) { m_pBoundaryMgr = boundaries; }

    // An active port exists and, with a regular array, an active cell. No array is registered
    // yet, so this is the boundary manager's active-port test.
    virtual bool HasActivePortsAndCells() const;
    // The number of solver domains the design is split into. Base: none.
    virtual int GetNumDomains() const { return 0; }

private:
    const CBoundaryMgr* m_pBoundaryMgr = nullptr;
};
