#include "geometrycore/CGeometryManagerInstance.h"

#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometryManager.h"
#include "geometrycore/CPart.h"
#include "halvex/NativeKernel.h"

CGeometryManagerInstance::CGeometryManagerInstance(CGeometryManager& manager, INativeKernel* kernel, bool isMain)
    : m_Manager(manager), m_pKernel(kernel), m_IsMain(isMain),
      m_Interrogation(std::make_unique<CGeomInterrogationManager>(*this))
{
}

CGeometryManagerInstance::~CGeometryManagerInstance()
{
    m_Interrogation.reset();
    ClearBodies();
    if (m_pKernel)
    {
        m_pKernel->Release();
    }
}

void CGeometryManagerInstance::ClearBodies()
{
    if (m_Interrogation)
    {
        m_Interrogation->Reset();
    }
    for (auto& [operationID, body] : m_Bodies)
    {
        halvex::DisposeBody(body);
    }
    m_Bodies.clear();
    m_PartBodies.clear();
}

IEditableBody* CGeometryManagerInstance::FindBody(id::ID operationID) const
{
    auto it = m_Bodies.find(operationID);
    return it == m_Bodies.end() ? nullptr : it->second;
}

void CGeometryManagerInstance::SetBody(id::ID operationID, id::ID partID, IEditableBody* body)
{
    auto it = m_Bodies.find(operationID);
    if (it != m_Bodies.end() && it->second != body)
    {
        halvex::DisposeBody(it->second);
    }
    m_Bodies[operationID] = body;
    if (partID != id::invalidID)
    {
        m_PartBodies[partID] = operationID;
    }
    m_Interrogation->BodyHasBeenCreated(partID);
}

const IBody* CGeometryManagerInstance::GetBodyOfPart(id::ID partID) const
{
    auto it = m_PartBodies.find(partID);
    return it == m_PartBodies.end() ? nullptr : FindBody(it->second);
}

void CGeometryManagerInstance::GetPartBodies(std::vector<const IBody*>& bodies) const
{
    for (const auto& [partID, operationID] : m_PartBodies)
    {
        if (const IBody* body = FindBody(operationID))
        {
            bodies.push_back(body);
        }
    }
}

void CGeometryManagerInstance::PushPartAttributes(const CPart& part)
{
    auto it = m_PartBodies.find(part.GetID());
    IEditableBody* body = it == m_PartBodies.end() ? nullptr : FindBody(it->second);
    if (!body)
    {
        return;
    }
    const CPartAttributes& attributes = part.Attributes();
    int red = 0, green = 0, blue = 0;
    attributes.GetColor(red, green, blue);
    body->SetName(attributes.m_Name);
    body->SetColor(static_cast<std::uint16_t>(red), static_cast<std::uint16_t>(green),
                   static_cast<std::uint16_t>(blue));
    body->SetFlags(attributes.m_Flags);
    body->SetMaterialName(attributes.m_MaterialName);
}

bool CGeometryManagerInstance::GetModelBoundingBox(CBox3D& box) const
{
    bool any = false;
    for (const auto& [partID, operationID] : m_PartBodies)
    {
        const IBody* body = FindBody(operationID);
        CBox3D partBox;
        if (!body || !body->GetBoundingBox(partBox))
        {
            continue;
        }
        if (!any)
        {
            box = partBox;
            any = true;
        }
        else
        {
            box = CBox3D(CPos3D(std::min(box.GetMin().x, partBox.GetMin().x), std::min(box.GetMin().y, partBox.GetMin().y),
                                std::min(box.GetMin().z, partBox.GetMin().z)),
                         CPos3D(std::max(box.GetMax().x, partBox.GetMax().x), std::max(box.GetMax().y, partBox.GetMax().y),
                                std::max(box.GetMax().z, partBox.GetMax().z)));
        }
    }
    return any;
}

bool CGeometryManagerInstance::GetCoordinateSystemTransform(id::ID csID, CTransf3D& transform) const
{
    const CCoordinateSystem* cs = m_Manager.GetOperationsManager()->FindCoordinateSystem(csID);
    if (!cs)
    {
        return false;
    }
    transform = cs->GetTransform();
    return true;
}

double CGeometryManagerInstance::GetTolerance() const
{
    return m_pKernel ? m_pKernel->GetAbsoluteTolerance() : 1e-6;
}
