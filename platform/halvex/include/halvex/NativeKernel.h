#pragma once
// The solid-kernel surface: every interface through which the modeller reaches the kernel
// wrapper library (Halvex; Toswald is the alternative the factory may name). The library is
// loaded at run time (KernelLibrary.h) and hands out one INativeKernelFactory; everything
// else comes from the kernels it makes.
//
// Ownership. Whatever the kernel hands out belongs to the caller:
//  - faces, edges and vertices end with Release (the handle goes away);
//  - a body no longer kept is disposed of in three steps, in this order: OnDetached (the
//    owner lets go), DeleteGeometry (the kernel body goes away), Release (the handle goes
//    away); halvex::DisposeBody does all three. Release alone drops the handle and leaves the
//    body in the kernel (another handle may still reach it);
//  - a kernel ends with Release after its bodies.
// Names used elsewhere for the same calls: IBody::Release (the kernel body goes away) is
// DeleteGeometry, IBody::ReleaseHandle is Release; IBody::GetType is GetBodyType;
// INativeKernel::GetModelingTolerance is GetAbsoluteTolerance; "same entity" is IsSameEntity.
//
// Entities. A body's faces, edges and vertices come in the kernel's order: the same for the
// plain and the editable lists, on every call while the body is unchanged, and position by
// position on copies, transformed bodies and bodies read back from a body file. Every entity
// carries a 32-bit ID (id::invalidID for none), an optional name and text attributes; an ID
// set on an entity stays with it through copies, transforms and the operations that carry
// the entity over; new entities come out with id::invalidID.
//
// Lengths are in model units. A kernel version argument of -1 means the current one (the
// version is otherwise ignored). Failed calls answer null or false; no call throws.
//
// Points on entities (ClassifyPoint): kPointOff, kPointIn (interior), kPointOnBoundary (on
// a face's boundary edge or vertex, at an edge's end vertex).

#include "basekit/AString.h"
#include "basekit/geom/CBox3D.h"
#include "basekit/geom/CTransf3D.h"
#include "basekit/geom/Pos3D.h"
#include "basekit/geom/Vec3D.h"
#include "basekit/id/ID.h"
#include "basekit/io/ReadError.h"

#include <cstdint>
#include <vector>

class MessageManager;
namespace io
{
class CBlock;
}

class IFace;
class IEdge;
class IVertex;
class IBody;
class IEditableFace;
class IEditableEdge;
class IEditableVertex;
class IEditableBody;

namespace halvex
{
// Body kinds (IBody::GetBodyType).
inline constexpr int kUnknownBody = 0;
inline constexpr int kWireBody = 1;
inline constexpr int kSheetBody = 2;
inline constexpr int kSolidBody = 3;

// Point classification against a face or an edge.
inline constexpr int kPointOff = 0;
inline constexpr int kPointIn = 2;
inline constexpr int kPointOnBoundary = 3;

// Edge kinds (IEdge::GetKind).
inline constexpr int kLineEdge = 1;
inline constexpr int kCircleEdge = 2;
inline constexpr int kEllipseEdge = 3;
inline constexpr int kOtherEdge = 4;

// Kernel factory modes.
inline constexpr int kInstanceKernel = 0;
inline constexpr int kManagerKernel = 1;

// The current kernel version.
inline constexpr int kCurrentVersion = -1;

// The symbol the library exports: extern "C" INativeKernelFactory* <kFactoryEntry>().
inline constexpr const char* kFactoryEntry = "QxGetNativeKernelFactory";
} // namespace halvex

struct TopologyCounts
{
    int lumps = 0;
    int wires = 0;
    int shells = 0;
    int faces = 0;
    int loops = 0;
    int edges = 0;
    int coedges = 0;
    int vertices = 0;
};

// What every entity handle answers.
class IKernelEntity
{
public:
    virtual ~IKernelEntity() = default;
    virtual id::ID GetID() const = 0;
    // The ID of the body that owns the entity.
    virtual id::ID GetBodyID() const = 0;
    // True and the name when the entity carries one.
    virtual bool GetName(AString& name) const = 0;
    // True and the value when the entity carries the text attribute.
    virtual bool GetAttributeValue(const AString& key, AString& value) const = 0;
    // Releases this handle.
    virtual void Release() = 0;
};

class IEditableKernelEntity
{
public:
    virtual ~IEditableKernelEntity() = default;
    virtual void SetID(id::ID value) = 0;
    virtual void SetName(const AString& name) = 0;
    virtual void ClearName() = 0;
    virtual void SetAttributeValue(const AString& key, const AString& value) = 0;
};

class IFace : public IKernelEntity
{
public:
    // A new handle on the same face.
    virtual IFace* Clone() const = 0;
    virtual bool IsSameEntity(const IFace* other) const = 0;
    virtual void GetEdges(std::vector<IEdge*>& edges) const = 0;
    virtual void GetVertices(std::vector<IVertex*>& vertices) const = 0;
    virtual int GetLoopCount() const = 0;
    // The edges of each loop of the face, in the order they run (new handles, appended).
    virtual void GetLoopEdges(std::vector<std::vector<IEdge*>>& loops) const = 0;
    // One polyline per edge of the face, within the deflection.
    virtual void GetDisplayPolylines(std::vector<std::vector<CPos3D>>& polylines,
                                     double deflection) const = 0;
    // Area and centroid.
    virtual bool GetAreaProperties(double& area, CPos3D& centroid) const = 0;
    // Sum of the lengths of the face's edges.
    virtual double GetPerimeter() const = 0;
    // True for a plane; point and outward unit normal of the plane.
    virtual bool IsPlanar(CPos3D& point, CVec3D& normal) const = 0;
    // The point at the middle of the parameter range.
    virtual bool GetCenter(CPos3D& center) const = 0;
    // Point and outward unit normal at parameters (u, v) in [0, 1] x [0, 1].
    virtual bool EvaluateAt(double u, double v, CPos3D& point, CVec3D& normal) const = 0;
    // Normalised parameters (u, v) of the point projected on the face.
    virtual bool GetParametersAtPoint(const CPos3D& point, double& u, double& v) const = 0;
    virtual int ClassifyPoint(const CPos3D& point, double tolerance) const = 0;
    virtual bool IsAtFaceCenter(const CPos3D& point, double tolerance) const = 0;
};

class IEdge : public IKernelEntity
{
public:
    virtual IEdge* Clone() const = 0;
    virtual bool IsSameEntity(const IEdge* other) const = 0;
    virtual void GetFaces(std::vector<IFace*>& faces) const = 0;
    virtual void GetVertices(std::vector<IVertex*>& vertices) const = 0;
    virtual bool GetClosestPoint(const CPos3D& point, CPos3D& closest) const = 0;
    // The point at a parameter fraction (0 start, 0.5 midpoint, 1 end).
    virtual bool EvaluateAt(double fraction, CPos3D& point) const = 0;
    virtual bool GetParameterAtPoint(const CPos3D& point, double& fraction) const = 0;
    virtual int GetKind() const = 0;
    virtual double GetLength() const = 0;
    // Points along the edge from its start to its end, within the deflection.
    virtual bool GetDisplayPolyline(std::vector<CPos3D>& points, double deflection) const = 0;
    virtual int ClassifyPoint(const CPos3D& point, double tolerance) const = 0;
    virtual bool IsAtEdgeCenter(const CPos3D& point, double tolerance) const = 0;
    // The centre of a circular or elliptic edge.
    virtual bool GetArcCenter(CPos3D& center) const = 0;
};

class IVertex : public IKernelEntity
{
public:
    virtual IVertex* Clone() const = 0;
    virtual bool IsSameEntity(const IVertex* other) const = 0;
    virtual void GetEdges(std::vector<IEdge*>& edges) const = 0;
    virtual CPos3D GetPosition() const = 0;
    virtual double GetTolerance() const = 0;
    virtual bool IsAtPoint(const CPos3D& point, double tolerance) const = 0;
};

class IEditableFace : public IFace, public IEditableKernelEntity
{
};
class IEditableEdge : public IEdge, public IEditableKernelEntity
{
};
class IEditableVertex : public IVertex, public IEditableKernelEntity
{
};

class IBody
{
public:
    virtual ~IBody() = default;
    virtual id::ID GetID() const = 0;
    virtual AString GetName() const = 0;
    // halvex::kWireBody, kSheetBody, kSolidBody, else kUnknownBody.
    virtual int GetBodyType() const = 0;
    virtual int GetLumpCount() const = 0;
    virtual TopologyCounts GetTopologyCounts() const = 0;
    // Colour as three 16-bit values.
    virtual void GetColor(std::uint16_t& red, std::uint16_t& green, std::uint16_t& blue) const = 0;
    virtual std::uint32_t GetFlags() const = 0;
    virtual AString GetMaterialName() const = 0;
    virtual bool GetAttributeValue(const AString& key, AString& value) const = 0;
    // New handles in the kernel's order (appended).
    virtual void GetFaces(std::vector<IFace*>& faces) const = 0;
    virtual void GetEdges(std::vector<IEdge*>& edges) const = 0;
    virtual void GetVertices(std::vector<IVertex*>& vertices) const = 0;
    // False for a body without geometry.
    virtual bool GetBoundingBox(CBox3D& box) const = 0;
    // The kernel's check of the body's entities: true when valid.
    virtual bool CheckEntities() const = 0;
    // The editable interface of this handle (null when there is none).
    virtual IEditableBody* GetEditableBody() = 0;
    // A new handle on the same body.
    virtual IBody* Clone() const = 0;
    virtual bool IsSameEntity(const IBody* other) const = 0;
    // Releases this handle; the kernel body stays.
    virtual void Release() = 0;
};

class IEditableBody : public IBody
{
public:
    virtual void SetID(id::ID value) = 0;
    virtual void SetName(const AString& name) = 0;
    virtual void SetColor(std::uint16_t red, std::uint16_t green, std::uint16_t blue) = 0;
    virtual void SetFlags(std::uint32_t flags) = 0;
    virtual void SetMaterialName(const AString& material) = 0;
    virtual void SetAttributeValue(const AString& key, const AString& value) = 0;
    virtual void GetEditableFaces(std::vector<IEditableFace*>& faces) const = 0;
    virtual void GetEditableEdges(std::vector<IEditableEdge*>& edges) const = 0;
    virtual void GetEditableVertices(std::vector<IEditableVertex*>& vertices) const = 0;
    // The owner lets go of the body.
    virtual void OnDetached() = 0;
    // The kernel body goes away (handles on it and its entities stay valid but empty).
    virtual void DeleteGeometry() = 0;
};

// The outcome of reading a body file or block.
struct BodyReadResult
{
    io::ReadError error = io::kNoError;
    AString unitName;
    double unitFactor = 1.0;
    AString message; // why the read failed
};

class INativeKernel
{
public:
    virtual ~INativeKernel() = default;

    // ---- tolerances and sizes ------------------------------------------------------------
    virtual double GetAbsoluteTolerance() const = 0;
    virtual double GetToleranceFactor() const = 0;
    virtual double GetMinModelSize() const = 0;
    virtual double GetMaxModelSize() const = 0;

    // ---- change brackets --------------------------------------------------------------
    // EndDeltaState answers whether an undoable state was recorded.
    virtual void BeginDeltaState() = 0;
    virtual bool EndDeltaState(bool discard) = 0;
    virtual bool UndoDeltaState() = 0;
    virtual bool RedoDeltaState() = 0;

    // ---- bodies -----------------------------------------------------------------------
    // A box of the given sizes centred at the origin; negative sizes are allowed, a size
    // below the tolerance gives null.
    virtual IEditableBody* CreateBox(double x, double y, double z, int version) = 0;
    // An independent copy owned by the caller (keep: the copy keeps names and attributes).
    virtual IEditableBody* CopyBody(const IBody* body, bool keep, int version) = 0;
    // In place.
    virtual bool TransformBody(IEditableBody* body, const CTransf3D& transform, int version) = 0;
    virtual bool ScaleBody(IEditableBody* body, double sx, double sy, double sz, int version) = 0;
    // The blank united with the tool, as a new body carrying the blank's ID.
    virtual IEditableBody* UniteBodies(const IBody* blank, const IBody* tool, int version) = 0;
    // The blank minus the tool, as a new body carrying the blank's ID; null when nothing
    // remains or the kernel fails.
    virtual IEditableBody* SubtractBodies(const IBody* tool, const IBody* blank, int version) = 0;
    // The common part of the two bodies, carrying the blank's ID; null when they share nothing.
    virtual IEditableBody* IntersectBodies(const IBody* blank, const IBody* tool, int version) = 0;
    // The union of the bodies, carrying the first one's ID.
    virtual IEditableBody* UniteBodyList(const std::vector<const IBody*>& bodies, int version) = 0;

    // ---- makers (in local coordinates; null for sizes out of range) -----------------------
    // A cylinder and a cone about the Z axis from z = 0 to height; a sphere and a torus
    // (about Z) centred at the origin.
    virtual IEditableBody* MakeCylinder(double radius, double height, int version) = 0;
    virtual IEditableBody* MakeCone(double bottomRadius, double topRadius, double height, int version) = 0;
    virtual IEditableBody* MakeSphere(double radius, int version) = 0;
    virtual IEditableBody* MakeTorus(double majorRadius, double minorRadius, int version) = 0;
    // Sheets in the XY plane centred at the origin: a rectangle, and a regular polygon with
    // its first corner on +X.
    virtual IEditableBody* MakeRectangle(double xSize, double ySize, int version) = 0;
    virtual IEditableBody* MakeRegularPolygon(double radius, int sides, int version) = 0;
    // A wire through the points (closed: back to the first).
    virtual IEditableBody* MakeWireBody(const std::vector<CPos3D>& points, bool closed, int version) = 0;
    // A sheet holding a copy of the face (which keeps its ID).
    virtual IEditableBody* MakeBodyFromFace(const IFace* face, int version) = 0;

    // ---- edits ------------------------------------------------------------------------------
    // Reflects the body in place in the plane through point with the normal.
    virtual bool MirrorBody(IEditableBody* body, const CPos3D& point, const CVec3D& normal, int version) = 0;
    // A planar closed wire covered by a face, as a new sheet.
    virtual IEditableBody* CoverBody(const IBody* wire, int version) = 0;
    // A sheet made a solid by thickening along its normal.
    virtual IEditableBody* ThickenSheet(const IBody* sheet, double thickness, int version) = 0;
    // A profile swept along a vector, or about an axis by an angle (radians).
    virtual IEditableBody* SweepProfileAlongVector(const IBody* profile, const CVec3D& vector,
                                                   int version) = 0;
    virtual IEditableBody* SweepProfileAroundAxis(const IBody* profile, const CPos3D& point,
                                                  const CVec3D& axis, double angle, int version) = 0;
    // Rounds or bevels the edges with the IDs; a new body carrying the body's ID.
    virtual IEditableBody* FilletEdges(const IBody* body, const std::vector<id::ID>& edgeIDs, double radius,
                                       int version) = 0;
    virtual IEditableBody* ChamferEdges(const IBody* body, const std::vector<id::ID>& edgeIDs,
                                        double distance, int version) = 0;
    // One new body per lump (appended), each carrying the body's entity IDs.
    virtual bool SeparateLumps(const IBody* body, std::vector<IEditableBody*>& lumps, int version) = 0;
    // The sheets sewn together within the tolerance, as a new body carrying the first one's ID.
    virtual IEditableBody* StitchBodies(const std::vector<const IBody*>& bodies, double tolerance,
                                        int version) = 0;
    // The kernel's repair of a body in place; false when the body is still invalid.
    virtual bool HealBody(IEditableBody* body, int version) = 0;

    // Whether the two bodies are geometrically the same within the tolerance.
    virtual bool AreBodiesIdentical(const IBody* a, const IBody* b, double tolerance) const = 0;
    virtual bool GetBoundingBox(const IBody* body, CPos3D& low, CPos3D& high, bool tight) const = 0;

    // ---- points on entities -------------------------------------------------------------
    virtual bool IsPointOnFace(const IFace* face, const CPos3D& point, double tolerance) const = 0;
    virtual bool IsPointOnEdge(const IEdge* edge, const CPos3D& point, double tolerance) const = 0;

    // ---- measures between entities (negative when the kernel cannot tell) ----------------
    virtual double GetFaceDistance(const IFace* a, const IFace* b) const = 0;
    virtual double GetEdgeDistance(const IEdge* a, const IEdge* b) const = 0;
    // The area the two faces share, and the volume the two bodies share.
    virtual double GetCommonArea(const IFace* a, const IFace* b) const = 0;
    virtual double GetCommonVolume(const IBody* a, const IBody* b) const = 0;

    // ---- body files -------------------------------------------------------------------
    // Writes the bodies with their unit into a body file (our format: BodyFile.h).
    virtual bool SaveBodiesToFile(const std::vector<const IBody*>& bodies, const AString& path,
                                  const AString& unitName, double unitFactor) = 0;
    // Reads the bodies of a body file; a refused file leaves bodies unchanged.
    virtual BodyReadResult RestoreBodiesFromFile(const AString& path,
                                                 std::vector<IEditableBody*>& bodies) = 0;
    // The same, as the text of the body file.
    virtual bool WriteBodiesToText(const std::vector<const IBody*>& bodies, const AString& unitName,
                                   double unitFactor, std::string& text) = 0;
    virtual BodyReadResult ReadBodiesFromText(const std::string& text,
                                              std::vector<IEditableBody*>& bodies) = 0;
    // The same inside a block (value "BodyFile").
    virtual bool WriteBodiesToBlock(const std::vector<const IBody*>& bodies, io::CBlock& block,
                                    const AString& unitName, double unitFactor) = 0;
    virtual BodyReadResult ReadBodiesFromBlock(const io::CBlock& block,
                                               std::vector<IEditableBody*>& bodies) = 0;

    // Why the last call failed (empty after a success).
    virtual AString GetLastError() const = 0;
    virtual void Release() = 0;
};

class INativeKernelFactory
{
public:
    virtual ~INativeKernelFactory() = default;
    // The message manager kernel messages go to (null: the calling thread's).
    virtual void Initialize(MessageManager* messages) = 0;
    // A new kernel owned by the caller (halvex::kInstanceKernel or kManagerKernel); null on
    // failure.
    virtual INativeKernel* CreateNativeKernel(int mode) = 0;
    virtual int GetKernelVersion() const = 0;
    virtual AString GetKernelName() const = 0;
    // Diagnostics: kernel bodies not yet deleted, and handles not yet released, over every
    // kernel of the library.
    virtual long GetLiveBodyCount() const = 0;
    virtual long GetLiveHandleCount() const = 0;
};

namespace halvex
{

// Detach, delete the kernel body, release the handle. Null is ignored.
inline void DisposeBody(IEditableBody* body)
{
    if (body)
    {
        body->OnDetached();
        body->DeleteGeometry();
        body->Release();
    }
}
inline void DisposeBody(IBody* body)
{
    if (body)
    {
        if (IEditableBody* editable = body->GetEditableBody())
        {
            DisposeBody(editable);
        }
        else
        {
            body->Release();
        }
    }
}

} // namespace halvex
