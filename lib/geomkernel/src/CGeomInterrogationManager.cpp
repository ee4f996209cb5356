#include "geomkernel/CGeomInterrogationManager.h"

#include "geomkernel/IInterrogatedModel.h"
#include "halvex/NativeKernel.h"

#include <algorithm>
#include <cmath>

struct CGeomInterrogationManager::Index
{
    std::map<id::ID, const IBody*> bodies;
    // Entity handles (owned by the lists) and their owners.
    CFaceList faceList;
    CEdgeList edgeList;
    CVertexList vertexList;
    std::map<id::ID, std::pair<IFace*, id::ID>> faces;
    std::map<id::ID, std::pair<IEdge*, id::ID>> edges;
    std::map<id::ID, std::pair<IVertex*, id::ID>> vertices;
};

CGeomInterrogationManager::CGeomInterrogationManager(const IInterrogatedModel& model) : m_Model(model) {}

CGeomInterrogationManager::~CGeomInterrogationManager() = default;

void CGeomInterrogationManager::Reset()
{
    m_Index.reset();
}

void CGeomInterrogationManager::BodyHasBeenCreated(id::ID)
{
    Reset();
    m_ValidationStatus.reset();
}

void CGeomInterrogationManager::BodyHasBeenDeleted(id::ID)
{
    Reset();
    m_ValidationStatus.reset();
}

void CGeomInterrogationManager::BodyHasBeenEdited(id::ID)
{
    Reset();
    m_ValidationStatus.reset();
}

bool CGeomInterrogationManager::GetValidationStatus(ValidationOptions& options, bool& result) const
{
    if (!m_ValidationStatus)
    {
        return false;
    }
    options = m_ValidationStatus->first;
    result = m_ValidationStatus->second;
    return true;
}

void CGeomInterrogationManager::SetValidationStatus(const ValidationOptions& options, bool result)
{
    m_ValidationStatus = std::make_pair(options, result);
}

const CGeomInterrogationManager::Index& CGeomInterrogationManager::GetIndex() const
{
    if (m_Index)
    {
        return *m_Index;
    }
    auto index = std::make_unique<Index>();
    std::vector<const IBody*> bodies;
    m_Model.GetPartBodies(bodies);
    for (const IBody* body : bodies)
    {
        if (!body)
        {
            continue;
        }
        id::ID bodyID = body->GetID();
        index->bodies.emplace(bodyID, body);
        size_t first = index->faceList.size();
        body->GetFaces(index->faceList.Items());
        for (size_t i = first; i < index->faceList.size(); ++i)
        {
            index->faces.emplace(index->faceList[i]->GetID(), std::make_pair(index->faceList[i], bodyID));
        }
        first = index->edgeList.size();
        body->GetEdges(index->edgeList.Items());
        for (size_t i = first; i < index->edgeList.size(); ++i)
        {
            index->edges.emplace(index->edgeList[i]->GetID(), std::make_pair(index->edgeList[i], bodyID));
        }
        first = index->vertexList.size();
        body->GetVertices(index->vertexList.Items());
        for (size_t i = first; i < index->vertexList.size(); ++i)
        {
            index->vertices.emplace(index->vertexList[i]->GetID(),
                                    std::make_pair(index->vertexList[i], bodyID));
        }
    }
    // Entities without an ID are not reachable by ID.
    index->faces.erase(id::invalidID);
    index->edges.erase(id::invalidID);
    index->vertices.erase(id::invalidID);
    m_Index = std::move(index);
    return *m_Index;
}

const IBody* CGeomInterrogationManager::FindBody(id::ID bodyID) const
{
    const Index& index = GetIndex();
    auto it = index.bodies.find(bodyID);
    return it == index.bodies.end() ? nullptr : it->second;
}

IFace* CGeomInterrogationManager::FindFace(id::ID faceID) const
{
    const Index& index = GetIndex();
    auto it = index.faces.find(faceID);
    return it == index.faces.end() ? nullptr : it->second.first;
}

IEdge* CGeomInterrogationManager::FindEdge(id::ID edgeID) const
{
    const Index& index = GetIndex();
    auto it = index.edges.find(edgeID);
    return it == index.edges.end() ? nullptr : it->second.first;
}

double CGeomInterrogationManager::Tolerance() const
{
    INativeKernel* kernel = m_Model.GetNativeKernel();
    return kernel ? kernel->GetAbsoluteTolerance() : 1e-6;
}

bool CGeomInterrogationManager::GetAllFacesOfBody(id::ID bodyID, std::vector<id::ID>& faces) const
{
    const IBody* body = FindBody(bodyID);
    if (!body)
    {
        return false;
    }
    CFaceList list;
    body->GetFaces(list.Items());
    for (IFace* face : list)
    {
        faces.push_back(face->GetID());
    }
    return true;
}

bool CGeomInterrogationManager::GetAllEdgesOfFace(id::ID faceID, std::vector<id::ID>& edges) const
{
    IFace* face = FindFace(faceID);
    if (!face)
    {
        return false;
    }
    CEdgeList list;
    face->GetEdges(list.Items());
    for (IEdge* edge : list)
    {
        edges.push_back(edge->GetID());
    }
    return true;
}

id::ID CGeomInterrogationManager::GetBodyOfFace(id::ID faceID) const
{
    const Index& index = GetIndex();
    auto it = index.faces.find(faceID);
    return it == index.faces.end() ? id::invalidID : it->second.second;
}

id::ID CGeomInterrogationManager::GetBodyOfEdge(id::ID edgeID) const
{
    const Index& index = GetIndex();
    auto it = index.edges.find(edgeID);
    return it == index.edges.end() ? id::invalidID : it->second.second;
}

id::ID CGeomInterrogationManager::GetBodyOfVertex(id::ID vertexID) const
{
    const Index& index = GetIndex();
    auto it = index.vertices.find(vertexID);
    return it == index.vertices.end() ? id::invalidID : it->second.second;
}

IVertex* CGeomInterrogationManager::FindVertexEntity(id::ID vertexID) const
{
    const Index& index = GetIndex();
    auto it = index.vertices.find(vertexID);
    return it == index.vertices.end() ? nullptr : it->second.first;
}

bool CGeomInterrogationManager::IsSheetBody(id::ID bodyID) const
{
    const IBody* body = FindBody(bodyID);
    return body && body->GetBodyType() == halvex::kSheetBody;
}

bool CGeomInterrogationManager::IsPlanarFace(id::ID faceID) const
{
    IFace* face = FindFace(faceID);
    CPos3D point;
    CVec3D normal;
    return face && face->IsPlanar(point, normal);
}

bool CGeomInterrogationManager::FaceProperties(id::ID faceID, double& area, double& perimeter, bool& planar,
                                               CVec3D& normal) const
{
    IFace* face = FindFace(faceID);
    CPos3D centroid;
    if (!face || !face->GetAreaProperties(area, centroid))
    {
        return false;
    }
    perimeter = face->GetPerimeter();
    CPos3D point;
    planar = face->IsPlanar(point, normal);
    if (!planar)
    {
        face->EvaluateAt(0.5, 0.5, point, normal);
    }
    return true;
}

bool CGeomInterrogationManager::GetFaceCenterOfPlanarFace(id::ID faceID, CPos3D& center) const
{
    IFace* face = FindFace(faceID);
    double area = 0.0;
    CPos3D point;
    CVec3D normal;
    return face && face->IsPlanar(point, normal) && face->GetAreaProperties(area, center);
}

int CGeomInterrogationManager::WhereInFace(id::ID faceID, const CPos3D& point, double tolerance) const
{
    IFace* face = FindFace(faceID);
    if (!face)
    {
        return kNotFound;
    }
    switch (face->ClassifyPoint(point, std::max(tolerance, Tolerance())))
    {
    case halvex::kPointIn:
        return kFaceInterior;
    case halvex::kPointOnBoundary:
        return kFaceBoundary;
    default:
        return kOutside;
    }
}

int CGeomInterrogationManager::WhereInEdge(id::ID edgeID, const CPos3D& point) const
{
    IEdge* edge = FindEdge(edgeID);
    if (!edge)
    {
        return kNotFound;
    }
    switch (edge->ClassifyPoint(point, Tolerance()))
    {
    case halvex::kPointIn:
        return kEdgeInterior;
    case halvex::kPointOnBoundary:
        return kEdgeEnd;
    default:
        return kOutside;
    }
}

bool CGeomInterrogationManager::Get3DCoordinateByTOnEdge(id::ID edgeID, double t, CPos3D& point) const
{
    IEdge* edge = FindEdge(edgeID);
    return edge && edge->EvaluateAt(t, point);
}

bool CGeomInterrogationManager::DoFaceOverlaping(id::ID face1, id::ID face2, double tolerance) const
{
    IFace* a = FindFace(face1);
    IFace* b = FindFace(face2);
    INativeKernel* kernel = m_Model.GetNativeKernel();
    if (!a || !b || !kernel)
    {
        return false;
    }
    double tol = std::max(tolerance, Tolerance());
    return kernel->GetCommonArea(a, b) > tol * tol;
}

bool CGeomInterrogationManager::AreFacesTouching(id::ID face1, id::ID face2) const
{
    IFace* a = FindFace(face1);
    IFace* b = FindFace(face2);
    INativeKernel* kernel = m_Model.GetNativeKernel();
    if (!a || !b || !kernel)
    {
        return false;
    }
    double distance = kernel->GetFaceDistance(a, b);
    return distance >= 0.0 && distance <= Tolerance() && !DoFaceOverlaping(face1, face2, Tolerance());
}

bool CGeomInterrogationManager::DoesFace1ContainsFace2(id::ID face1, id::ID face2) const
{
    IFace* a = FindFace(face1);
    IFace* b = FindFace(face2);
    INativeKernel* kernel = m_Model.GetNativeKernel();
    double area = 0.0;
    CPos3D centroid;
    if (!a || !b || !kernel || !b->GetAreaProperties(area, centroid) || area <= 0.0)
    {
        return false;
    }
    double common = kernel->GetCommonArea(a, b);
    return common >= 0.0 && std::abs(common - area) <= 1e-6 * area;
}

double CGeomInterrogationManager::GetEdgeClearance(id::ID edge1, id::ID edge2) const
{
    IEdge* a = FindEdge(edge1);
    IEdge* b = FindEdge(edge2);
    INativeKernel* kernel = m_Model.GetNativeKernel();
    if (!a || !b || !kernel)
    {
        return -1.0;
    }
    double distance = kernel->GetEdgeDistance(a, b);
    return distance >= 0.0 && distance <= Tolerance() ? 0.0 : distance;
}

bool CGeomInterrogationManager::FindEdgesOfFace1OnFace2(id::ID face1, id::ID face2,
                                                        std::vector<id::ID>& edges1,
                                                        std::vector<id::ID>& edges2, double tolerance) const
{
    IFace* a = FindFace(face1);
    IFace* b = FindFace(face2);
    if (!a || !b)
    {
        return false;
    }
    double tol = std::max(tolerance, Tolerance());
    // An edge lies on a face when its ends and its middle do.
    auto collect = [tol](IFace* from, IFace* on, std::vector<id::ID>& out)
    {
        bool found = false;
        CEdgeList list;
        from->GetEdges(list.Items());
        for (IEdge* edge : list)
        {
            bool onFace = true;
            for (double t : {0.0, 0.5, 1.0})
            {
                CPos3D point;
                onFace = onFace && edge->EvaluateAt(t, point) &&
                         on->ClassifyPoint(point, tol) != halvex::kPointOff;
            }
            if (onFace)
            {
                out.push_back(edge->GetID());
                found = true;
            }
        }
        return found;
    };
    bool first = collect(a, b, edges1);
    bool second = collect(b, a, edges2);
    return first || second;
}

bool CGeomInterrogationManager::GetBodyBoundingBox(id::ID bodyID, CPos3D& low, CPos3D& high, bool tight) const
{
    const IBody* body = FindBody(bodyID);
    INativeKernel* kernel = m_Model.GetNativeKernel();
    return body && kernel && kernel->GetBoundingBox(body, low, high, tight);
}

bool CGeomInterrogationManager::BodyProperties(id::ID bodyID, double& volume, double& area) const
{
    volume = 0.0;
    area = 0.0;
    const IBody* body = FindBody(bodyID);
    INativeKernel* kernel = m_Model.GetNativeKernel();
    if (!body || !kernel)
    {
        return false;
    }
    volume = std::max(0.0, kernel->GetCommonVolume(body, body));
    CFaceList faces;
    body->GetFaces(faces.Items());
    for (IFace* face : faces)
    {
        double faceArea = 0.0;
        CPos3D centroid;
        if (face->GetAreaProperties(faceArea, centroid))
        {
            area += faceArea;
        }
    }
    return true;
}

int CGeomInterrogationManager::DoBodiesIntersect(id::ID body1, id::ID body2) const
{
    const IBody* a = FindBody(body1);
    const IBody* b = FindBody(body2);
    INativeKernel* kernel = m_Model.GetNativeKernel();
    if (!a || !b || !kernel)
    {
        return 0;
    }
    double tol = Tolerance();
    return kernel->GetCommonVolume(a, b) > tol * tol * tol ? 1 : 0;
}

int CGeomInterrogationManager::DoSheetsOverlap(id::ID body1, id::ID body2) const
{
    const IBody* a = FindBody(body1);
    const IBody* b = FindBody(body2);
    if (!a || !b)
    {
        return 0;
    }
    if (a->GetBodyType() == halvex::kSolidBody && b->GetBodyType() == halvex::kSolidBody)
    {
        return DoBodiesIntersect(body1, body2);
    }
    CFaceList facesA, facesB;
    a->GetFaces(facesA.Items());
    b->GetFaces(facesB.Items());
    INativeKernel* kernel = m_Model.GetNativeKernel();
    double tol = Tolerance();
    for (IFace* fa : facesA)
    {
        for (IFace* fb : facesB)
        {
            if (kernel && kernel->GetCommonArea(fa, fb) > tol * tol)
            {
                return 1;
            }
        }
    }
    return 0;
}

bool CGeomInterrogationManager::CheckBody(id::ID bodyID, int, int& reportedLevel) const
{
    const IBody* body = FindBody(bodyID);
    if (!body)
    {
        return false;
    }
    bool valid = body->CheckEntities();
    if (!valid)
    {
        reportedLevel = std::min(reportedLevel, 10);
    }
    return valid;
}

void CGeomInterrogationManager::GetNativeKernelModelingTolerances(double& modelling, double& angular,
                                                                  double& fitting) const
{
    modelling = Tolerance();
    angular = 1e-10;
    fitting = 10.0 * modelling;
}
