#include "designdata/geometry/CBoxModel.h"

#include "basekit/value/Value.h"

#include <algorithm>
#include <cmath>

namespace
{
double Dist(const CPos3D& a, const CPos3D& b)
{
    return (a - b).Length();
}

// The unit vector along the axis with the sign.
CVec3D Axis(int axis, double sign)
{
    CVec3D n;
    n[axis] = sign;
    return n;
}
} // namespace

CBoxModel::Part& CBoxModel::NewPart(id::ID body, const AString& name, const AString& material, int kind,
                                    const CPos3D& lo, const CPos3D& hi)
{
    Part& p = m_Parts[body];
    p.bodyID = body;
    p.name = name;
    p.material = material;
    p.kind = kind;
    p.box = CBox3D(lo, hi);
    if (std::find(m_Order.begin(), m_Order.end(), body) == m_Order.end())
    {
        m_Order.push_back(body);
    }
    return p;
}

CBoxModel::Face& CBoxModel::NewFace(id::ID face, id::ID body, const CPos3D& lo, const CPos3D& hi,
                                    bool withEdges)
{
    Face& f = m_Faces[face];
    f.body = body;
    f.box = CBox3D(lo, hi);
    f.edges.clear();
    const int n = FlatAxis(f.box);
    f.planar = n >= 0;
    f.normal = n >= 0 ? Axis(n, 1.0) : CVec3D(1.0, 0.0, 0.0);
    if (n < 0 || !withEdges)
    {
        return f;
    }
    const int u = (n + 1) % 3;
    const int v = (n + 2) % 3;
    auto corner = [&](bool hu, bool hv)
    {
        CPos3D c = f.box.GetLow();
        c[u] = hu ? f.box.GetHigh()[u] : f.box.GetLow()[u];
        c[v] = hv ? f.box.GetHigh()[v] : f.box.GetLow()[v];
        return c;
    };
    const CPos3D c00 = corner(false, false);
    const CPos3D c10 = corner(true, false);
    const CPos3D c01 = corner(false, true);
    const CPos3D c11 = corner(true, true);
    const std::pair<CPos3D, CPos3D> sides[4] = {{c00, c10}, {c10, c11}, {c01, c11}, {c00, c01}};
    for (int k = 0; k < 4; ++k)
    {
        AddEdge(face * 10 + k + 1, body, sides[k].first, sides[k].second, face);
    }
    return m_Faces[face];
}

void CBoxModel::AddSolid(id::ID body, const AString& name, const AString& material, const CPos3D& lo,
                         const CPos3D& hi)
{
    NewPart(body, name, material, kSolidBody, lo, hi);
    int n = 1;
    for (int axis = 0; axis < 3; ++axis)
    {
        for (int side = 0; side < 2; ++side)
        {
            CPos3D flo = lo;
            CPos3D fhi = hi;
            flo[axis] = fhi[axis] = side == 0 ? lo[axis] : hi[axis];
            Face& f = NewFace(body * 100 + n++, body, flo, fhi, true);
            f.normal = Axis(axis, side == 0 ? -1.0 : 1.0);
        }
    }
}

void CBoxModel::AddSheet(id::ID body, const AString& name, const CPos3D& lo, const CPos3D& hi,
                         const AString& material)
{
    NewPart(body, name, material, kSheetBody, lo, hi);
    NewFace(body * 100 + 1, body, lo, hi, true);
}

void CBoxModel::AddBody(id::ID body, const CPos3D& lo, const CPos3D& hi, bool model)
{
    NewPart(body, AString::Fmt("Body%d", body), "copper", kSolidBody, lo, hi).model = model;
}

void CBoxModel::AddFace(id::ID face, id::ID body, const CPos3D& lo, const CPos3D& hi)
{
    NewFace(face, body, lo, hi, true);
}

void CBoxModel::AddCurvedFace(id::ID face, id::ID body, const CPos3D& lo, const CPos3D& hi)
{
    NewFace(face, body, lo, hi, false).planar = false;
}

void CBoxModel::AddPolygonFace(id::ID face, id::ID body, const std::vector<CPos3D>& corners, id::ID firstEdge)
{
    CBox3D box;
    for (const CPos3D& c : corners)
    {
        box.Expand(c);
    }
    NewFace(face, body, box.GetLow(), box.GetHigh(), false);
    for (size_t i = 0; i < corners.size(); ++i)
    {
        AddEdge(firstEdge + static_cast<id::ID>(i), body, corners[i], corners[(i + 1) % corners.size()],
                face);
    }
}

void CBoxModel::AddEdge(id::ID edge, id::ID body)
{
    Edge& e = m_Edges[edge];
    e.body = body;
    e.hasGeometry = false;
}

void CBoxModel::AddEdge(id::ID edge, id::ID body, const CPos3D& a, const CPos3D& b, id::ID face)
{
    m_Edges[edge] = Edge{body, a, b, true};
    auto it = m_Faces.find(face);
    if (it != m_Faces.end())
    {
        it->second.edges.push_back(edge);
    }
}

void CBoxModel::AddVertex(id::ID vertex, id::ID body, const CPos3D& p)
{
    m_Vertices[vertex] = Vertex{body, p};
}

void CBoxModel::RemoveBody(id::ID body)
{
    m_Parts.erase(body);
    std::erase(m_Order, body);
    std::erase_if(m_Faces, [body](const auto& f) { return f.second.body == body; });
    std::erase_if(m_Edges, [body](const auto& e) { return e.second.body == body; });
    std::erase_if(m_Vertices, [body](const auto& v) { return v.second.body == body; });
}

void CBoxModel::Move(id::ID body, const CVec3D& d)
{
    auto shift = [&](CBox3D& box) { box = CBox3D(box.GetLow() + d, box.GetHigh() + d); };
    auto it = m_Parts.find(body);
    if (it != m_Parts.end())
    {
        shift(it->second.box);
    }
    for (auto& [fid, f] : m_Faces)
    {
        if (f.body == body)
        {
            shift(f.box);
        }
    }
    for (auto& [eid, e] : m_Edges)
    {
        if (e.body == body)
        {
            e.a += d;
            e.b += d;
        }
    }
    for (auto& [vid, v] : m_Vertices)
    {
        if (v.body == body)
        {
            v.p += d;
        }
    }
}

void CBoxModel::SetMaterial(id::ID body, const AString& material)
{
    m_Parts[body].material = material;
}

void CBoxModel::SetNonModel(id::ID body)
{
    m_Parts[body].model = false;
}

void CBoxModel::SetSheet(id::ID body)
{
    m_Parts[body].kind = kSheetBody;
}

void CBoxModel::SetPortFaceAttribute(id::ID body)
{
    m_Parts[body].portFaceAttribute = true;
}

int CBoxModel::ReadBoxes(const io::CBlock& geometry, std::vector<AString>& errors)
{
    const double toModel = 1.0 / Units::ConvertToSI(1.0, m_LengthUnit);
    auto readPoint = [&](const io::CBlock& box, const char* key, CPos3D& p)
    {
        const io::CBlock_func* func = box.FindFunc(key);
        std::vector<AString> texts;
        if (func && func->QueryUnamedValues(texts) != 3)
        {
            // Bare numbers are millimetres.
            std::vector<double> numbers;
            func->QueryUnamedValues(numbers);
            texts.clear();
            for (double d : numbers)
            {
                texts.push_back(AString::Fmt("%.17gmm", d));
            }
        }
        if (!func || texts.size() != 3)
        {
            return false;
        }
        for (int k = 0; k < 3; ++k)
        {
            const Value v(texts[static_cast<size_t>(k)], Units::kMm);
            if (!v.IsValid() || !std::isfinite(v.GetValue()))
            {
                return false;
            }
            p[k] = v.GetValue() * toModel;
        }
        return true;
    };
    int count = 0;
    id::ID body = 0;
    for (const io::CBlock_item& item : geometry)
    {
        const io::CBlock* box = item.AsBlock();
        if (!box || box->GetName() != "Box")
        {
            continue;
        }
        ++body;
        AString name = AString::Fmt("Box%d", body);
        AString material = "vacuum";
        (void)box->Query("Name", name);
        (void)box->Query("Material", material);
        CPos3D position;
        CPos3D size;
        if (!readPoint(*box, "Position", position) || !readPoint(*box, "Size", size))
        {
            errors.push_back(AString::Fmt("box '%s': Position or Size is not three lengths", name.c_str()));
            continue;
        }
        CPos3D lo = position;
        CPos3D hi = position;
        int zero = 0;
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = std::min(position[k], position[k] + size[k]);
            hi[k] = std::max(position[k], position[k] + size[k]);
            zero += std::abs(size[k]) <= kTolerance ? 1 : 0;
        }
        if (zero > 1)
        {
            errors.push_back(AString::Fmt("box '%s' has no area", name.c_str()));
            continue;
        }
        if (zero == 1)
        {
            AddSheet(body, name, lo, hi, material);
        }
        else
        {
            AddSolid(body, name, material, lo, hi);
        }
        ++count;
    }
    return count;
}

void CBoxModel::GetParts(std::vector<const IPart*>& parts) const
{
    for (id::ID b : m_Order)
    {
        parts.push_back(&m_Parts.at(b));
    }
}

int CBoxModel::GetBodyKind(id::ID body) const
{
    auto it = m_Parts.find(body);
    return it == m_Parts.end() ? kNoBody : it->second.kind;
}

bool CBoxModel::GetFaceBoundingBox(id::ID face, CBox3D& box) const
{
    const Face* f = FindFace(face);
    if (!f)
    {
        return false;
    }
    box = f->box;
    return true;
}

const IPart* CBoxModel::FindPart(id::ID body) const
{
    auto it = m_Parts.find(body);
    return it == m_Parts.end() ? nullptr : &it->second;
}

id::ID CBoxModel::GetBodyOfFace(id::ID face) const
{
    const Face* f = FindFace(face);
    return f ? f->body : id::invalidID;
}

id::ID CBoxModel::GetBodyOfEdge(id::ID edge) const
{
    auto it = m_Edges.find(edge);
    return it == m_Edges.end() ? id::invalidID : it->second.body;
}

id::ID CBoxModel::GetBodyOfVertex(id::ID vertex) const
{
    auto it = m_Vertices.find(vertex);
    return it == m_Vertices.end() ? id::invalidID : it->second.body;
}

bool CBoxModel::GetFaceNormal(id::ID face, const CPos3D&, CVec3D& normal) const
{
    const Face* f = FindFace(face);
    if (!f)
    {
        return false;
    }
    normal = f->normal;
    return true;
}

bool CBoxModel::GetFaceReferencePoint(id::ID face, CPos3D& point) const
{
    const Face* f = FindFace(face);
    if (!f)
    {
        return false;
    }
    point = f->box.GetCenter();
    return true;
}

bool CBoxModel::GetVertexPosition(id::ID vertex, CPos3D& point) const
{
    auto it = m_Vertices.find(vertex);
    if (it == m_Vertices.end())
    {
        return false;
    }
    point = it->second.p;
    return true;
}

void CBoxModel::GetAllFacesOfBody(id::ID body, std::vector<id::ID>& faces) const
{
    for (const auto& [fid, f] : m_Faces)
    {
        if (f.body == body)
        {
            faces.push_back(fid);
        }
    }
}

bool CBoxModel::DoFaceOverlaping(id::ID f1, id::ID f2, double tol) const
{
    ++m_Calls;
    ++m_ExactQueries;
    const Face* a = FindFace(f1);
    const Face* b = FindFace(f2);
    if (!a || !b)
    {
        return false;
    }
    if (!a->planar || !b->planar)
    {
        return a->box == b->box || a->box.TestBox(b->box, -1e-9) != CBox3D::kBoxesApart;
    }
    const int n = FlatAxis(a->box);
    if (n < 0 || n != FlatAxis(b->box) || std::abs(a->box.GetLow()[n] - b->box.GetLow()[n]) > tol)
    {
        return false;
    }
    for (int k = 0; k < 3; ++k)
    {
        if (k == n)
        {
            continue;
        }
        const double lo = std::max(a->box.GetLow()[k], b->box.GetLow()[k]);
        const double hi = std::min(a->box.GetHigh()[k], b->box.GetHigh()[k]);
        if (hi - lo <= tol)
        {
            return false;
        }
    }
    return true;
}

bool CBoxModel::AreFacesTouching(id::ID f1, id::ID f2) const
{
    ++m_Calls;
    ++m_ExactQueries;
    const Face* a = FindFace(f1);
    const Face* b = FindFace(f2);
    return a && b && a->box.TestBox(b->box, kTolerance) != CBox3D::kBoxesApart &&
           !DoFaceOverlaping(f1, f2, kTolerance);
}

int CBoxModel::WhereInFace(id::ID face, const CPos3D& p, double tol) const
{
    const Face* f = FindFace(face);
    if (!f)
    {
        return kNotFound;
    }
    if (!f->box.Contains(p, tol))
    {
        return kOutside;
    }
    const int n = FlatAxis(f->box);
    if (n < 0)
    {
        return kInterior;
    }
    int onSides = 0;
    for (int k = 0; k < 3; ++k)
    {
        if (k != n &&
            (std::abs(p[k] - f->box.GetLow()[k]) <= tol || std::abs(p[k] - f->box.GetHigh()[k]) <= tol))
        {
            ++onSides;
        }
    }
    return onSides >= 2 ? kOnVertex : onSides == 1 ? kOnBoundary : kInterior;
}

int CBoxModel::WhereInEdge(id::ID edge, const CPos3D& p) const
{
    auto it = m_Edges.find(edge);
    if (it == m_Edges.end())
    {
        return kNotFound;
    }
    const Edge& e = it->second;
    if (!e.hasGeometry)
    {
        return kOutside;
    }
    if (Dist(p, e.a) <= kTolerance || Dist(p, e.b) <= kTolerance)
    {
        return kOnBoundary;
    }
    return SegmentBoxDistance(e.a, e.b, p, p) <= kTolerance ? kInterior : kOutside;
}

void CBoxModel::GetAllEdgesOfFace(id::ID face, std::vector<id::ID>& edges) const
{
    if (const Face* f = FindFace(face))
    {
        edges.insert(edges.end(), f->edges.begin(), f->edges.end());
    }
}

bool CBoxModel::Get3DCoordinateByTOnEdge(id::ID edge, double t, CPos3D& p) const
{
    auto it = m_Edges.find(edge);
    if (it == m_Edges.end() || !it->second.hasGeometry)
    {
        return false;
    }
    const Edge& e = it->second;
    for (int k = 0; k < 3; ++k)
    {
        p[k] = e.a[k] + t * (e.b[k] - e.a[k]);
    }
    return true;
}

bool CBoxModel::DoesFace1ContainsFace2(id::ID f1, id::ID f2) const
{
    const Face* a = FindFace(f1);
    const Face* b = FindFace(f2);
    return a && b && a->box.TestBox(b->box, kTolerance) == CBox3D::kBoxInside;
}

double CBoxModel::GetEdgeClearance(id::ID e1, id::ID e2) const
{
    auto a = m_Edges.find(e1);
    auto b = m_Edges.find(e2);
    if (a == m_Edges.end() || b == m_Edges.end() || !a->second.hasGeometry || !b->second.hasGeometry)
    {
        return 1e30;
    }
    return SegmentBoxDistance(a->second.a, a->second.b, b->second.a, b->second.b);
}

bool CBoxModel::FindEdgesOfFace1OnFace2(id::ID f1, id::ID f2, std::vector<id::ID>& edges1,
                                        std::vector<id::ID>& edges2, double) const
{
    ++m_ExactQueries;
    const size_t before = edges1.size() + edges2.size();
    EdgesOn(f1, f2, edges1);
    EdgesOn(f2, f1, edges2);
    return edges1.size() + edges2.size() > before;
}

bool CBoxModel::FaceProperties(id::ID face, double& area, double& second, bool& flag, CPos3D& point) const
{
    area = second = 0.0;
    flag = false;
    const Face* f = FindFace(face);
    if (!f)
    {
        return false;
    }
    const CVec3D s = f->box.GetSize();
    const int n = FlatAxis(f->box);
    area = n == 0 ? s.y * s.z : n == 1 ? s.x * s.z : n == 2 ? s.x * s.y : s.x * s.y + s.y * s.z + s.x * s.z;
    point = f->box.GetCenter();
    return true;
}

bool CBoxModel::IsSheetBody(id::ID body) const
{
    return GetBodyKind(body) == kSheetBody;
}

bool CBoxModel::IsPlanarFace(id::ID face) const
{
    const Face* f = FindFace(face);
    return f && f->planar;
}

bool CBoxModel::GetFaceCenterOfPlanarFace(id::ID face, CPos3D& center) const
{
    const Face* f = FindFace(face);
    if (!f || !f->planar)
    {
        return false;
    }
    center = f->box.GetCenter();
    return true;
}

bool CBoxModel::Get3DCoordinateByUVOnFace(id::ID face, double u, double v, CPos3D& point) const
{
    const Face* f = FindFace(face);
    const int n = f ? FlatAxis(f->box) : -1;
    if (n < 0)
    {
        return false;
    }
    const int a = (n + 1) % 3;
    const int b = (n + 2) % 3;
    point = f->box.GetLow();
    point[a] += u * f->box.GetSize()[a];
    point[b] += v * f->box.GetSize()[b];
    return true;
}

bool CBoxModel::AllFacesAreCoplanar(const std::vector<id::ID>& faces) const
{
    const Face* first = faces.empty() ? nullptr : FindFace(faces.front());
    const int n = first && first->planar ? FlatAxis(first->box) : -1;
    if (n < 0)
    {
        return false;
    }
    return std::all_of(faces.begin(), faces.end(),
                       [&](id::ID id)
                       {
                           const Face* f = FindFace(id);
                           return f && f->planar && FlatAxis(f->box) == n &&
                                  std::abs(f->box.GetLow()[n] - first->box.GetLow()[n]) <= kTolerance;
                       });
}

void CBoxModel::IsFaceOnBoundaryOfGivenSolids(const std::vector<id::ID>& solids,
                                              std::vector<std::pair<id::ID, bool>>& faces) const
{
    for (auto& [face, onSolid] : faces)
    {
        const Face* f = FindFace(face);
        const int n = f && f->planar ? FlatAxis(f->box) : -1;
        if (n < 0)
        {
            continue;
        }
        for (id::ID solid : solids)
        {
            auto it = m_Parts.find(solid);
            if (it == m_Parts.end())
            {
                continue;
            }
            const CBox3D& box = it->second.box;
            const double c = f->box.GetLow()[n];
            if (box.TestBox(f->box, kTolerance) == CBox3D::kBoxInside &&
                (std::abs(c - box.GetLow()[n]) <= kTolerance || std::abs(c - box.GetHigh()[n]) <= kTolerance))
            {
                onSolid = true;
                break;
            }
        }
    }
}

const CBoxModel::Face* CBoxModel::FindFace(id::ID face) const
{
    auto it = m_Faces.find(face);
    return it == m_Faces.end() ? nullptr : &it->second;
}

int CBoxModel::FlatAxis(const CBox3D& box)
{
    const CVec3D s = box.GetSize();
    for (int k = 0; k < 3; ++k)
    {
        if (s[k] < 1e-12)
        {
            return k;
        }
    }
    return -1;
}

double CBoxModel::SegmentBoxDistance(const CPos3D& a0, const CPos3D& a1, const CPos3D& b0, const CPos3D& b1)
{
    double sum = 0.0;
    for (int k = 0; k < 3; ++k)
    {
        const double alo = std::min(a0[k], a1[k]);
        const double ahi = std::max(a0[k], a1[k]);
        const double blo = std::min(b0[k], b1[k]);
        const double bhi = std::max(b0[k], b1[k]);
        const double gap = std::max({0.0, blo - ahi, alo - bhi});
        sum += gap * gap;
    }
    return std::sqrt(sum);
}

void CBoxModel::EdgesOn(id::ID f1, id::ID f2, std::vector<id::ID>& out) const
{
    const Face* a = FindFace(f1);
    if (!a || !FindFace(f2))
    {
        return;
    }
    for (id::ID e : a->edges)
    {
        const Edge& edge = m_Edges.at(e);
        if ((WhereInFace(f2, edge.a, kTolerance) & kOnFaceBits) &&
            (WhereInFace(f2, edge.b, kTolerance) & kOnFaceBits))
        {
            out.push_back(e);
        }
    }
}
