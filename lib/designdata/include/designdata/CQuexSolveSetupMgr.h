#pragma once
// CQuexSolveSetupMgr: the product's solve-setup manager. So far: the setup types it makes and
// the design managers its setups and sweeps reach through it (not owned, may be null).

#include "designdata/CQuexBoundaryMgr.h"
#include "designdata/CQuexDesignDataMgr.h"
#include "designdata/CQuexDomainMgr.h"
#include "setupregistry/CSolveSetupMgr.h"

class CQuexSolveSetupMgr : public CSolveSetupMgr
{
public:
    static constexpr int kDrivenSetupType = 0;

    CQuexSolveSetupMgr();

    // Type 0: a new driven setup; other types: not made yet (null).
    CSolveSetup* AllocateSetup(int type) override;

    CQuexDesignDataMgr* GetDesignDataMgr() const { return m_pDesignDataMgr; }
    void SetDesignDataMgr(CQuexDesignDataMgr* mgr) { m_pDesignDataMgr = mgr; }
    CQuexBoundaryMgr* GetBoundaryMgr() const { return m_pBoundaryMgr; }
    void SetBoundaryMgr(CQuexBoundaryMgr* mgr) { m_pBoundaryMgr = mgr; }
    CQuexDomainMgr* GetDomainMgr() const { return m_pDomainMgr; }
    void SetDomainMgr(CQuexDomainMgr* mgr) { m_pDomainMgr = mgr; }

private:
    CQuexDesignDataMgr* m_pDesignDataMgr = nullptr;
    CQuexBoundaryMgr* m_pBoundaryMgr = nullptr;
    CQuexDomainMgr* m_pDomainMgr = nullptr;
};
