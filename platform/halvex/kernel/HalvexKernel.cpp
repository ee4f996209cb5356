// The Halvex kernel: INativeKernel and its factory over the solid kernel.

#include "HalvexBody.h"
#include "KernelGuard.h"
#include "ShapeConversion.h"

#include "basekit/io/CBlock.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Precision.hxx>
#include <ShapeFix_Shape.hxx>
#include <Standard_Version.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <fstream>
#include <sstream>
#include <tuple>

namespace halvex
{

std::string& LastGuardError()
{
    thread_local std::string error;
    return error;
}

namespace
{

// Model lengths: tolerance 1e-6 model units, sizes 1e-6 to 1e6.
constexpr double kTolerance = 1e-6;
constexpr double kMinModelSize = 1e-6;
constexpr double kMaxModelSize = 1e6;
// Body files larger than this are refused before they are read.
constexpr std::streamoff kMaxBodyFileSize = std::streamoff(1) << 31;
constexpr const char* kBodyFileKey = "BodyFile";

BodyDataPtr NewBody(const TopoDS_Shape& shape)
{
    auto data = std::make_shared<CBodyData>();
    data->SetShape(shape);
    return data;
}

bool HasContent(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
    {
        return false;
    }
    TopoDS_Iterator it(shape);
    return it.More() || shape.ShapeType() == TopAbs_VERTEX;
}

class CHalvexKernel final : public INativeKernel
{
public:
    double GetAbsoluteTolerance() const override { return kTolerance; }
    double GetToleranceFactor() const override { return 1.0; }
    double GetMinModelSize() const override { return kMinModelSize; }
    double GetMaxModelSize() const override { return kMaxModelSize; }

    // The kernel records no change states: the modeller keeps the bodies it needs to undo.
    void BeginDeltaState() override {}
    bool EndDeltaState(bool) override { return false; }
    bool UndoDeltaState() override { return false; }
    bool RedoDeltaState() override { return false; }

    IEditableBody* CreateBox(double x, double y, double z, int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                double dx = std::abs(x), dy = std::abs(y), dz = std::abs(z);
                if (!(dx >= kTolerance && dy >= kTolerance && dz >= kTolerance) ||
                    !(dx <= kMaxModelSize && dy <= kMaxModelSize && dz <= kMaxModelSize))
                {
                    return Fail("box size out of range");
                }
                BRepPrimAPI_MakeBox box(gp_Pnt(-dx / 2, -dy / 2, -dz / 2), dx, dy, dz);
                return MakeBodyHandle(NewBody(box.Solid()));
            });
    }

    IEditableBody* CopyBody(const IBody* body, bool keep, int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                CBodyData* source = Source(body);
                if (!source)
                {
                    return nullptr;
                }
                BRepBuilderAPI_Copy copy(source->shape);
                BodyDataPtr data = NewBody(copy.Shape());
                data->CopyBodyRecord(*source);
                data->CarryRecords(*source, copy);
                if (!keep)
                {
                    ClearNames(*data);
                }
                return MakeBodyHandle(std::move(data));
            });
    }

    bool TransformBody(IEditableBody* body, const CTransf3D& transform, int) override
    {
        return RunBool(
            [&]
            {
                CBodyData* data = Source(body);
                if (!data)
                {
                    return false;
                }
                if (!IsFinite(transform))
                {
                    Fail("the transform is not finite");
                    return false;
                }
                gp_Trsf trsf;
                if (ToTrsf(transform, trsf))
                {
                    BRepBuilderAPI_Transform op(data->shape, trsf, Standard_False);
                    return Replace(*data, op);
                }
                BRepBuilderAPI_GTransform op(data->shape, ToGTrsf(transform), Standard_True);
                return Replace(*data, op);
            });
    }

    bool ScaleBody(IEditableBody* body, double sx, double sy, double sz, int version) override
    {
        if (!(std::abs(sx) > 0.0 && std::abs(sy) > 0.0 && std::abs(sz) > 0.0))
        {
            Fail("zero scale factor");
            return false;
        }
        return TransformBody(body, CTransf3D::Scale(sx, sy, sz), version);
    }

    IEditableBody* UniteBodies(const IBody* blank, const IBody* tool, int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                CBodyData* a = Source(blank);
                CBodyData* b = Source(tool);
                if (!a || !b)
                {
                    return nullptr;
                }
                BRepAlgoAPI_Fuse op(a->shape, b->shape);
                return Boolean(op, *a, *b);
            });
    }

    IEditableBody* SubtractBodies(const IBody* tool, const IBody* blank, int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                CBodyData* a = Source(blank);
                CBodyData* b = Source(tool);
                if (!a || !b)
                {
                    return nullptr;
                }
                BRepAlgoAPI_Cut op(a->shape, b->shape);
                return Boolean(op, *a, *b);
            });
    }

    IEditableBody* IntersectBodies(const IBody* blank, const IBody* tool, int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                CBodyData* a = Source(blank);
                CBodyData* b = Source(tool);
                if (!a || !b)
                {
                    return nullptr;
                }
                BRepAlgoAPI_Common op(a->shape, b->shape);
                return Boolean(op, *a, *b);
            });
    }

    IEditableBody* UniteBodyList(const std::vector<const IBody*>& bodies, int version) override
    {
        if (bodies.empty())
        {
            return Fail("no bodies");
        }
        IEditableBody* result = CopyBody(bodies.front(), true, version);
        for (size_t i = 1; i < bodies.size() && result; ++i)
        {
            IEditableBody* next = UniteBodies(result, bodies[i], version);
            DisposeBody(result);
            result = next;
        }
        return result;
    }

    IEditableBody* MakeCylinder(double radius, double height, int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                if (!InRange(radius) || !InRange(height))
                {
                    return Fail("cylinder size out of range");
                }
                return MakeBodyHandle(NewBody(BRepPrimAPI_MakeCylinder(radius, height).Shape()));
            });
    }

    IEditableBody* MakeCone(double bottomRadius, double topRadius, double height, int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                if (bottomRadius < 0 || topRadius < 0 || !InRange(std::max(bottomRadius, topRadius)) ||
                    !InRange(height) || std::abs(bottomRadius - topRadius) < kTolerance)
                {
                    return Fail("cone size out of range");
                }
                return MakeBodyHandle(NewBody(BRepPrimAPI_MakeCone(bottomRadius, topRadius, height).Shape()));
            });
    }

    IEditableBody* MakeSphere(double radius, int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                if (!InRange(radius))
                {
                    return Fail("sphere size out of range");
                }
                return MakeBodyHandle(NewBody(BRepPrimAPI_MakeSphere(radius).Shape()));
            });
    }

    IEditableBody* MakeTorus(double majorRadius, double minorRadius, int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                if (!InRange(majorRadius) || !InRange(minorRadius) || minorRadius >= majorRadius)
                {
                    return Fail("torus size out of range");
                }
                return MakeBodyHandle(NewBody(BRepPrimAPI_MakeTorus(majorRadius, minorRadius).Shape()));
            });
    }

    IEditableBody* MakeRectangle(double xSize, double ySize, int) override
    {
        double dx = std::abs(xSize) / 2, dy = std::abs(ySize) / 2;
        return MakePolygonSheet(
            {CPos3D(-dx, -dy, 0), CPos3D(dx, -dy, 0), CPos3D(dx, dy, 0), CPos3D(-dx, dy, 0)},
            InRange(2 * dx) && InRange(2 * dy));
    }

    IEditableBody* MakeRegularPolygon(double radius, int sides, int) override
    {
        std::vector<CPos3D> corners;
        for (int i = 0; i < sides && sides >= 3 && sides <= 1000; ++i)
        {
            double angle = 2 * M_PI * i / sides;
            corners.emplace_back(radius * std::cos(angle), radius * std::sin(angle), 0.0);
        }
        return MakePolygonSheet(corners, sides >= 3 && sides <= 1000 && InRange(radius));
    }

    IEditableBody* MakeWireBody(const std::vector<CPos3D>& points, bool closed, int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                BRepBuilderAPI_MakePolygon polygon;
                for (const CPos3D& p : points)
                {
                    polygon.Add(ToPnt(p));
                }
                if (closed)
                {
                    polygon.Close();
                }
                if (points.size() < 2 || !polygon.IsDone())
                {
                    return Fail("the points make no wire");
                }
                return MakeBodyHandle(NewBody(polygon.Wire()));
            });
    }

    IEditableBody* MakeBodyFromFace(const IFace* face, int version) override
    {
        const TopoDS_Shape* shape = GetFaceShape(face);
        if (!shape)
        {
            return Fail("no face");
        }
        return Run(
            [&]() -> IEditableBody*
            {
                BRepBuilderAPI_Copy copy(*shape);
                BodyDataPtr data = NewBody(copy.Shape());
                if (!data->faceRecords.empty())
                {
                    data->faceRecords[0].id = face->GetID();
                }
                (void)version;
                return MakeBodyHandle(std::move(data));
            });
    }

    bool MirrorBody(IEditableBody* body, const CPos3D& point, const CVec3D& normal, int) override
    {
        return RunBool(
            [&]
            {
                CBodyData* data = Source(body);
                if (!data || normal.Norm() <= 0.0)
                {
                    return false;
                }
                gp_Trsf mirror;
                mirror.SetMirror(gp_Ax2(ToPnt(point), gp_Dir(normal.x, normal.y, normal.z)));
                BRepBuilderAPI_Transform op(data->shape, mirror, Standard_True);
                return Replace(*data, op);
            });
    }

    IEditableBody* CoverBody(const IBody* wire, int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                CBodyData* data = Source(wire);
                if (!data)
                {
                    return nullptr;
                }
                TopExp_Explorer it(data->shape, TopAbs_WIRE);
                if (!it.More())
                {
                    return Fail("the body holds no wire");
                }
                BRepBuilderAPI_MakeFace op(TopoDS::Wire(it.Current()), Standard_True);
                return Derived(op, *data, {data});
            });
    }

    IEditableBody* ThickenSheet(const IBody* sheet, double thickness, int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                CBodyData* data = Source(sheet);
                if (!data || !InRange(std::abs(thickness)))
                {
                    return Fail("nothing to thicken");
                }
                TopExp_Explorer it(data->shape, TopAbs_FACE);
                if (!it.More())
                {
                    return Fail("the body holds no face");
                }
                BRepAdaptorNormal normal(TopoDS::Face(it.Current()));
                if (!normal.ok)
                {
                    return Fail("the sheet is not planar");
                }
                BRepPrimAPI_MakePrism op(data->shape, normal.direction * thickness);
                return Derived(op, *data, {data});
            });
    }

    IEditableBody* SweepProfileAlongVector(const IBody* profile, const CVec3D& vector, int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                CBodyData* data = Source(profile);
                if (!data || !InRange(vector.Norm()))
                {
                    return Fail("nothing to sweep");
                }
                BRepPrimAPI_MakePrism op(data->shape, gp_Vec(vector.x, vector.y, vector.z));
                return Derived(op, *data, {data});
            });
    }

    IEditableBody* SweepProfileAroundAxis(const IBody* profile, const CPos3D& point, const CVec3D& axis,
                                          double angle, int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                CBodyData* data = Source(profile);
                if (!data || axis.Norm() <= 0.0 || !(std::abs(angle) > 1e-12) ||
                    std::abs(angle) > 2 * M_PI + 1e-12)
                {
                    return Fail("nothing to sweep");
                }
                BRepPrimAPI_MakeRevol op(data->shape, gp_Ax1(ToPnt(point), gp_Dir(axis.x, axis.y, axis.z)),
                                         angle);
                return Derived(op, *data, {data});
            });
    }

    IEditableBody* FilletEdges(const IBody* body, const std::vector<id::ID>& edgeIDs, double radius,
                               int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                CBodyData* data = Source(body);
                if (!data || !InRange(radius))
                {
                    return Fail("nothing to fillet");
                }
                BRepFilletAPI_MakeFillet op(data->shape);
                if (!AddEdges(*data, edgeIDs, [&](const TopoDS_Edge& edge) { op.Add(radius, edge); }))
                {
                    return Fail("an edge ID names no edge of the body");
                }
                return Derived(op, *data, {data});
            });
    }

    IEditableBody* ChamferEdges(const IBody* body, const std::vector<id::ID>& edgeIDs, double distance,
                                int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                CBodyData* data = Source(body);
                if (!data || !InRange(distance))
                {
                    return Fail("nothing to chamfer");
                }
                BRepFilletAPI_MakeChamfer op(data->shape);
                if (!AddEdges(*data, edgeIDs, [&](const TopoDS_Edge& edge) { op.Add(distance, edge); }))
                {
                    return Fail("an edge ID names no edge of the body");
                }
                return Derived(op, *data, {data});
            });
    }

    bool SeparateLumps(const IBody* body, std::vector<IEditableBody*>& lumps, int) override
    {
        return RunBool(
            [&]
            {
                CBodyData* data = Source(body);
                if (!data)
                {
                    return false;
                }
                std::vector<IEditableBody*> made;
                for (TopExp_Explorer it(data->shape, TopAbs_SOLID); it.More(); it.Next())
                {
                    BodyDataPtr lump = NewBody(it.Current());
                    lump->CopyBodyRecord(*data);
                    // The lump's entities are the body's own: carry their records by identity.
                    for (auto [from, to, fromRecords, toRecords] :
                         {std::tuple{&data->faces, &lump->faces, &data->faceRecords, &lump->faceRecords},
                          std::tuple{&data->edges, &lump->edges, &data->edgeRecords, &lump->edgeRecords},
                          std::tuple{&data->vertices, &lump->vertices, &data->vertexRecords,
                                     &lump->vertexRecords}})
                    {
                        for (int i = 1; i <= to->Extent(); ++i)
                        {
                            if (int index = from->FindIndex((*to)(i)); index > 0)
                            {
                                (*toRecords)[static_cast<size_t>(i - 1)] =
                                    (*fromRecords)[static_cast<size_t>(index - 1)];
                            }
                        }
                    }
                    made.push_back(MakeBodyHandle(std::move(lump)));
                }
                lumps.insert(lumps.end(), made.begin(), made.end());
                return !made.empty();
            });
    }

    IEditableBody* StitchBodies(const std::vector<const IBody*>& bodies, double tolerance, int) override
    {
        return Run(
            [&]() -> IEditableBody*
            {
                std::vector<const CBodyData*> sources;
                BRepBuilderAPI_Sewing op(std::max(tolerance, kTolerance));
                for (const IBody* body : bodies)
                {
                    CBodyData* data = Source(body);
                    if (!data)
                    {
                        return nullptr;
                    }
                    op.Add(data->shape);
                    sources.push_back(data);
                }
                if (sources.empty())
                {
                    return Fail("no bodies");
                }
                op.Perform();
                TopoDS_Shape sewn = op.SewedShape();
                if (sewn.IsNull())
                {
                    return Fail("nothing was stitched");
                }
                BodyDataPtr data = NewBody(sewn);
                data->CopyBodyRecord(*sources.front());
                for (const CBodyData* source : sources)
                {
                    for (auto [from, fromRecords, to, toRecords] :
                         {std::tuple{&source->faces, &source->faceRecords, &data->faces, &data->faceRecords},
                          std::tuple{&source->edges, &source->edgeRecords, &data->edges, &data->edgeRecords},
                          std::tuple{&source->vertices, &source->vertexRecords, &data->vertices,
                                     &data->vertexRecords}})
                    {
                        for (int i = 1; i <= from->Extent(); ++i)
                        {
                            const TopoDS_Shape& old = (*from)(i);
                            TopoDS_Shape piece = op.IsModified(old) ? op.Modified(old) : old;
                            if (int index = to->FindIndex(piece);
                                index > 0 && (*toRecords)[static_cast<size_t>(index - 1)].id == id::invalidID)
                            {
                                (*toRecords)[static_cast<size_t>(index - 1)] =
                                    (*fromRecords)[static_cast<size_t>(i - 1)];
                            }
                        }
                    }
                }
                return MakeBodyHandle(std::move(data));
            });
    }

    bool HealBody(IEditableBody* body, int) override
    {
        return RunBool(
            [&]
            {
                CBodyData* data = Source(body);
                if (!data)
                {
                    return false;
                }
                if (BRepCheck_Analyzer(data->shape).IsValid())
                {
                    return true;
                }
                Handle(ShapeFix_Shape) fix = new ShapeFix_Shape(data->shape);
                fix->Perform();
                TopoDS_Shape fixed = fix->Shape();
                if (fixed.IsNull() || !BRepCheck_Analyzer(fixed).IsValid())
                {
                    return false;
                }
                auto result = std::make_shared<CBodyData>();
                result->SetShape(fixed);
                // Entities the repair kept are the same shapes; the others are new.
                for (auto [from, fromRecords, to, toRecords] :
                     {std::tuple{&data->faces, &data->faceRecords, &result->faces, &result->faceRecords},
                      std::tuple{&data->edges, &data->edgeRecords, &result->edges, &result->edgeRecords},
                      std::tuple{&data->vertices, &data->vertexRecords, &result->vertices,
                                 &result->vertexRecords}})
                {
                    for (int i = 1; i <= to->Extent(); ++i)
                    {
                        if (int index = from->FindIndex((*to)(i)); index > 0)
                        {
                            (*toRecords)[static_cast<size_t>(i - 1)] =
                                (*fromRecords)[static_cast<size_t>(index - 1)];
                        }
                    }
                }
                data->SetShape(result->shape);
                data->CopyRecordsByPosition(*result);
                return true;
            });
    }

    bool AreBodiesIdentical(const IBody* a, const IBody* b, double tolerance) const override
    {
        return Guard(
            [&]
            {
                CBodyData* da = GetBodyData(a);
                CBodyData* db = GetBodyData(b);
                if (!da || !db || da->shape.IsNull() || db->shape.IsNull())
                {
                    return false;
                }
                if (da->faces.Extent() != db->faces.Extent() || da->edges.Extent() != db->edges.Extent() ||
                    da->vertices.Extent() != db->vertices.Extent())
                {
                    return false;
                }
                CPos3D la, ha, lb, hb;
                if (!ShapeBoundingBox(da->shape, la, ha, true) ||
                    !ShapeBoundingBox(db->shape, lb, hb, true) || la.Distance(lb) > tolerance ||
                    ha.Distance(hb) > tolerance)
                {
                    return false;
                }
                GProp_GProps pa, pb;
                BRepGProp::VolumeProperties(da->shape, pa);
                BRepGProp::VolumeProperties(db->shape, pb);
                double size = std::max(1.0, ha.Distance(la));
                return std::abs(pa.Mass() - pb.Mass()) <= tolerance * size * size &&
                       pa.CentreOfMass().Distance(pb.CentreOfMass()) <= tolerance;
            },
            false);
    }

    bool GetBoundingBox(const IBody* body, CPos3D& low, CPos3D& high, bool tight) const override
    {
        CBodyData* data = GetBodyData(body);
        return data && ShapeBoundingBox(data->shape, low, high, tight);
    }

    bool IsPointOnFace(const IFace* face, const CPos3D& point, double tolerance) const override
    {
        return face && face->ClassifyPoint(point, tolerance) != kPointOff;
    }
    bool IsPointOnEdge(const IEdge* edge, const CPos3D& point, double tolerance) const override
    {
        return edge && edge->ClassifyPoint(point, tolerance) != kPointOff;
    }

    double GetFaceDistance(const IFace* a, const IFace* b) const override
    {
        return Distance(GetFaceShape(a), GetFaceShape(b));
    }
    double GetEdgeDistance(const IEdge* a, const IEdge* b) const override
    {
        return Distance(GetEdgeShape(a), GetEdgeShape(b));
    }
    double GetCommonArea(const IFace* a, const IFace* b) const override
    {
        const TopoDS_Shape* sa = GetFaceShape(a);
        const TopoDS_Shape* sb = GetFaceShape(b);
        return Guard(
            [&]
            {
                if (!sa || !sb)
                {
                    return -1.0;
                }
                BRepAlgoAPI_Common common(*sa, *sb);
                if (!common.IsDone() || common.HasErrors())
                {
                    return -1.0;
                }
                GProp_GProps props;
                BRepGProp::SurfaceProperties(common.Shape(), props);
                return props.Mass();
            },
            -1.0);
    }
    double GetCommonVolume(const IBody* a, const IBody* b) const override
    {
        CBodyData* da = GetBodyData(a);
        CBodyData* db = GetBodyData(b);
        return Guard(
            [&]
            {
                if (!da || !db || da->shape.IsNull() || db->shape.IsNull())
                {
                    return -1.0;
                }
                BRepAlgoAPI_Common common(da->shape, db->shape);
                if (!common.IsDone() || common.HasErrors())
                {
                    return -1.0;
                }
                GProp_GProps props;
                BRepGProp::VolumeProperties(common.Shape(), props);
                return props.Mass();
            },
            -1.0);
    }

    bool SaveBodiesToFile(const std::vector<const IBody*>& bodies, const AString& path,
                          const AString& unitName, double unitFactor) override
    {
        std::string text;
        if (!WriteBodiesToText(bodies, unitName, unitFactor, text))
        {
            return false;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out)
        {
            Fail("cannot write the body file '" + path + "'");
            return false;
        }
        m_LastError.clear();
        return true;
    }

    BodyReadResult RestoreBodiesFromFile(const AString& path, std::vector<IEditableBody*>& bodies) override
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            return Refuse("cannot open the body file '" + path + "'");
        }
        in.seekg(0, std::ios::end);
        std::streamoff size = in.tellg();
        if (size < 0 || size > kMaxBodyFileSize)
        {
            return Refuse("the body file '" + path + "' is too large");
        }
        in.seekg(0);
        std::string text(static_cast<size_t>(size), '\0');
        in.read(text.data(), size);
        if (!in)
        {
            return Refuse("cannot read the body file '" + path + "'");
        }
        return ReadBodiesFromText(text, bodies);
    }

    bool WriteBodiesToText(const std::vector<const IBody*>& bodies, const AString& unitName,
                           double unitFactor, std::string& text) override
    {
        return RunBool(
            [&]
            {
                BodyFileHeader header;
                header.unitName = unitName;
                header.unitFactor = unitFactor;
                BRep_Builder builder;
                TopoDS_Compound compound;
                builder.MakeCompound(compound);
                for (const IBody* body : bodies)
                {
                    CBodyData* data = Source(body);
                    if (!data)
                    {
                        return false;
                    }
                    builder.Add(compound, data->shape);
                    header.bodies.push_back(data->ToRecord());
                }
                std::ostringstream shapes;
                BRepTools::Write(compound, shapes, Standard_False, Standard_False,
                                 TopTools_FormatVersion_CURRENT);
                text = WriteBodyFile(header, shapes.str());
                return true;
            });
    }

    BodyReadResult ReadBodiesFromText(const std::string& text, std::vector<IEditableBody*>& bodies) override
    {
        BodyFileHeader header;
        std::string_view shapeSection;
        AString error;
        if (!ReadBodyFile(text, header, shapeSection, error))
        {
            return Refuse(error);
        }
        BodyReadResult result;
        bool read = Guard(
            [&]
            {
                std::istringstream in{std::string(shapeSection)};
                TopoDS_Shape compound;
                BRep_Builder builder;
                BRepTools::Read(compound, in, builder);
                if (compound.IsNull() || compound.ShapeType() != TopAbs_COMPOUND)
                {
                    return false;
                }
                std::vector<BodyDataPtr> made;
                for (TopoDS_Iterator it(compound); it.More(); it.Next())
                {
                    if (made.size() == header.bodies.size())
                    {
                        return false;
                    }
                    BodyDataPtr data = NewBody(it.Value());
                    if (!data->FromRecord(header.bodies[made.size()]))
                    {
                        return false;
                    }
                    made.push_back(std::move(data));
                }
                if (made.size() != header.bodies.size())
                {
                    return false;
                }
                for (BodyDataPtr& data : made)
                {
                    bodies.push_back(MakeBodyHandle(std::move(data)));
                }
                return true;
            },
            false);
        if (!read)
        {
            return Refuse("the shapes of the body file do not match its tables");
        }
        m_LastError.clear();
        result.unitName = header.unitName;
        result.unitFactor = header.unitFactor;
        return result;
    }

    bool WriteBodiesToBlock(const std::vector<const IBody*>& bodies, io::CBlock& block,
                            const AString& unitName, double unitFactor) override
    {
        std::string text;
        if (!WriteBodiesToText(bodies, unitName, unitFactor, text))
        {
            return false;
        }
        block.Add(kBodyFileKey, AString(std::move(text)));
        return true;
    }

    BodyReadResult ReadBodiesFromBlock(const io::CBlock& block, std::vector<IEditableBody*>& bodies) override
    {
        AString text;
        if (!block.Query(kBodyFileKey, text))
        {
            BodyReadResult result = Refuse("the block holds no body file");
            result.error = io::kMissing;
            return result;
        }
        return ReadBodiesFromText(text, bodies);
    }

    AString GetLastError() const override { return m_LastError; }
    void Release() override { delete this; }

private:
    std::nullptr_t Fail(const std::string& why)
    {
        m_LastError = why;
        return nullptr;
    }

    BodyReadResult Refuse(const std::string& why)
    {
        m_LastError = why;
        BodyReadResult result;
        result.error = io::kBadValue;
        result.message = why;
        return result;
    }

    CBodyData* Source(const IBody* body)
    {
        CBodyData* data = GetBodyData(body);
        if (!data || data->IsDeleted() || data->shape.IsNull())
        {
            Fail(body ? "the body has no geometry" : "no body");
            return nullptr;
        }
        return data;
    }

    template <class Work> IEditableBody* Run(Work&& work)
    {
        LastGuardError().clear();
        m_LastError.clear();
        IEditableBody* body = Guard(work, static_cast<IEditableBody*>(nullptr));
        if (!body && m_LastError.empty())
        {
            m_LastError = LastGuardError().empty() ? "the kernel made no body" : LastGuardError();
        }
        return body;
    }

    template <class Work> bool RunBool(Work&& work)
    {
        LastGuardError().clear();
        m_LastError.clear();
        bool done = Guard(work, false);
        if (!done && m_LastError.empty())
        {
            m_LastError = LastGuardError().empty() ? "the kernel operation failed" : LastGuardError();
        }
        return done;
    }

    // Puts the result of an edit into the body, carrying the records; the body is
    // unchanged when the edit failed.
    bool Replace(CBodyData& data, BRepBuilderAPI_MakeShape& op)
    {
        if (!op.IsDone() || !HasContent(op.Shape()))
        {
            return false;
        }
        auto result = std::make_shared<CBodyData>();
        result->SetShape(op.Shape());
        result->CarryRecords(data, op);
        data.SetShape(result->shape);
        data.CopyRecordsByPosition(*result);
        return true;
    }

    IEditableBody* Boolean(BRepAlgoAPI_BooleanOperation& op, const CBodyData& blank, const CBodyData& tool)
    {
        if (!op.IsDone() || op.HasErrors() || !HasContent(op.Shape()))
        {
            return Fail("the boolean operation left no body");
        }
        BodyDataPtr data = NewBody(op.Shape());
        if (data->faces.Extent() == 0)
        {
            return Fail("the boolean operation left no body");
        }
        data->CopyBodyRecord(blank);
        data->CarryRecords(blank, op);
        data->CarryRecords(tool, op);
        return MakeBodyHandle(std::move(data));
    }

    static bool InRange(double size) { return size >= kTolerance && size <= kMaxModelSize; }
    static bool IsFinite(const CTransf3D& transform)
    {
        const CVec3D& t = transform.GetTranslation();
        bool finite = std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z);
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
            {
                finite = finite && std::isfinite(transform.GetAffineElement(i, j));
            }
        }
        return finite;
    }

    // The outward normal of a planar face.
    struct BRepAdaptorNormal
    {
        explicit BRepAdaptorNormal(const TopoDS_Face& face)
        {
            BRepAdaptor_Surface surface(face);
            if (surface.GetType() == GeomAbs_Plane)
            {
                gp_Dir dir = surface.Plane().Axis().Direction();
                if (face.Orientation() == TopAbs_REVERSED)
                {
                    dir.Reverse();
                }
                direction = gp_Vec(dir);
                ok = true;
            }
        }
        gp_Vec direction;
        bool ok = false;
    };

    IEditableBody* MakePolygonSheet(const std::vector<CPos3D>& corners, bool sizesInRange)
    {
        return Run(
            [&]() -> IEditableBody*
            {
                if (!sizesInRange)
                {
                    return Fail("sheet size out of range");
                }
                BRepBuilderAPI_MakePolygon polygon;
                for (const CPos3D& corner : corners)
                {
                    polygon.Add(ToPnt(corner));
                }
                polygon.Close();
                BRepBuilderAPI_MakeFace face(polygon.Wire(), Standard_True);
                if (!face.IsDone())
                {
                    return Fail("the kernel made no sheet");
                }
                return MakeBodyHandle(NewBody(face.Face()));
            });
    }

    // A new body from an algorithm's result: the records of the sources carried over its
    // history, the body record of the first source.
    IEditableBody* Derived(BRepBuilderAPI_MakeShape& op, const CBodyData& owner,
                           std::initializer_list<const CBodyData*> sources)
    {
        if (!op.IsDone())
        {
            op.Build();
        }
        if (!op.IsDone() || !HasContent(op.Shape()))
        {
            return Fail("the kernel operation left no body");
        }
        BodyDataPtr data = NewBody(op.Shape());
        data->CopyBodyRecord(owner);
        for (const CBodyData* source : sources)
        {
            data->CarryRecords(*source, op);
        }
        return MakeBodyHandle(std::move(data));
    }

    template <class AddEdge>
    static bool AddEdges(const CBodyData& data, const std::vector<id::ID>& edgeIDs, AddEdge&& add)
    {
        if (edgeIDs.empty())
        {
            return false;
        }
        for (id::ID edgeID : edgeIDs)
        {
            bool found = false;
            for (size_t i = 0; i < data.edgeRecords.size() && !found; ++i)
            {
                if (data.edgeRecords[i].id == edgeID && edgeID != id::invalidID)
                {
                    add(TopoDS::Edge(data.edges(static_cast<int>(i) + 1)));
                    found = true;
                }
            }
            if (!found)
            {
                return false;
            }
        }
        return true;
    }

    static double Distance(const TopoDS_Shape* a, const TopoDS_Shape* b)
    {
        return Guard(
            [&]
            {
                if (!a || !b)
                {
                    return -1.0;
                }
                BRepExtrema_DistShapeShape dist(*a, *b);
                return dist.IsDone() ? dist.Value() : -1.0;
            },
            -1.0);
    }

    static void ClearNames(CBodyData& data)
    {
        for (auto* records : {&data.faceRecords, &data.edgeRecords, &data.vertexRecords})
        {
            for (EntityRecord& r : *records)
            {
                r.named = false;
                r.name.clear();
                r.attributes.clear();
            }
        }
    }

    AString m_LastError;
};

class CHalvexKernelFactory final : public INativeKernelFactory
{
public:
    void Initialize(MessageManager* messages) override { m_Messages = messages; }
    INativeKernel* CreateNativeKernel(int mode) override
    {
        if (mode != kInstanceKernel && mode != kManagerKernel)
        {
            return nullptr;
        }
        return Guard([] { return static_cast<INativeKernel*>(new CHalvexKernel()); },
                     static_cast<INativeKernel*>(nullptr));
    }
    int GetKernelVersion() const override { return OCC_VERSION_MAJOR * 10000 + OCC_VERSION_MINOR * 100; }
    AString GetKernelName() const override { return "Halvex"; }
    long GetLiveBodyCount() const override { return LiveCounts::bodies.load(); }
    long GetLiveHandleCount() const override { return LiveCounts::handles.load(); }

private:
    MessageManager* m_Messages = nullptr;
};

} // namespace
} // namespace halvex

extern "C" __attribute__((visibility("default"))) INativeKernelFactory* QxGetNativeKernelFactory()
{
    static halvex::CHalvexKernelFactory factory;
    return &factory;
}
