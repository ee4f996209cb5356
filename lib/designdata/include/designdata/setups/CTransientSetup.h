#pragma once
// CTransientSetup: the setup of a time-domain solve (solution types 3 "Transient Network" and
// 4 "Transient"). The mesh adapts at one frequency like a driven setup's, taken from the
// spectrum of the excitations; then its single sweep, a CTransientSweep named "Transient",
// runs the time-domain solution.
//
// Block, in this order (a negative result of the platform keys or the product group ends
// the exchange):
//   ID, SetupType                      platform
//   Frequency='3GHz'
//   MaxDeltaS with ports or in the periodic incident-wave set-up, MaxDeltaE otherwise
//   MaximumPasses
//   IsEnabled, MeshLink
//   BasisOrder ... MaxTetIncrease      product group
//   NoAdditionalRefinementOnImport
//   $begin 'Transient' <sweep keys> $end 'Transient'
// Reading takes an old "Sweeps" sub-block when there is no "Transient" one and converts it
// once: its first transient sweep becomes the sweep "Transient". Without either the sweep
// "Transient" is made with its defaults and the answer is 2. Writing only writes: the
// transient sweep (GetTransientSweep) as "Transient", nothing for a setup that holds none;
// "Sweeps" is never written.
//
// Copies (clones, undo snapshots) hold every sweep of the source with its ID and state, in the
// source's order; undo restores exactly the list it recorded. A sweep this setup no longer
// holds after a copy is kept out of the list by an undo record of the setup (a
// removal already made, owning the sweep) and freed with the setup, so that an earlier undo
// record that still names it never sees a freed sweep and nothing is freed twice.

#include "designdata/setups/CDrivenSetup.h"

#include <memory>
#include <vector>

class CTimeProfile;
class CTransientSweep;

class CTransientSetup : public CDrivenSetup
{
public:
    static constexpr int kSetupType = 2;

    CTransientSetup();
    ~CTransientSetup() override;

    MUndoableObject* Clone() const override;
    void SetupHasChanged(const CSolveSetup* other, CSolveSetupCmdInfo* info) const override;
    int GetSetupType() const override { return kSetupType; }
    void SetDefaults() override;
    [[nodiscard]] bool IsValid(const VariableValues* values) override;
    void CopyFrom(const MUndoableObject* other) override;
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    bool HasExpressionCache() const override { return false; }
    void UpdateSolutionFrequency() override;

    // A new transient sweep of this setup (named name when not empty), not yet added.
    CSolutionSweep* CreateSweep(const AString& name) override;
    // Makes this setup's sweep list other's: sweeps with the same IDs take other's settings in
    // place, other sweeps are copied with their IDs, sweeps other does not hold are retired.
    void CopySweepsFrom(const CSolveSetup* other) override;

    // The sweep "Transient", else the first sweep when it is a transient sweep; or null.
    CTransientSweep* GetTransientSweep() const;
    // The delay check of one excitation's profile against the sweep's maximum time: posts
    // error ddmsg::kExcitationDelayBeyondMaxTime naming boundaryName and answers false when the sweep stops
    // at its maximum time, the source is active and the profile's delay lies beyond that time.
    [[nodiscard]] bool CheckDelay(const CTransientSweep& sweep, const CTimeProfile& profile, bool active,
                                  const AString& boundaryName) const;

    // Sweeps this setup took out of its list on copies and still keeps alive (for tests).
    size_t GetNumRetiredSweeps() const;

private:
    // Reads the sweep "Transient" (or converts an old "Sweeps" list) from a setup's block.
    [[nodiscard]] io::ReadError ReadTransientSweep(io::CBlock& block);
    // Takes sweep out of the container, recording the removal in the setup's own record.
    void RetireSweep(CSolutionSweep* sweep);
    // A retired sweep with sweepID that is out of the list, given back to the caller (its
    // removal record no longer owns it); null when there is none.
    CSolutionSweep* ReviveSweep(id::ID sweepID);

    struct RetiredSweep
    {
        std::unique_ptr<CSweepsContainer::SweepListDeltaState> removal; // done, owning
        CSolutionSweep* sweep;
    };
    std::vector<RetiredSweep> m_RetiredSweeps;
};
