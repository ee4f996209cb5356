// The Halvex kernel: INativeKernel and its factory over the solid kernel.

#include "HalvexBody.h"
#include "KernelGuard.h"
#include "ShapeConversion.h"

#include "basekit/io/Block.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Precision.hxx>
#include <Standard_Version.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <cmath>
#include <fstream>
#include <sstream>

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
            [&]() -> IEditableBody* {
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
        return Run([&]() -> IEditableBody* {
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
        return RunBool([&] {
            CBodyData* data = Source(body);
            if (!data)
            {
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
        return Run([&]() -> IEditableBody* {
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
        return Run([&]() -> IEditableBody* {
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

    bool AreBodiesIdentical(const IBody* a, const IBody* b, double tolerance) const override
    {
        return Guard(
            [&] {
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
                if (!ShapeBoundingBox(da->shape, la, ha, true) || !ShapeBoundingBox(db->shape, lb, hb, true) ||
                    la.Distance(lb) > tolerance || ha.Distance(hb) > tolerance)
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
            [&] {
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
            [&] {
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

    bool SaveBodiesToFile(const std::vector<const IBody*>& bodies, const AString& path, const AString& unitName,
                          double unitFactor) override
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

    bool WriteBodiesToText(const std::vector<const IBody*>& bodies, const AString& unitName, double unitFactor,
                           std::string& text) override
    {
        return RunBool([&] {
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
            BRepTools::Write(compound, shapes, Standard_False, Standard_False, TopTools_FormatVersion_CURRENT);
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
            [&] {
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

    bool WriteBodiesToBlock(const std::vector<const IBody*>& bodies, io::CBlock& block, const AString& unitName,
                            double unitFactor) override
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

    template <class Work>
    IEditableBody* Run(Work&& work)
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

    template <class Work>
    bool RunBool(Work&& work)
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

    static double Distance(const TopoDS_Shape* a, const TopoDS_Shape* b)
    {
        return Guard(
            [&] {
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
