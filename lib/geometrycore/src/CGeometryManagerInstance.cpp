#include "geometrycore/CGeometryManagerInstance.h"

#include "geometrycore/CBoxOperation.h"
#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometryManager.h"
#include "geometrycore/CPart.h"
#include "halvex/NativeKernel.h"

#include "basekit/diag/Assert.h"
#include "basekit/sys/Environment.h"

#include <cfloat>

CGeometryManagerInstance::CGeometryManagerInstance(CGeometryManager& manager, INativeKernel* kernel,
                                                   bool isMain)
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
    // The evaluated planes and points go with the bodies: a regeneration computes them again.
    m_Planes.clear();
    m_Points.clear();
    m_ModelBoxValid = false;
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
    m_ModelBoxValid = false;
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
            box = CBox3D(CPos3D(std::min(box.GetMin().x, partBox.GetMin().x),
                                std::min(box.GetMin().y, partBox.GetMin().y),
                                std::min(box.GetMin().z, partBox.GetMin().z)),
                         CPos3D(std::max(box.GetMax().x, partBox.GetMax().x),
                                std::max(box.GetMax().y, partBox.GetMax().y),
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

void CGeometryManagerInstance::ComputeModelBox(CBox3D& box, bool includeNonModel, bool exact) const
{
    bool first = true;
    for (const auto& [partID, operationID] : m_PartBodies)
    {
        const CPart* part = m_Manager.GetOperationsManager()->FindPart(partID);
        if (!includeNonModel && (!part || !part->IsModel()))
        {
            continue;
        }
        CPos3D low, high;
        if (!FindBody(operationID) || !m_Interrogation->GetBodyBoundingBox(partID, low, high, exact))
        {
            continue;
        }
        if (first)
        {
            box.SetBox(low, high);
            first = false;
        }
        else
        {
            box.Expand(low);
            box.Expand(high);
        }
    }
}

CBox3D CGeometryManagerInstance::GetModelBoundingBoxExcludeRegionAndNonModel(bool exact)
{
    if (!m_ModelBoxValid)
    {
        m_ModelBoxValid = true;
        m_ModelBox = CBox3D();
        ComputeModelBox(m_ModelBox, false, exact);
    }
    return m_ModelBox;
}

void CGeometryManagerInstance::GetModelBoundingBox(CBox3D& box, bool includeNonModel) const
{
    ComputeModelBox(box, includeNonModel, false);
}

double CGeometryManagerInstance::GetMinimumFeatureLength() const
{
    constexpr double kDefaultRatio = 1e-8;
    double ratio = kDefaultRatio;
    if (std::optional<AString> text = sys::GetEnv("MM_MinMaxRatio"))
    {
        double value = 0.0;
        if (text->IsNumber(value))
        {
            ratio = value;
        }
    }
    double minExtent = DBL_MAX;
    CBox3D smallest;
    for (const auto& [partID, part] : m_Manager.GetOperationsManager()->GetParts())
    {
        const IBody* body = part->IsModel() ? GetBodyOfPart(partID) : nullptr;
        CPos3D low, high;
        if (!body || body->GetBodyType() != halvex::kSolidBody ||
            !m_Interrogation->GetBodyBoundingBox(partID, low, high, false))
        {
            continue;
        }
        CBox3D box(low, high);
        CVec3D size = box.GetSize();
        double extent = std::min({std::abs(size.x), std::abs(size.y), std::abs(size.z)});
        if (extent < minExtent)
        {
            minExtent = extent;
            smallest = box;
        }
    }
    if (minExtent < 0 || minExtent == DBL_MAX)
    {
        return kDefaultRatio;
    }
    if (minExtent < 1e-6)
    {
        return smallest.GetMaxExtent() * ratio;
    }
    return minExtent * ratio;
}

bool CGeometryManagerInstance::GetGlobalBoxPartIDs(std::vector<id::ID>& partIDs) const
{
    const CGeomOperationsManager* operations = m_Manager.GetOperationsManager();
    bool any = false;
    for (const auto& [partID, part] : operations->GetParts())
    {
        const auto& history = part->GetOperations();
        if (!history.empty() && history.front()->GetOperationType() == IGeometryOperation::kBox &&
            history.front()->GetCoordinateSystemID() == operations->GetGlobalCSID())
        {
            partIDs.push_back(partID);
            any = true;
        }
    }
    return any;
}

bool CGeometryManagerInstance::IsSingleBoxPart(id::ID partID) const
{
    const CPart* part = m_Manager.GetOperationsManager()->FindPart(partID);
    return part && part->GetOperations().size() == 1 &&
           part->GetOperations().front()->GetOperationType() == IGeometryOperation::kBox;
}

bool CGeometryManagerInstance::GetBoxPartExtent(id::ID partID, CBox3D& box) const
{
    if (!IsSingleBoxPart(partID))
    {
        return false;
    }
    const CPart* part = m_Manager.GetOperationsManager()->FindPart(partID);
    const auto* record = dynamic_cast<const CBoxParameters*>(part->GetOperations().front()->GetParameters());
    if (!record)
    {
        return false;
    }
    VariableValuesContext variables(m_Values);
    const CGeometryManager& manager = m_Manager;
    CPos3D corner(manager.GetValueInModelUnits(record->m_XPosition),
                  manager.GetValueInModelUnits(record->m_YPosition),
                  manager.GetValueInModelUnits(record->m_ZPosition));
    CVec3D size(manager.GetValueInModelUnits(record->m_XSize), manager.GetValueInModelUnits(record->m_YSize),
                manager.GetValueInModelUnits(record->m_ZSize));
    box = CBox3D(corner, corner + size);
    return true;
}

IEditableBody* CGeometryManagerInstance::DetachBody(id::ID operationID)
{
    auto it = m_Bodies.find(operationID);
    if (!BK_ASSERT_MSG(it != m_Bodies.end() && it->second != nullptr, "0"))
    {
        return nullptr;
    }
    IEditableBody* body = it->second;
    m_Bodies.erase(it);
    for (auto part = m_PartBodies.begin(); part != m_PartBodies.end();)
    {
        part = part->second == operationID ? m_PartBodies.erase(part) : std::next(part);
    }
    m_ModelBoxValid = false;
    m_Interrogation->BodyHasBeenDeleted(body->GetID());
    return body;
}

bool CGeometryManagerInstance::FindPlane(id::ID planeID, CPlane3D& plane) const
{
    auto it = m_Planes.find(planeID);
    if (it == m_Planes.end())
    {
        return false;
    }
    plane = it->second;
    return true;
}

bool CGeometryManagerInstance::FindPoint(id::ID pointID, CPos3D& point) const
{
    auto it = m_Points.find(pointID);
    if (it == m_Points.end())
    {
        return false;
    }
    point = it->second;
    return true;
}

void CGeometryManagerInstance::RemoveObject(id::ID operationID, bool keepEntry)
{
    m_Planes.erase(operationID);
    m_Points.erase(operationID);
    auto it = m_Bodies.find(operationID);
    if (it == m_Bodies.end())
    {
        return;
    }
    IEditableBody* body = it->second;
    id::ID bodyID = body ? body->GetID() : id::invalidID;
    halvex::DisposeBody(body);
    if (keepEntry)
    {
        it->second = nullptr;
    }
    else
    {
        m_Bodies.erase(it);
        for (auto part = m_PartBodies.begin(); part != m_PartBodies.end();)
        {
            part = part->second == operationID ? m_PartBodies.erase(part) : std::next(part);
        }
    }
    m_ModelBoxValid = false;
    m_Interrogation->BodyHasBeenDeleted(bodyID);
}

bool CGeometryManagerInstance::GetBodiesOfParts(const std::vector<id::ID>& partIDs,
                                                std::map<id::ID, const IBody*>& bodies) const
{
    for (id::ID partID : partIDs)
    {
        BK_ASSERT(partID != id::invalidID);
        if (const IBody* body = GetBodyOfPart(partID))
        {
            bodies[partID] = body;
        }
    }
    return true;
}

void CGeometryManagerInstance::CollectAllBodies(std::vector<const IBody*>& bodies) const
{
    GetPartBodies(bodies);
}

namespace
{

template <class Entity> std::shared_ptr<Entity> Counted(Entity* copy)
{
    if (!copy)
    {
        return nullptr;
    }
    return std::shared_ptr<Entity>(copy, [](Entity* entity) { entity->Release(); });
}

} // namespace

std::shared_ptr<IFace> CGeometryManagerInstance::FindFace(id::ID faceID) const
{
    IFace* face = m_Interrogation->FindFaceEntity(faceID);
    return Counted(face ? face->Clone() : nullptr);
}

std::shared_ptr<IEdge> CGeometryManagerInstance::FindEdge(id::ID edgeID) const
{
    IEdge* edge = m_Interrogation->FindEdgeEntity(edgeID);
    return Counted(edge ? edge->Clone() : nullptr);
}

std::shared_ptr<IVertex> CGeometryManagerInstance::FindVertex(id::ID vertexID) const
{
    IVertex* vertex = m_Interrogation->FindVertexEntity(vertexID);
    return Counted(vertex ? vertex->Clone() : nullptr);
}

void CGeometryManagerInstance::NotifyBodyEdited(id::ID bodyID)
{
    m_Interrogation->BodyHasBeenEdited(bodyID);
    m_EditedBodies.insert(bodyID);
    m_ModelBoxValid = false;
}
