#include "designdata/setups/EMSolveSetup.h"

#include "basekit/io/DataExchange.h"
#include "designdata/setups/IQuexSetupServices.h"
#include "setupregistry/CSolveSetupMgr.h"

IQuexSetupServices* IQuexSetupServices::Of(const CSolveSetup* setup)
{
    return setup ? dynamic_cast<IQuexSetupServices*>(setup->GetManager()) : nullptr;
}

void EMSolveSetup::CopyFrom(const MUndoableObject* other)
{
    CSolveSetup::CopyFrom(other);
    const auto* em = dynamic_cast<const EMSolveSetup*>(other);
    if (!em || em == this)
    {
        return;
    }
    m_IsEnabled = em->m_IsEnabled;
    m_HasMeshLink = em->m_HasMeshLink;
    m_MeshLink = em->m_MeshLink;
    if (HasExpressionCache())
    {
        m_ExpressionCache = em->m_ExpressionCache;
    }
}

io::ReadError EMSolveSetup::DoDataExchange(io::CBlock& block, bool reading)
{
    return ExchangeEMGroup(block, reading);
}

bool EMSolveSetup::ReadLegacyMeshLink(io::CBlock&)
{
    return false;
}

void EMSolveSetup::SetConvergenceMaxDelta(double delta)
{
    for (ExpressionCacheItem& item : m_ExpressionCache.GetItems())
    {
        if (item.IsConvergence)
        {
            item.MaxConvergenceDelta = delta;
            return;
        }
    }
}

io::ReadError EMSolveSetup::ExchangeEMGroup(io::CBlock& block, bool reading)
{
    // No reset here: what the calling setup recorded before stays reported.
    RecordError(io::DoDataExchange(block, reading, GetEnabledKeyName(), m_IsEnabled));
    if (reading)
    {
        if (io::CBlock* sub = block.FindBlock("MeshLink"))
        {
            m_HasMeshLink = true;
            ExchangeMeshLink(*sub, true);
        }
        else if (ReadLegacyMeshLink(block))
        {
            m_HasMeshLink = true;
        }
        else
        {
            m_HasMeshLink = false;
            block.ResetFound();
        }
    }
    else if (m_HasMeshLink)
    {
        io::CBlock sub("MeshLink");
        ExchangeMeshLink(sub, false);
        block.AddBlock(std::move(sub));
    }
    return GetReadStatus();
}

void EMSolveSetup::ExchangeMeshLink(io::CBlock& sub, bool reading)
{
    // Errors of the link's keys are not recorded.
    m_MeshLink.Link.DoDataExchange(sub, reading, nullptr, IsInScripting());
    io::DoDataExchange(sub, reading, "ApplyMeshOp", m_MeshLink.ApplyMeshOp);
    if (HasPorts())
    {
        io::DoDataExchange(sub, reading, "AdaptPort", m_MeshLink.AdaptPort);
    }
}
