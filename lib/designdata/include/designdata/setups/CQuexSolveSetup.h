#pragma once
// CQuexSolveSetup: the product's setup base shared by driven and eigenmode setups: solver
// options (basis order, lambda refinement, iterative solver, tetrahedron growth limit), the
// legacy "DependentOnSetup" link, the conversion of old output-variable convergence keys,
// the setup's role as LinkableDesignData and the validation rules of both setup kinds.
//
// Block group (the concrete setup calls it after the adaptive and EM groups), in order:
//   BasisOrder                      read from the old "ReducedSolutionBasis" (true 0, false 1)
//                                   or "MaxBasisOrder" when present; clamped to -1..2
//   UseIterativeSolver, IterativeResidual (only with the iterative solver), DoLambdaRefine,
//   DoMaterialLambda, SetLambdaTarget, Target
//   (reading) UseConvOutputVariable, ConvOutvar / ConvOutvarID, ConvOutvarContextID /
//   ConvOutvarContext, ConvOutvarIntrinsics, ConvOutvarRelativeDelta, ConvOutvarMaxDelta:
//                                   an old convergence output variable, turned into a
//                                   convergence item of the expression cache
//   DependentOnSetup                (legacy) written only when set
//   UseMaxTetIncrease, MaxTetIncrease (only when used)
// The keys of the solver options and of the tet limit are left out when a transient design
// writes the setup for scripting. The group starts from a clear read status (what the setup
// recorded before is its caller's to keep) and answers the worst result of its recorded
// keys.

#include "basekit/value/Value.h"
#include "designdata/setups/CAdaptiveSetup.h"
#include "setupregistry/LinkableDesignData.h"

#include <map>
#include <vector>

class CGeometryManager;
class CQuexSolveSetupMgr;
class EMOutputVariableHelper;
class IExpressionCacheScriptHelper;
class IQuexSetupServices;

class CQuexSolveSetup : public CAdaptiveSetup, public LinkableDesignData
{
public:
    static constexpr int kDefaultMaxTetIncrease = 1000000;

    CQuexSolveSetup() = default;
    ~CQuexSolveSetup() override = default;

    // CSolveSetup.
    void SetupHasChanged(const CSolveSetup* other, CSolveSetupCmdInfo* info) const override;
    [[nodiscard]] bool IsValid(const VariableValues* values) override;
    [[nodiscard]] bool Update(IOrvaneCommand* command) override;
    void CopyFrom(const MUndoableObject* other) override;
    // The product group only.
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    // EMSolveSetup.
    bool HasLink() const override;
    AString GetEnabledKeyName() const override { return "IsEnabled"; }
    bool HasPorts() const override;
    [[nodiscard]] bool ReadLegacyMeshLink(io::CBlock& block) override;

    // LinkableDesignData: CollectLinks and AppendDataLinks.
    void AddDataLinkOwners(std::map<int, int>& owners) const override { CollectLinks(owners); }
    void CollectDataLinks(std::vector<DataLink*>& links) override { AppendDataLinks(links); }
    // With the mesh link: (mesh link ID -> setup ID).
    virtual void CollectLinks(std::map<int, int>& owners) const;
    // With the mesh link: its DataLink.
    virtual void AppendDataLinks(std::vector<DataLink*>& links);

    // The frequency the setup adapts at, and the lambda target of a basis order.
    virtual FloatValue GetSolutionFrequency() const = 0;
    virtual double GetDefaultLambdaTarget(int basisOrder) const = 0;
    virtual bool IsSetupSupported() const { return true; }
    virtual void UpdateSolutionFrequency() {}

    // Target with SetLambdaTarget, else the basis order's default.
    double GetLambdaTarget() const;
    // MaxTetIncrease with UseMaxTetIncrease, else kDefaultMaxTetIncrease.
    int GetMaxTetIncrease() const;
    id::ID GetDependentOnSetup() const { return m_DependentOnSetup; }
    void SetDependentOnSetup(id::ID setupID) { m_DependentOnSetup = setupID; }

    // Checks of IsValid, each usable on its own.
    [[nodiscard]] bool CheckLambdaTarget() const;
    [[nodiscard]] bool CheckLinks() const;
    [[nodiscard]] bool CheckMaxTetIncrease() const;
    void WarnElectricallyLargeModel(const VariableValues* values) const;
    void WarnFrequencyUnits() const;

    // The product's setup manager, or null for another manager.
    CQuexSolveSetupMgr* GetQuexSetupMgr() const;
    // The manager's services (IQuexSetupServices), or null.
    IQuexSetupServices* GetServices() const;
    CGeometryManager* GetGeometryManager() const;
    IExpressionCacheScriptHelper* GetScriptHelper() const;
    // The design's solution type (0 without a design-data manager).
    int GetDesignSolutionType() const;
    // The periodic incident-wave set-up without ports.
    bool IsFssIncidentWaveSetup() const;

    // Plain access to the members.
    bool GetDoLambdaRefine() const { return m_DoLambdaRefine; }
    void SetDoLambdaRefine(bool on) { m_DoLambdaRefine = on; }
    bool GetDoMaterialLambda() const { return m_DoMaterialLambda; }
    void SetDoMaterialLambda(bool on) { m_DoMaterialLambda = on; }
    bool GetSetLambdaTarget() const { return m_SetLambdaTarget; }
    void SetSetLambdaTarget(bool on) { m_SetLambdaTarget = on; }
    double GetTarget() const { return m_Target; }
    void SetTarget(double target) { m_Target = target; }
    int GetBasisOrder() const { return m_BasisOrder; }
    void SetBasisOrder(int order) { m_BasisOrder = order; }
    bool GetUseIterativeSolver() const { return m_UseIterativeSolver; }
    void SetUseIterativeSolver(bool on) { m_UseIterativeSolver = on; }
    double GetIterativeResidual() const { return m_IterativeResidual; }
    void SetIterativeResidual(double residual) { m_IterativeResidual = residual; }
    bool GetUseMaxTetIncrease() const { return m_UseMaxTetIncrease; }
    void SetUseMaxTetIncrease(bool on) { m_UseMaxTetIncrease = on; }
    void SetMaxTetIncrease(int limit) { m_MaxTetIncrease = limit; }

protected:
    [[nodiscard]] io::ReadError ExchangeQuexGroup(io::CBlock& block, bool reading);
    // The CQuexSolveSetup part of the defaults that driven and eigenmode setups share.
    void SetQuexDefaults(double target);

    id::ID m_DependentOnSetup = id::invalidID;
    bool m_DoLambdaRefine = false;
    bool m_DoMaterialLambda = false;
    bool m_SetLambdaTarget = false;
    double m_Target = 0.0;
    int m_BasisOrder = 1;
    bool m_UseIterativeSolver = false;
    double m_IterativeResidual = 0.0001;
    bool m_UseMaxTetIncrease = false;
    int m_MaxTetIncrease = kDefaultMaxTetIncrease;

private:
    // Reads the old convergence output variable into the expression cache.
    void ReadLegacyConvergenceVariable(io::CBlock& block);
};
