#pragma once
// CQuexPortMatrixSource: the port-matrix post-processing set-up's view of a product boundary
// manager's real port records (CPortDataBase): the ports in the manager's port order (lumped
// ports, then the others), their modes or terminals with activity, renormalisation and
// characteristic-impedance words, de-embedding, the lumped ports' termination and the global
// port impedance factor. Differential pairs have no records yet: none are copied.

#include "designdata/setups/CMatrixPostprocSetup.h"

class CQuexBoundaryMgr;

class CQuexPortMatrixSource : public IMatrixPostprocPortSource
{
public:
    explicit CQuexPortMatrixSource(const CQuexBoundaryMgr& mgr) : m_Mgr(mgr) {}

    bool IsFssIncidentWaveSetup() const override;
    void GetPortList(std::vector<id::ID>& ports) const override;
    bool IsActiveWithSources(id::ID portID) const override;
    bool GetPortInfo(id::ID portID, CMatrixPostprocPortInfo& info) const override;
    AString GetBoundaryName(id::ID boundaryID) const override;
    double GetPortImpedanceMultiplier() const override;
    void CopyDiffPairs(std::vector<CMatrixPostprocDiffPairDef>& pairs) const override;

private:
    const CQuexBoundaryMgr& m_Mgr;
};
