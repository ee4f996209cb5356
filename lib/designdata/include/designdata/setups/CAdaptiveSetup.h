#pragma once
// CAdaptiveSetup: the adaptive-refinement limits every product setup shares.
//
//   Block group: MaximumPasses, MinimumPasses, MinimumConvergedPasses, PercentRefinement.
//   The group starts from a clear read status and answers the worst result of its four keys;
//   a missing key keeps the member. (A setup that calls the group after other keys keeps
//   what it recorded before on its own; the group does not report it.)
//
// Readers of the pass limit use GetMaxPasses, which is 0 for setups that do no adaptive
// passes.

#include "designdata/setups/EMSolveSetup.h"

class CAdaptiveSetup : public EMSolveSetupSweepsAccess
{
public:
    CAdaptiveSetup() = default;
    ~CAdaptiveSetup() override = default;

    // CSolveSetup.
    void SetupHasChanged(const CSolveSetup* other, CSolveSetupCmdInfo* info) const override;
    [[nodiscard]] bool IsValid(const VariableValues* values) override;
    void CopyFrom(const MUndoableObject* other) override;
    // The adaptive group only.
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    virtual bool DoesAdaptivePasses() const { return true; }

    // MaximumPasses when the setup does adaptive passes, else 0.
    int GetMaxPasses() const { return DoesAdaptivePasses() ? m_MaximumPasses : 0; }
    int GetMaximumPasses() const { return m_MaximumPasses; }
    int GetMinimumPasses() const { return m_MinimumPasses; }
    int GetMinimumConvergedPasses() const { return m_MinimumConvergedPasses; }
    double GetPercentRefinement() const { return m_PercentRefinement; }
    // Plain setters: no check, no change record.
    void SetMaximumPasses(int passes) { m_MaximumPasses = passes; }
    void SetMinimumPasses(int passes) { m_MinimumPasses = passes; }
    void SetMinimumConvergedPasses(int passes) { m_MinimumConvergedPasses = passes; }
    void SetPercentRefinement(double percent) { m_PercentRefinement = percent; }

    // The checks of IsValid; each posts its error and answers false.
    bool IsValidMaximumPasses() const;
    bool IsValidMinimumPasses() const;
    bool IsValidPercentRefinement() const;

protected:
    [[nodiscard]] io::ReadError ExchangeAdaptiveGroup(io::CBlock& block, bool reading);
    // The pass defaults of a new setup: maximumPasses, at least one pass and one converged
    // pass, 30 % refinement.
    void SetPassDefaults(int maximumPasses)
    {
        m_MaximumPasses = maximumPasses;
        m_MinimumPasses = 1;
        m_MinimumConvergedPasses = 1;
        m_PercentRefinement = 30.0;
    }

    int m_MaximumPasses = 0;
    int m_MinimumPasses = 0;
    int m_MinimumConvergedPasses = 0;
    double m_PercentRefinement = 0.0;
};
