#pragma once
// CDrivenSetup: a driven solve setup. So far only what its sweeps read: PortsOnly, the
// variables for derivatives, its sweeps and its product manager.

#include "designdata/CSweepsContainer.h"
#include "setupregistry/CSolveSetup.h"

#include <vector>

class CQuexSolveSetupMgr;

class CDrivenSetup : public CSolveSetup
{
public:
    CDrivenSetup() = default;

    int GetSetupType() const override { return 0; }

    bool GetPortsOnly() const { return m_PortsOnly; }
    void SetPortsOnly(bool portsOnly) { m_PortsOnly = portsOnly; }
    const std::vector<AString>& GetVariablesForDerivatives() const { return m_VariablesForDerivatives; }
    void SetVariablesForDerivatives(const std::vector<AString>& names) { m_VariablesForDerivatives = names; }
    bool HasVariablesForDerivatives() const { return !m_VariablesForDerivatives.empty(); }

    CSweepsContainer& GetSweeps() { return m_Sweeps; }
    const CSweepsContainer& GetSweeps() const { return m_Sweeps; }
    int GetNumSweeps() const { return m_Sweeps.GetNumSweeps(); }

    // The manager seen as the product's manager; null for another manager.
    CQuexSolveSetupMgr* GetQuexSetupMgr() const;

private:
    bool m_PortsOnly = false;
    std::vector<AString> m_VariablesForDerivatives;
    CSweepsContainer m_Sweeps;
};
