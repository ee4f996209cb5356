#include "designdata/terminals/CTerminalValidator.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/material/CMaterialDefinitionMgr.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CQxPortBase.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/design/MaterialUtilities.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/geometry/IGeometryManager.h"

#include <optional>

bool CTerminalValidator::ValidateTerminals(const VariableValues* context) const
{
    (void)context;
    bool ok = true;

    std::vector<id::ID> terminals;
    m_Mgr.GetTerminalIDs(terminals);
    for (id::ID terminalID : terminals)
    {
        const CBoundary* terminal = m_Mgr.GetBoundaryByID(terminalID);
        if (terminal && terminal->GetBoundData() && !id::IsValid(terminal->GetBoundData()->GetParentBndID()))
        {
            PostMessage(ddmsg::kTerminalWithoutPort);
            ok = false;
            break;
        }
    }

    std::vector<id::ID> ports;
    m_Mgr.GetPortIDs(ports);
    for (id::ID portID : ports)
    {
        const CBoundary* port = m_Mgr.GetBoundaryByID(portID);
        const CQxPortBase* data = m_Mgr.GetPortData(portID);
        if (port && data && data->GetBoundaryType() == m_Mgr.GetLumpedPortType() &&
            data->GetTerminalRecords().size() > 1)
        {
            PostMessage(ddmsg::kLumpedPortTerminals, {port->GetName()});
            ok = false;
        }
    }

    for (id::ID portID : ports)
    {
        const CQxPortBase* data = m_Mgr.GetPortData(portID);
        if (!data || data->GetTerminalRecords().size() < 2)
        {
            continue;
        }
        const auto& records = data->GetTerminalRecords();
        for (size_t i = 0; i < records.size(); ++i)
        {
            const CBoundary* a =
                id::IsValid(records[i].TerminalID) ? m_Mgr.GetBoundaryByID(records[i].TerminalID) : nullptr;
            if (!a)
            {
                continue;
            }
            for (size_t j = i + 1; j < records.size(); ++j)
            {
                const CBoundary* b = id::IsValid(records[j].TerminalID)
                                         ? m_Mgr.GetBoundaryByID(records[j].TerminalID)
                                         : nullptr;
                if (b && TerminalsTouch(*a, *b))
                {
                    PostMessage(ddmsg::kTerminalsTouch, {a->GetName(), b->GetName()});
                    ok = false;
                }
            }
        }
    }
    return ok;
}

bool CTerminalValidator::EdgeEndOnFaces(const std::vector<id::ID>& edges,
                                        const std::vector<id::ID>& faces) const
{
    for (id::ID edge : edges)
    {
        CPos3D start, end;
        if (!EdgeEnds(edge, start, end))
        {
            continue;
        }
        for (id::ID face : faces)
        {
            if (PointOnFace(face, start) || PointOnFace(face, end))
            {
                return true;
            }
        }
    }
    return false;
}

bool CTerminalValidator::TerminalsTouch(const CBoundary& a, const CBoundary& b) const
{
    if (!m_pInterrogation || !a.GetEntityList() || !b.GetEntityList())
    {
        return false;
    }
    std::vector<id::ID> facesA, edgesA, facesB, edgesB;
    SplitEntities(*a.GetEntityList(), facesA, edgesA);
    SplitEntities(*b.GetEntityList(), facesB, edgesB);
    for (id::ID fa : facesA)
    {
        for (id::ID fb : facesB)
        {
            if (FacesOverlap(fa, fb) || FacesTouch(fa, fb))
            {
                return true;
            }
        }
    }
    if (EdgeEndOnFaces(edgesB, facesA) || EdgeEndOnFaces(edgesA, facesB))
    {
        return true;
    }
    for (id::ID ea : edgesA)
    {
        for (id::ID eb : edgesB)
        {
            if (m_pInterrogation->GetEdgeClearance(ea, eb) == 0.0)
            {
                return true;
            }
        }
    }
    return false;
}

const IInterrogationManager* CTerminalValidator::InterrogationFor(const VariableValues* variation) const
{
    if (const IGeometryManager* geometry = m_Mgr.GetGeometryMgr())
    {
        if (const IInterrogationManager* interrogation = geometry->GetInterrogationManager(variation))
        {
            return interrogation;
        }
    }
    return m_pInterrogation;
}

bool CTerminalValidator::DielectricsOnBoundaryShareMaterial(const VariableValues* variation,
                                                            id::ID boundaryID) const
{
    const CBoundary* boundary = m_Mgr.GetBoundaryByID(boundaryID);
    if (!boundary || !boundary->GetBoundData() ||
        boundary->GetBoundData()->GetBoundaryType() == m_Mgr.GetLumpedPortType() ||
        !boundary->GetEntityList() || boundary->GetEntityList()->IsEmpty())
    {
        return true;
    }
    const IInterrogationManager* interrogation = InterrogationFor(variation);
    IMaterialDefinitionMgr* materials = m_Mgr.GetMaterialMgr();
    if (!interrogation || !m_pModel || !materials)
    {
        return true;
    }
    std::vector<const IPart*> parts;
    m_pModel->GetParts(parts);

    std::optional<AString> shared;
    for (const auto& entity : boundary->GetEntityList()->GetEntities())
    {
        if (!BK_ASSERT_MSG(entity->GetEntityType() == CEntityID::kFace, "fp"))
        {
            continue;
        }
        const id::ID face = entity->GetID();
        for (const IPart* part : parts)
        {
            if (!part || !part->IsModel())
            {
                continue;
            }
            AString name = part->GetMaterialName();
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            {
                name = name.substr(1, name.size() - 2);
            }
            const CMaterial* material = name.empty() ? nullptr : materials->GetMaterial(name);
            if (!material || IsConductingMaterial(material, m_Mgr.GetConductorThreshold(), nullptr))
            {
                continue;
            }
            std::vector<id::ID> partFaces;
            interrogation->GetAllFacesOfBody(part->GetID(), partFaces);
            for (id::ID partFace : partFaces)
            {
                if (!interrogation->DoFaceOverlaping(partFace, face, kTerminalTolerance))
                {
                    continue;
                }
                if (!shared)
                {
                    shared = name;
                }
                else if (*shared != name)
                {
                    return false;
                }
                break;
            }
        }
    }
    return true;
}
