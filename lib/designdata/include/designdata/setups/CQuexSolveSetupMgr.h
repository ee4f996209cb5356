#pragma once
// CQuexSolveSetupMgr: the product's solve-setup manager. It registers the product's setup
// types, makes the right setup for a type in the design's solution type, keeps the setups in
// line with the solution type when a command changes it, adds the product's cross-setup
// validation rules and persists "VariableDeltasForDerivatives" beside the platform's list.
// It also serves the setups (IQuexSetupServices) with the design's other managers, none of
// which it owns; each may be null.
//
// Setup types: 0 "QuexDriven" (a driven setup; a transient setup in transient designs),
// 1 "QuexEigen" (eigenmode), 2 "QuexTransient" (transient).
//
// Block: the platform's (CSolveSetupMgr), then, when the list is not empty,
//   VariableDeltasForDerivatives(0.1, 0.2)
// A missing item reads as an empty list and is no error.

#include "designdata/boundaries/CQuexBoundaryMgr.h"
#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/design/CQuexDomainMgr.h"
#include "designdata/setups/IQuexSetupServices.h"
#include "setupregistry/CSolveSetupMgr.h"

#include <map>
#include <memory>
#include <vector>

class CQuexSolverSolveSetupMgr;
class DataLink;
class IMaterialDefinitionMgr;
class MUndoableObject;

class CQuexSolveSetupMgr : public CSolveSetupMgr, public virtual IQuexSetupServices
{
public:
    static constexpr int kDrivenSetupType = 0;
    static constexpr int kEigenSetupType = 1;
    static constexpr int kTransientSetupType = 2;

    // The list edit of one Update: made on the first change, handed to the command at the end.
    struct UpdateState
    {
        std::unique_ptr<SetupListDeltaState> listDelta;
    };

    // The engine's manager: manager number id::kSolveSetupInfo, no design managers yet.
    CQuexSolveSetupMgr();
    CQuexSolveSetupMgr(int managerNumber, CQuexDesignDataMgr* designData, CGeometryManager* geometry,
                       IMaterialDefinitionMgr* materials, CQuexBoundaryMgr* boundaries,
                       EMOutputVariableHelper* outputVariables);
    ~CQuexSolveSetupMgr() override;

    // --- CSolveSetupMgr ------------------------------------------------------------------
    // Type 0: a transient setup in a transient design (solution type 3 or 4), else a driven
    // setup; type 1 an eigenmode setup; type 2 a transient setup; any other type asserts and
    // answers null. The new setup holds the defaults of a new setup (SetDefaults), so that a
    // setup read from a block keeps them for the keys the block leaves out.
    CSolveSetup* AllocateSetup(int type) override;
    CSolveSetupCmdInfo* CreateCommandInfo() const override;
    // Keeps the setups in line with a changed solution type and clears the radiated-field
    // saving of transient sweeps when the last radiation boundary goes, all undoable on the
    // command; then the platform's update of every setup.
    [[nodiscard]] bool Update(IOrvaneCommand* command) override;
    // The platform's checks, then the product rules (antenna array, link to the integral
    // equation edition); false when any fails. Every finding is posted once.
    [[nodiscard]] bool Validate(const VariableValues* values, IProgressMonitor* progress,
                                int flags = kValidateAll) override;
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    // The setup type the solution type calls for: 1 for eigenmode (2), 2 for the transient
    // types (3, 4), 0 otherwise.
    int GetSetupTypeForSolution() const;
    // The design's solution type (0 without a design-data manager).
    int GetSolutionType() const;

    // Fills the solver-side manager with one solver setup per setup, in list order.
    void ExportSolverSetups(CQuexSolverSolveSetupMgr* solverMgr) const;
    // CDrivenSetup::SetVariableFlagsForDerivatives on every driven setup.
    void SetDerivativeVariableFlags(const std::vector<AString>& names, const std::vector<int>& flags);
    // Clears ids, then (setup ID -> DependentOnSetup) for every setup that has one.
    void CollectLinkedSetupIDs(std::map<int, int>& ids) const;
    // Every driven setup's derivative variables, each setup's inserted in front of the
    // earlier ones' (the last setup's come first).
    void CollectDerivativeVariables(std::vector<AString>& names) const;

    // The first step of every change under a command: makes the update's list delta state
    // when it has none, gets the command's setup information and registers object for
    // undo. Null for a null command.
    CSolveSetupCmdInfo* PrepareSetupEdit(UpdateState& state, IOrvaneCommand* command,
                                         MUndoableObject* object);
    // Deletes setup undoably and reports its ID as deleted in the command's information.
    void DeleteSetupForCommand(UpdateState& state, IOrvaneCommand* command, CSolveSetup* setup);

    const std::vector<double>& GetVariableDeltasForDerivatives() const
    {
        return m_VariableDeltasForDerivatives;
    }
    void SetVariableDeltasForDerivatives(const std::vector<double>& deltas)
    {
        m_VariableDeltasForDerivatives = deltas;
    }

    // --- the design's managers (not owned) ------------------------------------------------
    CQuexDesignDataMgr* GetDesignDataMgr() const { return m_pDesignDataMgr; }
    void SetDesignDataMgr(CQuexDesignDataMgr* mgr) { m_pDesignDataMgr = mgr; }
    CQuexBoundaryMgr* GetBoundaryMgr() const { return m_pBoundaryMgr; }
    void SetBoundaryMgr(CQuexBoundaryMgr* mgr) { m_pBoundaryMgr = mgr; }
    CQuexDomainMgr* GetDomainMgr() const { return m_pDomainMgr; }
    void SetDomainMgr(CQuexDomainMgr* mgr) { m_pDomainMgr = mgr; }
    IMaterialDefinitionMgr* GetMaterialMgr() const { return m_pMaterialMgr; }
    void SetMaterialMgr(IMaterialDefinitionMgr* mgr) { m_pMaterialMgr = mgr; }
    void SetGeometryManager(CGeometryManager* geometry) { m_pGeometryMgr = geometry; }
    void SetOutputVariableHelper(EMOutputVariableHelper* helper) { m_pOutputVariableHelper = helper; }
    void SetExpressionCacheScriptHelper(IExpressionCacheScriptHelper* helper) { m_pScriptHelper = helper; }

    // --- IQuexSetupServices -----------------------------------------------------------------
    CGeometryManager* GetGeometryManager() const override { return m_pGeometryMgr; }
    EMOutputVariableHelper* GetOutputVariableHelper() const override { return m_pOutputVariableHelper; }
    IExpressionCacheScriptHelper* GetExpressionCacheScriptHelper() const override { return m_pScriptHelper; }
    int GetNumDomains() const override { return m_pDomainMgr ? m_pDomainMgr->GetNumDomains() : 0; }
    int GetPortModeCount(id::ID boundaryID) const override;
    AString GetBoundaryName(id::ID boundaryID) const override;
    id::ID FindBoundaryIDByName(const AString& name) const override;
    std::vector<id::ID> GetPortBoundaryIDs() const override;

protected:
    // The data links of the boundaries' linked data (none here: the boundary data of this
    // manager's boundary manager carries no links yet). Appended to links.
    virtual void CollectBoundaryDataLinks(std::vector<DataLink*>& links) const;

private:
    void Construct();
    void UpdateForSolutionType(UpdateState& state, IOrvaneCommand* command);
    void UpdateForRadiationBoundaries(UpdateState& state, IOrvaneCommand* command);

    CQuexDesignDataMgr* m_pDesignDataMgr = nullptr;
    CGeometryManager* m_pGeometryMgr = nullptr;
    IMaterialDefinitionMgr* m_pMaterialMgr = nullptr;
    CQuexBoundaryMgr* m_pBoundaryMgr = nullptr;
    CQuexDomainMgr* m_pDomainMgr = nullptr;
    EMOutputVariableHelper* m_pOutputVariableHelper = nullptr;
    IExpressionCacheScriptHelper* m_pScriptHelper = nullptr;
    std::vector<double> m_VariableDeltasForDerivatives;
};
