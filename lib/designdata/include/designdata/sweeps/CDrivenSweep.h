#pragma once
// CDrivenSweep: the frequency sweep a driven setup creates. Adds the interpolation basis, the
// optional matrix convergence data of the basis, passivity enforcement, and the checks that
// need the design (ports, incident waves, boundaries, solution type), reached through the
// driven setup's manager. Messages: group 4.
//
// Block keys after the frequency sweep's, only for Interpolating: InterpUseS,
// InterpUsePortImped, InterpUsePropConst, UseDerivativeConvergence, InterpDerivTolerance,
// UseFullBasis, the sub-block "InterpolationBasisConvergence" (UseFullBasis off),
// EnforcePassivity, PassivityErrorTolerance (EnforcePassivity on).

#include "designdata/setups/CMatrixConvData.h"
#include "designdata/sweeps/CFrequencySweep.h"

#include <memory>

class CDrivenSetup;
class CQuexSolveSetupMgr;

class CDrivenSweep : public CFrequencySweep
{
public:
    explicit CDrivenSweep(CSolveSetup* setup = nullptr);
    ~CDrivenSweep() override;

    MUndoableObject* Clone() const override;
    void CopyFrom(const MUndoableObject* other) override;
    [[nodiscard]] bool IsValid() override;
    void CopySettingsFrom(const CSolutionSweep* other) override;
    void SetSetup(CSolveSetup* setup) override;
    void SetDefaults() override;
    std::int32_t GetMaxPointCount() const override { return 25000; }
    double GetMinimumValue() const override { return 0.001; }
    void FillSolverSweep(CSolverSweep* solverSweep) const override;
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    [[nodiscard]] bool ValidateType() override;
    [[nodiscard]] bool ValidateInterpolation(bool checkPointCount) override;
    [[nodiscard]] bool ValidateSaveFields() override;
    bool PostFrequencyDependenceWarnings() override;
    void SetInterpolationDefaults() override;

    void SetUseFullBasis(bool useFullBasis);
    void PruneMatrixConvergence();
    void ApplySetupConstraints();

    CDrivenSetup* GetDrivenSetup() const { return m_pDrivenSetup; }
    CMatrixConvData* GetMatrixConvData() const { return m_pMatrixConvData.get(); }
    bool GetInterpUseS() const { return m_InterpUseS; }
    void SetInterpUseS(bool use) { m_InterpUseS = use; }
    bool GetInterpUsePortImped() const { return m_InterpUsePortImped; }
    void SetInterpUsePortImped(bool use) { m_InterpUsePortImped = use; }
    bool GetInterpUsePropConst() const { return m_InterpUsePropConst; }
    void SetInterpUsePropConst(bool use) { m_InterpUsePropConst = use; }
    bool GetUseFullBasis() const { return m_UseFullBasis; }
    bool GetUseDerivativeConvergence() const { return m_UseDerivativeConvergence; }
    void SetUseDerivativeConvergence(bool use) { m_UseDerivativeConvergence = use; }
    double GetInterpDerivTolerance() const { return m_InterpDerivTolerance; }
    void SetInterpDerivTolerance(double tolerance) { m_InterpDerivTolerance = tolerance; }
    bool GetEnforcePassivity() const { return m_EnforcePassivity; }
    void SetEnforcePassivity(bool enforce) { m_EnforcePassivity = enforce; }
    double GetPassivityErrorTolerance() const { return m_PassivityErrorTolerance; }
    void SetPassivityErrorTolerance(double tolerance) { m_PassivityErrorTolerance = tolerance; }

private:
    void SetDrivenSweepDefaults();
    CQuexSolveSetupMgr* GetQuexSetupMgr() const;
    // Some port is active (domain manager, else boundary manager, else true).
    bool PortTest() const;
    // The periodic incident-wave set-up without ports.
    bool IncidentWaveTest() const;

    bool m_InterpUseS = false;
    bool m_InterpUsePortImped = false;
    bool m_InterpUsePropConst = false;
    bool m_UseFullBasis = true;
    bool m_UseDerivativeConvergence = false;
    double m_InterpDerivTolerance = 0.2;
    std::unique_ptr<CMatrixConvData> m_pMatrixConvData;
    bool m_EnforcePassivity = false;
    double m_PassivityErrorTolerance = 0.0001;
    CDrivenSetup* m_pDrivenSetup = nullptr;
};
