#pragma once
// The first two product bases of every solve setup:
//
// EMSolveSetup: the enabled flag, the optional mesh link to another design and the
// expression cache that every EM setup owns.
//
//   Block group (the concrete setup calls it between its other groups):
//     IsEnabled=true                 key named by GetEnabledKeyName
//     $begin 'MeshLink'              only while HasMeshLink is on
//       <DataLink keys>
//       ApplyMeshOp=true
//       AdaptPort=true               only when the design has ports
//     $end 'MeshLink'
//   Reading a block without "MeshLink" asks ReadLegacyMeshLink; when that finds none the
//   setup has no mesh link and that is no error. The errors of the mesh link's own keys are
//   not recorded.
//
// EMSolveSetupSweepsAccess: the access to a setup's sweeps (none at this level).

#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "designdata/setups/ExpressionCache.h"
#include "setupregistry/CSolveSetup.h"
#include "setupregistry/DataLink.h"

class CSweepsContainer;

// The link of a setup's mesh to another design's mesh.
struct MeshLinkRecord
{
    bool AdaptPort = true;
    bool ApplyMeshOp = true;
    DataLink Link;

    bool operator==(const MeshLinkRecord& other) const
    {
        return AdaptPort == other.AdaptPort && ApplyMeshOp == other.ApplyMeshOp && Link == other.Link;
    }
    bool operator!=(const MeshLinkRecord& other) const { return !(*this == other); }
};

class EMSolveSetup : public CSolveSetup
{
public:
    EMSolveSetup() = default;
    ~EMSolveSetup() override = default;

    // CSolveSetup: the base, then IsEnabled, HasMeshLink and the mesh link; the expression
    // cache only when HasExpressionCache.
    void CopyFrom(const MUndoableObject* other) override;
    // The EM group only (see the file comment); answers the record's read status.
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    virtual bool IsEnabled() const { return m_IsEnabled; }
    // Whether the setup takes data from another design. Here: the mesh link.
    virtual bool HasLink() const { return m_HasMeshLink; }
    virtual AString GetEnabledKeyName() const { return "Enabled"; }
    virtual bool HasExpressionCache() const { return false; }
    virtual bool HasPorts() const { return false; }
    // Reads an old form of the mesh link from the setup's own block; true when one was read.
    [[nodiscard]] virtual bool ReadLegacyMeshLink(io::CBlock& block);

    // CSolveSetup: the setup uses a data link while HasLink.
    bool UsesDataLink() const override { return HasLink(); }

    // MaxConvergenceDelta of the first convergence item of the cache; nothing without one.
    void SetConvergenceMaxDelta(double delta);

    ExpressionCache* GetExpressionCache() { return &m_ExpressionCache; }
    const ExpressionCache* GetExpressionCache() const { return &m_ExpressionCache; }
    void SetIsEnabled(bool enabled) { m_IsEnabled = enabled; }
    bool GetHasMeshLink() const { return m_HasMeshLink; }
    void SetHasMeshLink(bool hasLink) { m_HasMeshLink = hasLink; }
    MeshLinkRecord& GetMeshLink() { return m_MeshLink; }
    const MeshLinkRecord& GetMeshLink() const { return m_MeshLink; }

protected:
    // The EM group itself (DoDataExchange forwards to it).
    [[nodiscard]] io::ReadError ExchangeEMGroup(io::CBlock& block, bool reading);

    ExpressionCache m_ExpressionCache;
    bool m_IsEnabled = true;
    bool m_HasMeshLink = false;
    MeshLinkRecord m_MeshLink;

private:
    void ExchangeMeshLink(io::CBlock& block, bool reading);
};

class EMSolveSetupSweepsAccess : public EMSolveSetup
{
public:
    // The setup's sweeps, or null (here).
    virtual CSweepsContainer* GetSweeps() { return nullptr; }
    const CSweepsContainer* GetSweeps() const
    {
        return const_cast<EMSolveSetupSweepsAccess*>(this)->GetSweeps();
    }
};
