// The transient sweep's list of time excitations, derived from the design's boundaries.
//
// Order: wave ports (one excitation per mode or terminal), lumped ports, current and voltage
// sources and plane incident waves (one per angle pair) in boundary order; then every lumped
// RLC boundary. Port excitations are numbered for the matrices in list order.

#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CQuexBoundaryMgr.h"
#include "designdata/boundaries/IIncidentWaveExcitation.h"
#include "designdata/boundaries/IPortExcitationData.h"
#include "designdata/design/CQuexDesignDataMgr.h"
#include "designdata/sweeps/CTransientSweep.h"

namespace
{
void SetDiffPair(const CQuexBoundaryMgr& mgr, CTimeExcitation& e, id::ID boundaryID, int index)
{
    AString name;
    bool negative = false;
    if (mgr.LookUpDiffPair(boundaryID, index, name, negative))
    {
        e.m_IsInDiff = true;
        e.m_DiffPairName = name;
        if (negative)
        {
            e.m_IsToBeSolved = false;
        }
    }
}

void AppendWavePort(const CQuexBoundaryMgr& mgr, const CBoundary& b, const IPortExcitationData& port,
                    TimeExcitationList& out)
{
    const int count = port.GetExcitationCount();
    const bool modal = port.IsDrivenModal();
    for (int i = 0; i < count; ++i)
    {
        const AString display = modal ? AString::Fmt("%s:%d", b.GetName(), i + 1) : port.GetTerminalName(i);
        const id::ID excitationID = modal ? b.GetID() : port.GetTerminalID(i);
        CTimeExcitation e(boundarykind::kWavePort, b.GetName(), excitationID, display, i,
                          modal && port.ModeUsesIntLine(i));
        e.m_ParentBoundID = b.GetID();
        e.m_TerminalIndex = i;
        SetDiffPair(mgr, e, b.GetID(), i);
        out.push_back(e);
    }
}

void AppendIncidentWave(const CBoundary& b, const IIncidentWaveExcitation& wave, TimeExcitationList& out)
{
    const int nTheta = wave.GetThetaPoints();
    const int nPhi = wave.GetPhiPoints();
    const Value thetaStart = wave.GetThetaStart();
    const Value phiStart = wave.GetPhiStart();
    if (nTheta < 1 || nPhi < 1 || (nTheta == 1 && nPhi == 1))
    {
        CTimeExcitation e(boundarykind::kPlaneIncidentWave, b.GetName(), b.GetID(), AString(), -1, false);
        e.m_IWaveTheta = thetaStart;
        e.m_IWavePhi = phiStart;
        out.push_back(e);
        return;
    }
    const double thetaSpan = wave.GetThetaStop().GetValue() - thetaStart.GetValue();
    const double phiSpan = wave.GetPhiStop().GetValue() - phiStart.GetValue();
    for (int i = 0; i < nTheta; ++i)
    {
        const double dTheta = nTheta > 1 ? i * thetaSpan / (nTheta - 1) : 0.0;
        const Value theta(thetaStart.GetValue() + dTheta, thetaStart.GetUnits());
        for (int j = 0; j < nPhi; ++j)
        {
            const double dPhi = nPhi > 1 ? j * phiSpan / (nPhi - 1) : 0.0;
            const Value phi(phiStart.GetValue() + dPhi, phiStart.GetUnits());
            AString name = b.GetName();
            if (nPhi > 1)
            {
                name += "_phi" + phi.GetValueText();
            }
            if (nTheta > 1)
            {
                name += "_theta" + theta.GetValueText();
            }
            CTimeExcitation e(boundarykind::kPlaneIncidentWave, name, b.GetID(), AString(), -1, true);
            e.m_IWaveTheta = theta;
            e.m_IWavePhi = phi;
            out.push_back(e);
        }
    }
}
} // namespace

void CTransientSweep::BuildTimeExcitations(TimeExcitationList& out)
{
    out.clear();
    const CQuexBoundaryMgr* mgr = GetBoundaryMgr();
    if (!mgr)
    {
        return;
    }
    for (const CBoundary* b : mgr->GetBoundaryList())
    {
        const CBoundData* data = b->GetBoundData();
        if (!data)
        {
            continue;
        }
        switch (data->GetBoundaryType())
        {
        case boundarykind::kWavePort:
            if (const auto* port = dynamic_cast<const IPortExcitationData*>(data))
            {
                AppendWavePort(*mgr, *b, *port, out);
            }
            break;
        case boundarykind::kLumpedPort:
        {
            const auto* port = dynamic_cast<const IPortExcitationData*>(data);
            const bool modal = !port || port->IsDrivenModal();
            const AString name = modal ? b->GetName() : port->GetTerminalName(0);
            CTimeExcitation e(boundarykind::kLumpedPort, name, b->GetID(), AString(), -1, true);
            SetDiffPair(*mgr, e, b->GetID(), 0);
            out.push_back(e);
            break;
        }
        case boundarykind::kCurrent:
        case boundarykind::kVoltage:
            out.emplace_back(data->GetBoundaryType(), b->GetName(), b->GetID(), AString(), -1, false);
            break;
        case boundarykind::kPlaneIncidentWave:
            if (const auto* wave = dynamic_cast<const IIncidentWaveExcitation*>(data))
            {
                AppendIncidentWave(*b, *wave, out);
            }
            break;
        default:
            break;
        }
    }
    for (const CBoundary* b : mgr->GetBoundaryList())
    {
        if (b->GetBoundData() && b->GetBoundData()->GetBoundaryType() == boundarykind::kLumpedRLC)
        {
            out.emplace_back(boundarykind::kLumpedRLC, b->GetName(), b->GetID(), AString(), -1, false);
        }
    }
    int matrixIndex = 0;
    for (size_t n = 0; n < out.size(); ++n)
    {
        out[n].m_CreationOrderIndex = static_cast<int>(n);
        if (out[n].m_ExcitationType == boundarykind::kWavePort ||
            out[n].m_ExcitationType == boundarykind::kLumpedPort)
        {
            out[n].m_MatrixCreationOrderIndex = matrixIndex++;
        }
    }
    if (&out == &m_Excitations)
    {
        return;
    }
    for (const CTimeExcitation& e : out)
    {
        const int i = FindTimeExcitation(m_Excitations, e.m_ExcitationID, e.m_ExcitationModeNum);
        if (i >= 0 && m_Excitations[i].m_ExcitationName != e.m_ExcitationName)
        {
            m_Excitations[i].m_ExcitationName = e.m_ExcitationName;
            m_Excitations[i].m_DisplayName = e.m_DisplayName;
        }
    }
}
