#include "HalvexBody.h"

#include "KernelGuard.h"
#include "ShapeConversion.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>

namespace halvex
{

std::atomic<long> LiveCounts::bodies{0};
std::atomic<long> LiveCounts::handles{0};

bool FindAttribute(const TextAttributes& attributes, const AString& key, AString& value)
{
    for (const auto& [k, v] : attributes)
    {
        if (k == key)
        {
            value = v;
            return true;
        }
    }
    return false;
}

void SetAttribute(TextAttributes& attributes, const AString& key, const AString& value)
{
    for (auto& [k, v] : attributes)
    {
        if (k == key)
        {
            v = value;
            return;
        }
    }
    attributes.emplace_back(key, value);
}

// ---------------------------------------------------------------------------------------------
CBodyData::CBodyData()
{
    ++LiveCounts::bodies;
}

CBodyData::~CBodyData()
{
    if (!m_Deleted)
    {
        --LiveCounts::bodies;
    }
}

void CBodyData::SetShape(const TopoDS_Shape& newShape)
{
    shape = newShape;
    faces.Clear();
    edges.Clear();
    vertices.Clear();
    if (!shape.IsNull())
    {
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        TopExp::MapShapes(shape, TopAbs_EDGE, edges);
        TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    }
    faceRecords.assign(static_cast<size_t>(faces.Extent()), EntityRecord());
    edgeRecords.assign(static_cast<size_t>(edges.Extent()), EntityRecord());
    vertexRecords.assign(static_cast<size_t>(vertices.Extent()), EntityRecord());
}

void CBodyData::CopyBodyRecord(const CBodyData& other)
{
    id = other.id;
    name = other.name;
    std::copy(std::begin(other.color), std::end(other.color), std::begin(color));
    flags = other.flags;
    material = other.material;
    attributes = other.attributes;
}

namespace
{

void CarryMap(const TopTools_IndexedMapOfShape& from, const std::vector<EntityRecord>& fromRecords,
              const TopTools_IndexedMapOfShape& to, std::vector<EntityRecord>& toRecords,
              BRepBuilderAPI_MakeShape& history)
{
    for (int i = 1; i <= from.Extent(); ++i)
    {
        const EntityRecord& record = fromRecords[static_cast<size_t>(i - 1)];
        const TopoDS_Shape& old = from(i);
        if (history.IsDeleted(old))
        {
            continue;
        }
        auto carry = [&](const TopoDS_Shape& piece)
        {
            int index = to.FindIndex(piece);
            if (index > 0 && toRecords[static_cast<size_t>(index - 1)].id == id::invalidID)
            {
                toRecords[static_cast<size_t>(index - 1)] = record;
            }
        };
        const TopTools_ListOfShape& modified = history.Modified(old);
        if (modified.IsEmpty())
        {
            carry(old);
        }
        for (TopTools_ListIteratorOfListOfShape it(modified); it.More(); it.Next())
        {
            carry(it.Value());
        }
    }
}

void CopyByPosition(const std::vector<EntityRecord>& from, std::vector<EntityRecord>& to)
{
    for (size_t i = 0; i < std::min(from.size(), to.size()); ++i)
    {
        to[i] = from[i];
    }
}

} // namespace

void CBodyData::CarryRecords(const CBodyData& source, BRepBuilderAPI_MakeShape& history)
{
    CarryMap(source.faces, source.faceRecords, faces, faceRecords, history);
    CarryMap(source.edges, source.edgeRecords, edges, edgeRecords, history);
    CarryMap(source.vertices, source.vertexRecords, vertices, vertexRecords, history);
}

void CBodyData::CopyRecordsByPosition(const CBodyData& source)
{
    CopyByPosition(source.faceRecords, faceRecords);
    CopyByPosition(source.edgeRecords, edgeRecords);
    CopyByPosition(source.vertexRecords, vertexRecords);
}

void CBodyData::Delete()
{
    if (m_Deleted)
    {
        return;
    }
    SetShape(TopoDS_Shape());
    attributes.clear();
    m_Deleted = true;
    --LiveCounts::bodies;
}

BodyRecord CBodyData::ToRecord() const
{
    BodyRecord record;
    record.id = id;
    record.name = name;
    std::copy(std::begin(color), std::end(color), std::begin(record.color));
    record.flags = flags;
    record.material = material;
    record.attributes = attributes;
    record.faces = faceRecords;
    record.edges = edgeRecords;
    record.vertices = vertexRecords;
    return record;
}

bool CBodyData::FromRecord(const BodyRecord& record)
{
    if (record.faces.size() != faceRecords.size() || record.edges.size() != edgeRecords.size() ||
        record.vertices.size() != vertexRecords.size())
    {
        return false;
    }
    id = record.id;
    name = record.name;
    std::copy(std::begin(record.color), std::end(record.color), std::begin(color));
    flags = record.flags;
    material = record.material;
    attributes = record.attributes;
    faceRecords = record.faces;
    edgeRecords = record.edges;
    vertexRecords = record.vertices;
    return true;
}

// ---------------------------------------------------------------------------------------------
namespace
{

enum class EntityKind
{
    kFace,
    kEdge,
    kVertex
};

// The shared part of the face, edge and vertex handles.
class CEntityHandle
{
public:
    CEntityHandle(BodyDataPtr data, int index, EntityKind kind)
        : m_Data(std::move(data)), m_Index(index), m_Kind(kind)
    {
        ++LiveCounts::handles;
    }
    ~CEntityHandle() { --LiveCounts::handles; }
    CEntityHandle(const CEntityHandle&) = delete;
    CEntityHandle& operator=(const CEntityHandle&) = delete;

    const BodyDataPtr& Data() const { return m_Data; }
    int Index() const { return m_Index; }

    const TopTools_IndexedMapOfShape& Map() const
    {
        switch (m_Kind)
        {
        case EntityKind::kFace:
            return m_Data->faces;
        case EntityKind::kEdge:
            return m_Data->edges;
        default:
            return m_Data->vertices;
        }
    }
    std::vector<EntityRecord>& Records() const
    {
        switch (m_Kind)
        {
        case EntityKind::kFace:
            return m_Data->faceRecords;
        case EntityKind::kEdge:
            return m_Data->edgeRecords;
        default:
            return m_Data->vertexRecords;
        }
    }
    bool Valid() const { return m_Index >= 1 && m_Index <= Map().Extent(); }
    // The entity's shape (a null shape once the body was deleted).
    const TopoDS_Shape& Shape() const
    {
        static const TopoDS_Shape null;
        return Valid() ? Map()(m_Index) : null;
    }
    EntityRecord* Record() const { return Valid() ? &Records()[static_cast<size_t>(m_Index - 1)] : nullptr; }

    id::ID ID() const { return Record() ? Record()->id : id::invalidID; }
    bool Name(AString& name) const
    {
        if (EntityRecord* r = Record(); r && r->named)
        {
            name = r->name;
            return true;
        }
        return false;
    }
    bool Attribute(const AString& key, AString& value) const
    {
        EntityRecord* r = Record();
        return r && FindAttribute(r->attributes, key, value);
    }
    void SetID(id::ID value) const
    {
        if (EntityRecord* r = Record())
        {
            r->id = value;
        }
    }
    void SetName(const AString& name) const
    {
        if (EntityRecord* r = Record())
        {
            r->named = true;
            r->name = name;
        }
    }
    void ClearName() const
    {
        if (EntityRecord* r = Record())
        {
            r->named = false;
            r->name.clear();
        }
    }
    void SetAttr(const AString& key, const AString& value) const
    {
        if (EntityRecord* r = Record())
        {
            SetAttribute(r->attributes, key, value);
        }
    }
    bool Same(const CEntityHandle* other) const
    {
        return other && other->m_Data == m_Data && other->m_Index == m_Index && Valid();
    }

private:
    BodyDataPtr m_Data;
    int m_Index;
    EntityKind m_Kind;
};

double DistanceToShape(const gp_Pnt& point, const TopoDS_Shape& shape, gp_Pnt* closest = nullptr)
{
    BRepExtrema_DistShapeShape dist(BRepBuilderAPI_MakeVertex(point).Vertex(), shape);
    if (!dist.IsDone() || dist.NbSolution() < 1)
    {
        return HUGE_VAL;
    }
    if (closest)
    {
        *closest = dist.PointOnShape2(1);
    }
    return dist.Value();
}

bool EdgePolyline(const TopoDS_Shape& shape, std::vector<CPos3D>& points, double deflection)
{
    if (shape.IsNull() || !(deflection > 0.0))
    {
        return false;
    }
    const TopoDS_Edge& edge = TopoDS::Edge(shape);
    if (BRep_Tool::Degenerated(edge))
    {
        return false;
    }
    BRepAdaptor_Curve curve(edge);
    GCPnts_QuasiUniformDeflection sampler(curve, deflection);
    if (!sampler.IsDone() || sampler.NbPoints() < 2)
    {
        return false;
    }
    for (int i = 1; i <= sampler.NbPoints(); ++i)
    {
        points.push_back(ToPos(sampler.Value(i)));
    }
    return true;
}

template <class HandleType>
void AppendLoops(const BodyDataPtr& data, const TopoDS_Shape& shape, std::vector<std::vector<IEdge*>>& loops)
{
    if (shape.IsNull())
    {
        return;
    }
    const TopoDS_Face& face = TopoDS::Face(shape);
    for (TopExp_Explorer wire(face, TopAbs_WIRE); wire.More(); wire.Next())
    {
        std::vector<IEdge*> loop;
        for (BRepTools_WireExplorer it(TopoDS::Wire(wire.Current()), face); it.More(); it.Next())
        {
            if (int index = data->edges.FindIndex(it.Current()); index > 0)
            {
                loop.push_back(new HandleType(data, index));
            }
        }
        loops.push_back(std::move(loop));
    }
}

template <class HandleType, class Interface>
void AppendAdjacent(const BodyDataPtr& data, const TopoDS_Shape& entity, TopAbs_ShapeEnum kind,
                    bool ancestors, std::vector<Interface*>& out)
{
    if (entity.IsNull())
    {
        return;
    }
    const TopTools_IndexedMapOfShape& targets =
        kind == TopAbs_FACE ? data->faces : (kind == TopAbs_EDGE ? data->edges : data->vertices);
    if (!ancestors)
    {
        TopTools_IndexedMapOfShape found;
        TopExp::MapShapes(entity, kind, found);
        for (int i = 1; i <= found.Extent(); ++i)
        {
            if (int index = targets.FindIndex(found(i)); index > 0)
            {
                out.push_back(new HandleType(data, index));
            }
        }
        return;
    }
    TopTools_IndexedDataMapOfShapeListOfShape map;
    TopExp::MapShapesAndUniqueAncestors(data->shape, entity.ShapeType(), kind, map);
    if (const TopTools_ListOfShape* list = map.Seek(entity))
    {
        for (TopTools_ListIteratorOfListOfShape it(*list); it.More(); it.Next())
        {
            if (int index = targets.FindIndex(it.Value()); index > 0)
            {
                out.push_back(new HandleType(data, index));
            }
        }
    }
}

class CHalvexFace;
class CHalvexEdge;
class CHalvexVertex;

#define HALVEX_ENTITY_COMMON(Kind)                                                                           \
    id::ID GetID() const override                                                                            \
    {                                                                                                        \
        return m_Entity.ID();                                                                                \
    }                                                                                                        \
    id::ID GetBodyID() const override                                                                        \
    {                                                                                                        \
        return m_Entity.Data()->id;                                                                          \
    }                                                                                                        \
    bool GetName(AString& name) const override                                                               \
    {                                                                                                        \
        return m_Entity.Name(name);                                                                          \
    }                                                                                                        \
    bool GetAttributeValue(const AString& key, AString& value) const override                                \
    {                                                                                                        \
        return m_Entity.Attribute(key, value);                                                               \
    }                                                                                                        \
    void Release() override                                                                                  \
    {                                                                                                        \
        delete this;                                                                                         \
    }                                                                                                        \
    void SetID(id::ID value) override                                                                        \
    {                                                                                                        \
        m_Entity.SetID(value);                                                                               \
    }                                                                                                        \
    void SetName(const AString& name) override                                                               \
    {                                                                                                        \
        m_Entity.SetName(name);                                                                              \
    }                                                                                                        \
    void ClearName() override                                                                                \
    {                                                                                                        \
        m_Entity.ClearName();                                                                                \
    }                                                                                                        \
    void SetAttributeValue(const AString& key, const AString& value) override                                \
    {                                                                                                        \
        m_Entity.SetAttr(key, value);                                                                        \
    }                                                                                                        \
    bool IsSameEntity(const I##Kind* other) const override                                                   \
    {                                                                                                        \
        auto* o = dynamic_cast<const CHalvex##Kind*>(other);                                                 \
        return o && m_Entity.Same(&o->m_Entity);                                                             \
    }

class CHalvexFace final : public IEditableFace
{
public:
    CHalvexFace(BodyDataPtr data, int index) : m_Entity(std::move(data), index, EntityKind::kFace) {}
    HALVEX_ENTITY_COMMON(Face)

    IFace* Clone() const override { return new CHalvexFace(m_Entity.Data(), m_Entity.Index()); }
    const TopoDS_Shape& Shape() const { return m_Entity.Shape(); }

    void GetEdges(std::vector<IEdge*>& edges) const override
    {
        Guard([&] { AppendAdjacent<CHalvexEdge>(m_Entity.Data(), Shape(), TopAbs_EDGE, false, edges); });
    }
    void GetVertices(std::vector<IVertex*>& vertices) const override
    {
        Guard([&]
              { AppendAdjacent<CHalvexVertex>(m_Entity.Data(), Shape(), TopAbs_VERTEX, false, vertices); });
    }
    int GetLoopCount() const override
    {
        return Guard(
            [&]
            {
                TopTools_IndexedMapOfShape wires;
                if (!Shape().IsNull())
                {
                    TopExp::MapShapes(Shape(), TopAbs_WIRE, wires);
                }
                return wires.Extent();
            },
            0);
    }
    void GetLoopEdges(std::vector<std::vector<IEdge*>>& loops) const override
    {
        Guard([&] { AppendLoops<CHalvexEdge>(m_Entity.Data(), Shape(), loops); });
    }
    void GetDisplayPolylines(std::vector<std::vector<CPos3D>>& polylines, double deflection) const override
    {
        Guard(
            [&]
            {
                TopTools_IndexedMapOfShape edges;
                if (!Shape().IsNull())
                {
                    TopExp::MapShapes(Shape(), TopAbs_EDGE, edges);
                }
                for (int i = 1; i <= edges.Extent(); ++i)
                {
                    std::vector<CPos3D> points;
                    if (EdgePolyline(edges(i), points, deflection))
                    {
                        polylines.push_back(std::move(points));
                    }
                }
            });
    }
    bool GetAreaProperties(double& area, CPos3D& centroid) const override
    {
        return Guard(
            [&]
            {
                if (Shape().IsNull())
                {
                    return false;
                }
                GProp_GProps props;
                BRepGProp::SurfaceProperties(Shape(), props);
                area = props.Mass();
                centroid = ToPos(props.CentreOfMass());
                return true;
            },
            false);
    }
    double GetPerimeter() const override
    {
        return Guard(
            [&]
            {
                double length = 0.0;
                TopTools_IndexedMapOfShape edges;
                if (!Shape().IsNull())
                {
                    TopExp::MapShapes(Shape(), TopAbs_EDGE, edges);
                }
                for (int i = 1; i <= edges.Extent(); ++i)
                {
                    GProp_GProps props;
                    BRepGProp::LinearProperties(edges(i), props);
                    length += props.Mass();
                }
                return length;
            },
            0.0);
    }
    bool IsPlanar(CPos3D& point, CVec3D& normal) const override
    {
        return Guard(
            [&]
            {
                if (Shape().IsNull())
                {
                    return false;
                }
                const TopoDS_Face& face = TopoDS::Face(Shape());
                BRepAdaptor_Surface surface(face);
                if (surface.GetType() != GeomAbs_Plane)
                {
                    return false;
                }
                gp_Pln plane = surface.Plane();
                gp_Dir dir = plane.Axis().Direction();
                if (face.Orientation() == TopAbs_REVERSED)
                {
                    dir.Reverse();
                }
                point = ToPos(plane.Location());
                normal = CVec3D(dir.X(), dir.Y(), dir.Z());
                return true;
            },
            false);
    }
    bool GetCenter(CPos3D& center) const override
    {
        CVec3D normal;
        return EvaluateAt(0.5, 0.5, center, normal);
    }
    bool EvaluateAt(double u, double v, CPos3D& point, CVec3D& normal) const override
    {
        return Guard(
            [&]
            {
                if (Shape().IsNull())
                {
                    return false;
                }
                const TopoDS_Face& face = TopoDS::Face(Shape());
                double u0, u1, v0, v1;
                BRepTools::UVBounds(face, u0, u1, v0, v1);
                BRepGProp_Face props(face);
                gp_Pnt p;
                gp_Vec n;
                props.Normal(u0 + u * (u1 - u0), v0 + v * (v1 - v0), p, n);
                point = ToPos(p);
                double length = n.Magnitude();
                normal = length > 0.0 ? CVec3D(n.X() / length, n.Y() / length, n.Z() / length) : CVec3D();
                return true;
            },
            false);
    }
    bool GetParametersAtPoint(const CPos3D& point, double& u, double& v) const override
    {
        return Guard(
            [&]
            {
                if (Shape().IsNull())
                {
                    return false;
                }
                const TopoDS_Face& face = TopoDS::Face(Shape());
                double u0, u1, v0, v1;
                BRepTools::UVBounds(face, u0, u1, v0, v1);
                GeomAPI_ProjectPointOnSurf project(ToPnt(point), BRep_Tool::Surface(face));
                if (project.NbPoints() < 1 || u1 <= u0 || v1 <= v0)
                {
                    return false;
                }
                double pu, pv;
                project.LowerDistanceParameters(pu, pv);
                u = (pu - u0) / (u1 - u0);
                v = (pv - v0) / (v1 - v0);
                return true;
            },
            false);
    }
    int ClassifyPoint(const CPos3D& point, double tolerance) const override
    {
        return Guard(
            [&]
            {
                if (Shape().IsNull() || DistanceToShape(ToPnt(point), Shape()) > tolerance)
                {
                    return kPointOff;
                }
                TopTools_IndexedMapOfShape edges;
                TopExp::MapShapes(Shape(), TopAbs_EDGE, edges);
                for (int i = 1; i <= edges.Extent(); ++i)
                {
                    if (DistanceToShape(ToPnt(point), edges(i)) <= tolerance)
                    {
                        return kPointOnBoundary;
                    }
                }
                return kPointIn;
            },
            kPointOff);
    }
    bool IsAtFaceCenter(const CPos3D& point, double tolerance) const override
    {
        CPos3D center;
        return GetCenter(center) && center.Distance(point) <= tolerance;
    }

    CEntityHandle m_Entity;
};

class CHalvexEdge final : public IEditableEdge
{
public:
    CHalvexEdge(BodyDataPtr data, int index) : m_Entity(std::move(data), index, EntityKind::kEdge) {}
    HALVEX_ENTITY_COMMON(Edge)

    IEdge* Clone() const override { return new CHalvexEdge(m_Entity.Data(), m_Entity.Index()); }
    const TopoDS_Shape& Shape() const { return m_Entity.Shape(); }

    void GetFaces(std::vector<IFace*>& faces) const override
    {
        Guard([&] { AppendAdjacent<CHalvexFace>(m_Entity.Data(), Shape(), TopAbs_FACE, true, faces); });
    }
    void GetVertices(std::vector<IVertex*>& vertices) const override
    {
        Guard([&]
              { AppendAdjacent<CHalvexVertex>(m_Entity.Data(), Shape(), TopAbs_VERTEX, false, vertices); });
    }
    bool GetClosestPoint(const CPos3D& point, CPos3D& closest) const override
    {
        return Guard(
            [&]
            {
                gp_Pnt p;
                if (Shape().IsNull() || DistanceToShape(ToPnt(point), Shape(), &p) == HUGE_VAL)
                {
                    return false;
                }
                closest = ToPos(p);
                return true;
            },
            false);
    }
    bool EvaluateAt(double fraction, CPos3D& point) const override
    {
        return Guard(
            [&]
            {
                if (Shape().IsNull())
                {
                    return false;
                }
                BRepAdaptor_Curve curve(TopoDS::Edge(Shape()));
                double t0 = curve.FirstParameter();
                double t1 = curve.LastParameter();
                point = ToPos(curve.Value(t0 + fraction * (t1 - t0)));
                return true;
            },
            false);
    }
    bool GetParameterAtPoint(const CPos3D& point, double& fraction) const override
    {
        return Guard(
            [&]
            {
                if (Shape().IsNull())
                {
                    return false;
                }
                const TopoDS_Edge& edge = TopoDS::Edge(Shape());
                BRepExtrema_DistShapeShape dist(BRepBuilderAPI_MakeVertex(ToPnt(point)).Vertex(), edge);
                if (!dist.IsDone() || dist.NbSolution() < 1)
                {
                    return false;
                }
                BRepAdaptor_Curve curve(edge);
                double t0 = curve.FirstParameter();
                double t1 = curve.LastParameter();
                double t = t0;
                if (dist.SupportTypeShape2(1) == BRepExtrema_IsOnEdge)
                {
                    dist.ParOnEdgeS2(1, t);
                }
                else if (BRep_Tool::Pnt(TopExp::LastVertex(edge)).Distance(dist.PointOnShape2(1)) <
                         BRep_Tool::Pnt(TopExp::FirstVertex(edge)).Distance(dist.PointOnShape2(1)))
                {
                    t = t1;
                }
                fraction = t1 > t0 ? (t - t0) / (t1 - t0) : 0.0;
                return true;
            },
            false);
    }
    int GetKind() const override
    {
        return Guard(
            [&]
            {
                if (Shape().IsNull())
                {
                    return kOtherEdge;
                }
                switch (BRepAdaptor_Curve(TopoDS::Edge(Shape())).GetType())
                {
                case GeomAbs_Line:
                    return kLineEdge;
                case GeomAbs_Circle:
                    return kCircleEdge;
                case GeomAbs_Ellipse:
                    return kEllipseEdge;
                default:
                    return kOtherEdge;
                }
            },
            kOtherEdge);
    }
    double GetLength() const override
    {
        return Guard(
            [&]
            {
                if (Shape().IsNull())
                {
                    return 0.0;
                }
                BRepAdaptor_Curve curve(TopoDS::Edge(Shape()));
                return GCPnts_AbscissaPoint::Length(curve);
            },
            0.0);
    }
    bool GetDisplayPolyline(std::vector<CPos3D>& points, double deflection) const override
    {
        return Guard([&] { return EdgePolyline(Shape(), points, deflection); }, false);
    }
    int ClassifyPoint(const CPos3D& point, double tolerance) const override
    {
        return Guard(
            [&]
            {
                if (Shape().IsNull() || DistanceToShape(ToPnt(point), Shape()) > tolerance)
                {
                    return kPointOff;
                }
                TopTools_IndexedMapOfShape vertices;
                TopExp::MapShapes(Shape(), TopAbs_VERTEX, vertices);
                for (int i = 1; i <= vertices.Extent(); ++i)
                {
                    if (BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))).Distance(ToPnt(point)) <= tolerance)
                    {
                        return kPointOnBoundary;
                    }
                }
                return kPointIn;
            },
            kPointOff);
    }
    bool IsAtEdgeCenter(const CPos3D& point, double tolerance) const override
    {
        CPos3D center;
        return EvaluateAt(0.5, center) && center.Distance(point) <= tolerance;
    }
    bool GetArcCenter(CPos3D& center) const override
    {
        return Guard(
            [&]
            {
                if (Shape().IsNull())
                {
                    return false;
                }
                BRepAdaptor_Curve curve(TopoDS::Edge(Shape()));
                if (curve.GetType() == GeomAbs_Circle)
                {
                    center = ToPos(curve.Circle().Location());
                    return true;
                }
                if (curve.GetType() == GeomAbs_Ellipse)
                {
                    center = ToPos(curve.Ellipse().Location());
                    return true;
                }
                return false;
            },
            false);
    }

    CEntityHandle m_Entity;
};

class CHalvexVertex final : public IEditableVertex
{
public:
    CHalvexVertex(BodyDataPtr data, int index) : m_Entity(std::move(data), index, EntityKind::kVertex) {}
    HALVEX_ENTITY_COMMON(Vertex)

    IVertex* Clone() const override { return new CHalvexVertex(m_Entity.Data(), m_Entity.Index()); }
    const TopoDS_Shape& Shape() const { return m_Entity.Shape(); }

    void GetEdges(std::vector<IEdge*>& edges) const override
    {
        Guard([&] { AppendAdjacent<CHalvexEdge>(m_Entity.Data(), Shape(), TopAbs_EDGE, true, edges); });
    }
    CPos3D GetPosition() const override
    {
        return Guard([&]
                     { return Shape().IsNull() ? CPos3D() : ToPos(BRep_Tool::Pnt(TopoDS::Vertex(Shape()))); },
                     CPos3D());
    }
    double GetTolerance() const override
    {
        return Guard([&] { return Shape().IsNull() ? 0.0 : BRep_Tool::Tolerance(TopoDS::Vertex(Shape())); },
                     0.0);
    }
    bool IsAtPoint(const CPos3D& point, double tolerance) const override
    {
        return !Shape().IsNull() && GetPosition().Distance(point) <= tolerance;
    }

    CEntityHandle m_Entity;
};

#undef HALVEX_ENTITY_COMMON

// ---------------------------------------------------------------------------------------------
class CHalvexBody final : public IEditableBody
{
public:
    explicit CHalvexBody(BodyDataPtr data) : m_Data(std::move(data)) { ++LiveCounts::handles; }
    ~CHalvexBody() override { --LiveCounts::handles; }
    CHalvexBody(const CHalvexBody&) = delete;
    CHalvexBody& operator=(const CHalvexBody&) = delete;

    CBodyData* Data() const { return m_Data.get(); }

    id::ID GetID() const override { return m_Data->id; }
    AString GetName() const override { return m_Data->name; }
    int GetBodyType() const override
    {
        return Guard(
            [&]
            {
                const TopoDS_Shape& shape = m_Data->shape;
                if (shape.IsNull())
                {
                    return kUnknownBody;
                }
                if (TopExp_Explorer(shape, TopAbs_SOLID).More())
                {
                    return kSolidBody;
                }
                if (m_Data->faces.Extent() > 0)
                {
                    return kSheetBody;
                }
                return m_Data->edges.Extent() > 0 ? kWireBody : kUnknownBody;
            },
            kUnknownBody);
    }
    int GetLumpCount() const override
    {
        TopologyCounts counts = GetTopologyCounts();
        return counts.lumps;
    }
    TopologyCounts GetTopologyCounts() const override
    {
        return Guard(
            [&]
            {
                TopologyCounts counts;
                const TopoDS_Shape& shape = m_Data->shape;
                if (shape.IsNull())
                {
                    return counts;
                }
                TopTools_IndexedMapOfShape map;
                TopExp::MapShapes(shape, TopAbs_SOLID, map);
                counts.lumps = map.Extent();
                if (counts.lumps == 0 && m_Data->faces.Extent() + m_Data->edges.Extent() > 0)
                {
                    counts.lumps = 1;
                }
                map.Clear();
                TopExp::MapShapes(shape, TopAbs_SHELL, map);
                counts.shells = map.Extent();
                map.Clear();
                TopExp::MapShapes(shape, TopAbs_WIRE, map);
                counts.loops = map.Extent();
                counts.wires = m_Data->faces.Extent() == 0 ? map.Extent() : 0;
                counts.faces = m_Data->faces.Extent();
                counts.edges = m_Data->edges.Extent();
                counts.vertices = m_Data->vertices.Extent();
                for (int i = 1; i <= m_Data->faces.Extent(); ++i)
                {
                    for (TopExp_Explorer it(m_Data->faces(i), TopAbs_EDGE); it.More(); it.Next())
                    {
                        ++counts.coedges;
                    }
                }
                return counts;
            },
            TopologyCounts());
    }
    void GetColor(std::uint16_t& red, std::uint16_t& green, std::uint16_t& blue) const override
    {
        red = m_Data->color[0];
        green = m_Data->color[1];
        blue = m_Data->color[2];
    }
    std::uint32_t GetFlags() const override { return m_Data->flags; }
    AString GetMaterialName() const override { return m_Data->material; }
    bool GetAttributeValue(const AString& key, AString& value) const override
    {
        return FindAttribute(m_Data->attributes, key, value);
    }
    void GetFaces(std::vector<IFace*>& faces) const override
    {
        for (int i = 1; i <= m_Data->faces.Extent(); ++i)
        {
            faces.push_back(new CHalvexFace(m_Data, i));
        }
    }
    void GetEdges(std::vector<IEdge*>& edges) const override
    {
        for (int i = 1; i <= m_Data->edges.Extent(); ++i)
        {
            edges.push_back(new CHalvexEdge(m_Data, i));
        }
    }
    void GetVertices(std::vector<IVertex*>& vertices) const override
    {
        for (int i = 1; i <= m_Data->vertices.Extent(); ++i)
        {
            vertices.push_back(new CHalvexVertex(m_Data, i));
        }
    }
    bool GetBoundingBox(CBox3D& box) const override
    {
        CPos3D low, high;
        if (!ShapeBoundingBox(m_Data->shape, low, high, true))
        {
            return false;
        }
        box = CBox3D(low, high);
        return true;
    }
    bool CheckEntities() const override
    {
        return Guard(
            [&] {
                return !m_Data->shape.IsNull() &&
                       BRepCheck_Analyzer(m_Data->shape).IsValid() == Standard_True;
            },
            false);
    }
    IEditableBody* GetEditableBody() override { return this; }
    IBody* Clone() const override { return new CHalvexBody(m_Data); }
    bool IsSameEntity(const IBody* other) const override
    {
        auto* o = dynamic_cast<const CHalvexBody*>(other);
        return o && o->m_Data == m_Data;
    }
    void Release() override { delete this; }

    void SetID(id::ID value) override { m_Data->id = value; }
    void SetName(const AString& name) override { m_Data->name = name; }
    void SetColor(std::uint16_t red, std::uint16_t green, std::uint16_t blue) override
    {
        m_Data->color[0] = red;
        m_Data->color[1] = green;
        m_Data->color[2] = blue;
    }
    void SetFlags(std::uint32_t flags) override { m_Data->flags = flags; }
    void SetMaterialName(const AString& material) override { m_Data->material = material; }
    void SetAttributeValue(const AString& key, const AString& value) override
    {
        SetAttribute(m_Data->attributes, key, value);
    }
    void GetEditableFaces(std::vector<IEditableFace*>& faces) const override
    {
        for (int i = 1; i <= m_Data->faces.Extent(); ++i)
        {
            faces.push_back(new CHalvexFace(m_Data, i));
        }
    }
    void GetEditableEdges(std::vector<IEditableEdge*>& edges) const override
    {
        for (int i = 1; i <= m_Data->edges.Extent(); ++i)
        {
            edges.push_back(new CHalvexEdge(m_Data, i));
        }
    }
    void GetEditableVertices(std::vector<IEditableVertex*>& vertices) const override
    {
        for (int i = 1; i <= m_Data->vertices.Extent(); ++i)
        {
            vertices.push_back(new CHalvexVertex(m_Data, i));
        }
    }
    void OnDetached() override {}
    void DeleteGeometry() override { m_Data->Delete(); }

private:
    BodyDataPtr m_Data;
};

} // namespace

IEditableBody* MakeBodyHandle(BodyDataPtr data)
{
    return new CHalvexBody(std::move(data));
}

CBodyData* GetBodyData(const IBody* body)
{
    auto* handle = dynamic_cast<const CHalvexBody*>(body);
    return handle ? handle->Data() : nullptr;
}

const TopoDS_Shape* GetFaceShape(const IFace* face)
{
    auto* handle = dynamic_cast<const CHalvexFace*>(face);
    const CEntityHandle* entity = handle ? &handle->m_Entity : nullptr;
    return entity && entity->Valid() ? &entity->Map()(entity->Index()) : nullptr;
}

const TopoDS_Shape* GetEdgeShape(const IEdge* edge)
{
    auto* handle = dynamic_cast<const CHalvexEdge*>(edge);
    const CEntityHandle* entity = handle ? &handle->m_Entity : nullptr;
    return entity && entity->Valid() ? &entity->Map()(entity->Index()) : nullptr;
}

} // namespace halvex
