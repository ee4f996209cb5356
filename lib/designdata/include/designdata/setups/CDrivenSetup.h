#pragma once
// CDrivenSetup: the setup of a frequency-domain (driven) solve: the adaptive frequency, the
// convergence targets (delta S with ports, delta E without, or selected matrix entries), the
// port options, the derivative variables, the field-saving switches, the iterative link to
// the integral-equation edition ("ZephLink") and the setup's frequency sweeps.
//
// Block, in this order (a negative result of the platform keys, the adaptive group, the
// product group or the sweeps ends the exchange):
//   ID, SetupType                      platform
//   Frequency='1GHz'
//   PortsOnly, MaxDeltaS, UseMatrixConv with ports; MaxDeltaS, UseMatrixConv in the periodic
//   incident-wave set-up; MaxDeltaE otherwise
//   $begin 'ConvergenceMatrix'         with UseMatrixConv (read also as
//   $end 'ConvergenceMatrix'           'InterpolationBasisConvergence')
//   MaximumPasses ... PercentRefinement (read as 0 with PortsOnly; written as held)
//   IsEnabled, MeshLink
//   BasisOrder ... MaxTetIncrease
//   PortAccuracy, UseABCOnPort, SetPortMinMaxTri, PortMinTri, PortMaxTri   with ports
//   EnableSolverDomains, SaveRadFieldsOnly, SaveAnyFields
//   ThermalFeedback                    old key, read only
//   $begin 'ZephLink' <DataLink keys> ZephLinkOriginX .. ZephLinkOriginPsi
//     TwoWayLinkConvDeltaForQuex TwoWayLinkConvDeltaForZeph TwoWayLinkMaxNumIterations $end
//   ExpressionCache, UsingNumSolveSteps, ...
//   VariablesForDerivatives('a', 'b') VariableFlagsForDerivatives(1, 0)   when there are any
//   NoAdditionalRefinementOnImport
//   $begin 'Sweeps' NextUniqueID=.. $begin '<sweep>' .. $end .. $end 'Sweeps'   (not in scripting)
//   DerivativesOnlyForLastPass
// The answer is the worst result of every recorded key and group: a group that starts from a
// clear status does not hide what the keys before it found.
//
// Validation (IsValid) and the reactions to commands (Update) follow the design's ports,
// domains, boundaries and solution type; see the checks below.

#include "basekit/value/Value.h"
#include "designdata/setups/CMatrixConvData.h"
#include "designdata/setups/CQuexSolveSetup.h"
#include "designdata/sweeps/CSweepsContainer.h"

#include <memory>
#include <vector>

class CDrivenSweep;
class CQuexSolverSolveSetup;
class CSolutionSweep;

class CDrivenSetup : public CQuexSolveSetup
{
public:
    static constexpr int kSetupType = 0;

    CDrivenSetup();
    ~CDrivenSetup() override;

    // MUndoableObject / CSolveSetup.
    MUndoableObject* Clone() const override;
    void SetupHasChanged(const CSolveSetup* other, CSolveSetupCmdInfo* info) const override;
    int GetSetupType() const override { return kSetupType; }
    void SetDefaults() override;
    [[nodiscard]] bool IsValid(const VariableValues* values) override;
    [[nodiscard]] bool Update(IOrvaneCommand* command) override;
    void CopyFrom(const MUndoableObject* other) override;
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    // EMSolveSetup / EMSolveSetupSweepsAccess / CAdaptiveSetup / CQuexSolveSetup.
    bool HasLink() const override;
    bool HasExpressionCache() const override { return true; }
    CSweepsContainer* GetSweeps() override { return &m_Sweeps; }
    using EMSolveSetupSweepsAccess::GetSweeps;
    bool DoesAdaptivePasses() const override { return true; }
    FloatValue GetSolutionFrequency() const override;
    double GetDefaultLambdaTarget(int basisOrder) const override;
    void CollectLinks(std::map<int, int>& owners) const override;
    void AppendDataLinks(std::vector<DataLink*>& links) override;

    // A new sweep of this setup (a driven sweep here), not yet added; a name already in use
    // is replaced by a unique one.
    virtual CSolutionSweep* CreateSweep(const AString& name);
    // CreateSweep, as the driven sweep it makes in a driven setup (null in setups that make
    // other sweeps; the sweep is then deleted).
    CDrivenSweep* CreateDrivenSweep(const AString& name);
    // Copies another driven setup's frequency sweeps into this one (transient sweeps are
    // skipped).
    virtual void CopySweepsFrom(const CSolveSetup* other);
    // Tells the sweep its setup and appends it (the container gives it an ID when needed).
    void AddSweep(CSolutionSweep* sweep);
    // Every driven sweep re-applies its interpolation defaults, with undo on the command.
    void RefreshSweeps(IOrvaneCommand* command);
    // The sweep of that name (ignoring case), or null.
    CSolutionSweep* GetSweep(const AString& name) const { return m_Sweeps.GetSweep(name); }
    CSweepsContainer& GetSweepsContainer() { return m_Sweeps; }
    const CSweepsContainer& GetSweepsContainer() const { return m_Sweeps; }
    int GetNumSweeps() const { return m_Sweeps.GetNumSweeps(); }
    // Some frequency sweep is Fast.
    bool HasFastSweep() const;

    // Block parts of the sweeps: 1 without a "Sweeps" block, negative on a fatal sweep.
    [[nodiscard]] int ExchangeSweeps(io::CBlock& block, bool reading);

    // Which convergence keys the block uses: the port keys (PortsOnly, UseMatrixConv, the port
    // options) with ports, MaxDeltaS with ports or in the periodic incident-wave set-up,
    // MaxDeltaE otherwise. Reading notes the keys the block holds, so that a design whose
    // ports are not interpreted (yet) writes back the keys it was read with.
    struct ConvergenceKeys
    {
        bool portKeys = false;
        bool deltaS = false;
    };
    ConvergenceKeys ExchangeConvergenceKeys(const io::CBlock& block, bool reading);
    [[nodiscard]] int ReadSweeps(io::CBlock& sweepsBlock);
    [[nodiscard]] bool WriteSweeps(io::CBlock& sweepsBlock) const;

    // The solver-side hand-over.
    void FillSolverSetup(CQuexSolverSolveSetup* solverSetup) const;

    // Checks of IsValid, each usable on its own.
    [[nodiscard]] bool CheckPortsOnlyPasses() const;
    [[nodiscard]] bool CheckFrequency() const;
    [[nodiscard]] bool CheckDeltas() const;
    [[nodiscard]] bool CheckMatrixConv() const;
    [[nodiscard]] bool CheckPortOptions() const;
    [[nodiscard]] bool CheckZephLink() const;
    [[nodiscard]] bool CheckZephLinkSource() const;
    [[nodiscard]] bool CheckSweeps();

    // Stores the flag; switching it on creates the matrix convergence data when missing.
    void SetUseMatrixConv(bool use);
    bool GetUseMatrixConv() const { return m_UseMatrixConv; }
    CMatrixConvData* GetMatrixConvData() const { return m_pMatrixConvData.get(); }
    // Stores PortsOnly; with refresh and a change the driven sweeps re-apply their
    // interpolation defaults, each registered for undo on command when one is given.
    // Answers whether the value changed.
    bool SetPortsOnly(bool portsOnly, bool refresh = false, IOrvaneCommand* command = nullptr);
    bool GetPortsOnly() const { return m_PortsOnly; }

    // PortMinTri / PortMaxTri when SetPortMinMaxTri, else the basis order's defaults.
    int GetPortMinTri() const;
    int GetPortMaxTri() const;

    const std::vector<AString>& GetVariablesForDerivatives() const { return m_VariablesForDerivatives; }
    void SetVariablesForDerivatives(const std::vector<AString>& names) { m_VariablesForDerivatives = names; }
    bool HasVariablesForDerivatives() const { return !m_VariablesForDerivatives.empty(); }
    const std::vector<int>& GetVariableFlagsForDerivatives() const { return m_VariableFlagsForDerivatives; }
    // One flag per derivative variable: the flag of the first equal name in names, else 0.
    void SetVariableFlagsForDerivatives(const std::vector<AString>& names, const std::vector<int>& flags);

    bool HasZephLink() const { return m_ZephLink; }
    void SetZephLink(bool link) { m_ZephLink = link; }
    DataLink& GetZephLinkDataLink() { return m_ZephLinkDataLink; }
    Value GetZephLinkOriginX() const { return m_ZephLinkOrigin[0]; }
    Value GetZephLinkOriginY() const { return m_ZephLinkOrigin[1]; }
    Value GetZephLinkOriginZ() const { return m_ZephLinkOrigin[2]; }
    Value GetZephLinkOriginPhi() const { return m_ZephLinkOrigin[3]; }
    Value GetZephLinkOriginTheta() const { return m_ZephLinkOrigin[4]; }
    Value GetZephLinkOriginPsi() const { return m_ZephLinkOrigin[5]; }
    // Index 0..5: X, Y, Z, Phi, Theta, Psi.
    void SetZephLinkOrigin(int index, const Value& value);

    // Plain access to the other members.
    void SetFrequency(const FloatValue& frequency) { m_Frequency = frequency; }
    double GetMaxDeltaS() const { return m_MaxDeltaS; }
    void SetMaxDeltaS(double delta) { m_MaxDeltaS = delta; }
    double GetMaxDeltaE() const { return m_MaxDeltaE; }
    void SetMaxDeltaE(double delta) { m_MaxDeltaE = delta; }
    double GetPortAccuracy() const { return m_PortAccuracy; }
    void SetPortAccuracy(double accuracy) { m_PortAccuracy = accuracy; }
    bool GetUseABCOnPort() const { return m_UseABCOnPort; }
    void SetUseABCOnPort(bool use) { m_UseABCOnPort = use; }
    bool GetSetPortMinMaxTri() const { return m_SetPortMinMaxTri; }
    void SetSetPortMinMaxTri(bool set) { m_SetPortMinMaxTri = set; }
    void SetPortMinTri(int n) { m_PortMinTri = n; }
    void SetPortMaxTri(int n) { m_PortMaxTri = n; }
    bool GetEnableSolverDomains() const { return m_EnableSolverDomains; }
    void SetEnableSolverDomains(bool enable) { m_EnableSolverDomains = enable; }
    bool GetSaveRadFieldsOnly() const { return m_SaveRadFieldsOnly; }
    void SetSaveRadFieldsOnly(bool only) { m_SaveRadFieldsOnly = only; }
    bool GetSaveAnyFields() const { return m_SaveAnyFields; }
    void SetSaveAnyFields(bool save) { m_SaveAnyFields = save; }
    bool GetNoAdditionalRefinementOnImport() const { return m_NoAdditionalRefinementOnImport; }
    void SetNoAdditionalRefinementOnImport(bool no) { m_NoAdditionalRefinementOnImport = no; }
    bool GetDerivativesOnlyForLastPass() const { return m_DerivativesOnlyForLastPass; }
    void SetDerivativesOnlyForLastPass(bool only) { m_DerivativesOnlyForLastPass = only; }

private:
    void ExchangeMatrixConv(io::CBlock& block, bool reading, io::CReadError& result);
    void ExchangeZephLink(io::CBlock& block, bool reading, io::CReadError& result);
    void ExchangeDerivatives(io::CBlock& block, bool reading);
    // Drops the entries of edited ports' surplus modes and of deleted ports from data (the
    // data records its owner for undo on the command before the first change).
    void PruneMatrixConvForPorts(CMatrixConvData* data, IOrvaneCommand* command,
                                 const OrvaneCommandInfo& boundaryInfo) const;

    FloatValue m_Frequency;
    bool m_PortsOnly = false;
    double m_MaxDeltaS = 0.0;
    double m_MaxDeltaE = 0.0;
    bool m_NoAdditionalRefinementOnImport = false;
    double m_PortAccuracy = 0.0;
    bool m_UseABCOnPort = false;
    bool m_SetPortMinMaxTri = false;
    int m_PortMaxTri = 0;
    int m_PortMinTri = 0;
    bool m_EnableSolverDomains = false;
    bool m_UseMatrixConv = false;
    std::unique_ptr<CMatrixConvData> m_pMatrixConvData;
    CSweepsContainer m_Sweeps;
    bool m_SaveRadFieldsOnly = false;
    bool m_SaveAnyFields = true;
    bool m_ZephLink = false;
    DataLink m_ZephLinkDataLink;
    Value m_ZephLinkOrigin[6];
    double m_TwoWayLinkConvDeltaForQuex = 0.02;
    double m_TwoWayLinkConvDeltaForZeph = 0.02;
    int m_TwoWayLinkMaxNumIterations = 10;
    bool m_DerivativesOnlyForLastPass = false;
    bool m_ReadPortKeys = false; // the block read held "PortsOnly"
    bool m_ReadDeltaS = false;   // the block read held "MaxDeltaS"
    std::vector<AString> m_VariablesForDerivatives;
    std::vector<int> m_VariableFlagsForDerivatives;
};
