#pragma once
// CSolveSetupCmdInfo: command information of solve-setup edits, carried under the setup
// manager's kind (id::kSolveSetupInfo, 4). Besides the base record (setup IDs as new,
// edited or deleted elements) it holds:
// - two change flags that setups set when they compare themselves with their edited copy:
//   the first, "mesh invalidated", for changes that need a new mesh (refinement, basis
//   order, mesh links, ...); the second, "solution invalidated", for changes that keep the
//   mesh but need a new solution;
// - an optional command information for the setups' sweeps (their IDs as elements), owned.

#include <memory>

#include "basekit/cmd/OrvaneCommandInfo.h"

class CSolveSetupCmdInfo : public OrvaneCommandInfo
{
public:
    CSolveSetupCmdInfo() = default;
    CSolveSetupCmdInfo(int infoType, int infoSubType) : OrvaneCommandInfo(infoType, infoSubType) {}
    ~CSolveSetupCmdInfo() override = default;
    CSolveSetupCmdInfo(const CSolveSetupCmdInfo&) = delete;
    CSolveSetupCmdInfo& operator=(const CSolveSetupCmdInfo&) = delete;

    // Base lists; when other is a CSolveSetupCmdInfo also its two flags (or-ed) and its
    // sweeps information (merged into this one's, which is created when missing, taking
    // other's bits).
    void MergeInfo(const OrvaneCommandInfo* other) override;

    // The first change flag.
    void SetMeshInvalidated(bool changed = true) { m_MeshInvalidated = changed; }
    bool IsMeshInvalidated() const { return m_MeshInvalidated; }
    // The second change flag.
    void SetSolutionInvalidated(bool changed = true) { m_SolutionInvalidated = changed; }
    bool IsSolutionInvalidated() const { return m_SolutionInvalidated; }

    // Takes ownership of info (null clears); a previous record is deleted.
    void SetCommandInfoForSweeps(OrvaneCommandInfo* info) { m_SweepsInfo.reset(info); }
    OrvaneCommandInfo* GetCommandInfoForSweeps() const { return m_SweepsInfo.get(); }

private:
    std::unique_ptr<OrvaneCommandInfo> m_SweepsInfo;
    bool m_MeshInvalidated = false;
    bool m_SolutionInvalidated = false;
};
