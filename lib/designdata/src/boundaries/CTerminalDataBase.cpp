#include "designdata/boundaries/CTerminalDataBase.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/io/DataExchange.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CQuexBoundaryMgrBase.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/geometry/CGeomHelper.h"

#include <algorithm>

namespace
{
// Shared faces: true when some face of a is in b.
bool ShareFace(const std::vector<id::ID>& a, const std::vector<id::ID>& b)
{
    return std::any_of(a.begin(), a.end(),
                       [&](id::ID face) { return std::find(b.begin(), b.end(), face) != b.end(); });
}
} // namespace

Value CTerminalDataBase::DefaultResistance()
{
    return Value(50.0, Units::kDefaultResistance);
}

io::ReadError CTerminalDataBase::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    if (CBoundData::DoDataExchange(block, reading) < 0)
    {
        return GetReadStatus();
    }
    RecordError(io::DoDataExchange(block, reading, "TerminalResistance", m_TerminalResistance));
    if (reading && m_TerminalResistance.GetValue() == 0.0)
    {
        m_TerminalResistance = DefaultResistance();
    }
    return GetReadStatus();
}

std::unique_ptr<CBoundData> CTerminalDataBase::Clone() const
{
    return std::unique_ptr<CBoundData>(new CTerminalDataBase(*this));
}

void CTerminalDataBase::CopyFrom(const CBoundData& other)
{
    if (!CopyBaseFrom(other))
    {
        return;
    }
    if (const auto* t = dynamic_cast<const CTerminalDataBase*>(&other))
    {
        m_TerminalResistance = t->m_TerminalResistance;
    }
}

bool CTerminalDataBase::IsEqual(const CBoundData& other) const
{
    const auto* t = dynamic_cast<const CTerminalDataBase*>(&other);
    return t && t->m_TerminalResistance == m_TerminalResistance;
}

bool CTerminalDataBase::DiffersForSolve(const CBoundData& other) const
{
    return other.GetParentBndID() != m_ParentBndID;
}

void CTerminalDataBase::RemapIDs(const std::map<id::ID, id::ID>& entityMap,
                                 const std::map<id::ID, id::ID>& boundaryMap)
{
    (void)entityMap;
    (void)boundaryMap;
    m_ParentBndID = id::invalidID;
}

bool CTerminalDataBase::IsEntityTypeAllowed(int entityType) const
{
    return entityType == CEntityID::kBody || entityType == CEntityID::kFace || entityType == CEntityID::kEdge;
}

AString CTerminalDataBase::GetParentPortName() const
{
    const CBoundary* parent = m_pBoundaryMgr && id::IsValid(m_ParentBndID)
                                  ? m_pBoundaryMgr->GetBoundaryByID(m_ParentBndID)
                                  : nullptr;
    return parent ? parent->GetName() : AString();
}

bool CTerminalDataBase::ValidateResistance() const
{
    if (!(m_TerminalResistance.GetValue() > 0.0))
    {
        if (m_pBoundary)
        {
            m_pBoundary->AddBoundaryMessage(kErrorMessage, ddmsg::kTerminalResistanceNotPositive, true);
        }
        return false;
    }
    // A resistance in another unit only warns.
    (void)CheckValueUnits(m_TerminalResistance, Units::kResistance, ddmsg::kTerminalResistanceUnits, true);
    return true;
}

bool CTerminalDataBase::ValidateForModel(const VariableValues* variation, bool post)
{
    bool r = CBoundData::ValidateForModel(variation, post);
    r = ValidateResistance() && r;
    const CEntityIDList* entities = m_pBoundary ? m_pBoundary->GetEntityList() : nullptr;
    if (!entities || entities->IsEmpty())
    {
        if (m_pBoundary)
        {
            m_pBoundary->AddBoundaryMessage(kErrorMessage, ddmsg::kTerminalNotAssigned, true);
        }
        return false;
    }
    return r;
}

bool CTerminalDataBase::ValidateTerminalEntities(const CEntityIDList& entities,
                                                 const VariableValues* variation) const
{
    IInterrogationManager* interrogation =
        m_pBoundaryMgr && m_pBoundaryMgr->GetGeometryMgr()
            ? m_pBoundaryMgr->GetGeometryMgr()->GetInterrogationManager(variation)
            : nullptr;
    auto fail = [&](const MessageCode& code)
    {
        if (m_pBoundary)
        {
            m_pBoundary->AddBoundaryMessage(kErrorMessage, code, true);
        }
        return false;
    };
    for (const auto& e : entities.GetEntities())
    {
        if (e->GetEntityType() == CEntityID::kFace)
        {
            if (!interrogation || !interrogation->IsPlanarFace(e->GetID()))
            {
                return fail(ddmsg::kTerminalNotPlanar);
            }
        }
        else if (e->GetEntityType() == CEntityID::kBody)
        {
            if (!interrogation || !interrogation->IsSheetBody(e->GetID()))
            {
                return fail(ddmsg::kTerminalOnSolid);
            }
            std::vector<id::ID> faces;
            interrogation->GetAllFacesOfBody(e->GetID(), faces);
            if (faces.empty() || !interrogation->IsPlanarFace(faces.front()))
            {
                return fail(ddmsg::kTerminalNotPlanar);
            }
        }
    }
    return true;
}

bool CTerminalDataBase::ValidateAssignment(const CEntityIDList& entities, const VariableValues* variation,
                                           bool post)
{
    auto* mgr = dynamic_cast<CQuexBoundaryMgrBase*>(m_pBoundaryMgr);
    std::vector<id::ID> ports;
    if (mgr)
    {
        mgr->GetPortIDs(ports);
    }
    auto fail = [&](const MessageCode& code)
    {
        if (m_pBoundary)
        {
            m_pBoundary->AddBoundaryMessage(kErrorMessage, code, true);
        }
        return false;
    };
    if (ports.empty())
    {
        return fail(ddmsg::kTerminalWithoutPorts);
    }
    bool r = ValidateTerminalEntities(entities, variation);
    r = CBoundData::ValidateAssignment(entities, variation, post) && r;

    const CBoundary* parent = id::IsValid(m_ParentBndID) ? mgr->GetBoundaryByID(m_ParentBndID) : nullptr;
    if (parent && (!parent->GetBoundData() || !parent->GetBoundData()->IsPort() ||
                   !mgr->IsTerminalOnPort(entities, m_ParentBndID)))
    {
        r = false;
    }

    const CGeomHelper helper(mgr->GetGeometryMgr(), variation);
    std::vector<id::ID> faces;
    helper.CollectFaceIDs(faces, entities);
    std::vector<id::ID> terminals;
    mgr->GetTerminalIDs(terminals);
    const id::ID self = m_pBoundary ? m_pBoundary->GetID() : id::invalidID;
    for (id::ID terminalID : terminals)
    {
        const CBoundary* other = mgr->GetBoundaryByID(terminalID);
        if (!other || other == m_pBoundary || terminalID == self || !other->GetEntityList())
        {
            continue;
        }
        std::vector<id::ID> otherFaces;
        helper.CollectFaceIDs(otherFaces, *other->GetEntityList());
        if (ShareFace(otherFaces, faces))
        {
            return fail(ddmsg::kTerminalSharesFace);
        }
    }
    for (id::ID portID : ports)
    {
        const CBoundary* port = mgr->GetBoundaryByID(portID);
        if (!port || !port->GetEntityList())
        {
            continue;
        }
        std::vector<id::ID> portFaces;
        helper.CollectFaceIDs(portFaces, *port->GetEntityList());
        if (ShareFace(portFaces, faces))
        {
            return fail(ddmsg::kTerminalSharesFace);
        }
    }
    return r;
}
