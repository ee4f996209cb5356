#pragma once
// CBoxModel: a model of axis-aligned boxes that answers the design data's geometry questions
// (IGeometryManager, IInterrogationManager and the terminal model) until the design data query
// the modeller itself. The tests build their models with it; qxsimdata builds one from the
// "Box" items of a design's geometry block.
//
// Bodies: a solid box (six faces), a sheet (one flat face), or a bare body whose faces are added
// one by one. Faces are boxes: a flat box is a planar face (with four straight edges), a face
// added as curved is not planar (a cylinder's side), a polygon face is planar with one edge per
// side. Coordinates are in the model's length unit (metres unless set otherwise).
//
// Identifiers:
//   body b (solid)  faces b*100+1 .. b*100+6: x-low, x-high, y-low, y-high, z-low, z-high,
//                   outward normals;
//   body b (sheet)  face b*100+1, normal along the axis of zero extent (towards +);
//   flat face f     edges f*10+1 .. f*10+4 (automatic);
//   polygon face    edges firstEdge, firstEdge+1, ... one per side.
//
// Relations: two faces overlap when they are flat in the same plane and share area (curved
// faces: when their boxes share volume); they touch when their boxes meet without overlapping.
// A face lies on the boundary of a solid when it is flat, inside the solid's box and in the
// plane of one of the solid's sides. Tolerance 1e-6 model units.
//
// Geometry blocks (ReadBoxes): each item "Box" holds Name, Material, Position(x, y, z) and
// Size(dx, dy, dz) (length texts, default unit mm); the n-th box (1-based) is body n; a box
// with one zero size is a sheet. Absent from the block: everything else.

#include "basekit/AString.h"
#include "basekit/geom/CBox3D.h"
#include "basekit/geom/Pos3D.h"
#include "basekit/io/CBlock.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/geometry/IGeometryManager.h"
#include "designdata/terminals/CTerminalGeometryAccess.h"

#include <map>
#include <vector>

class CBoxModel : public IGeometryManager, public IInterrogationManager, public ITerminalModel
{
public:
    static constexpr double kTolerance = 1e-6;

    struct Part : IPart
    {
        id::ID bodyID = id::invalidID;
        AString name;
        AString material;
        int kind = kSolidBody;
        bool model = true;
        bool portFaceAttribute = false;
        CBox3D box;
        id::ID GetID() const override { return bodyID; }
        AString GetName() const override { return name; }
        bool IsModel() const override { return model; }
        AString GetMaterialName() const override { return material; }
        bool GetBodyBoundingBox(CBox3D& out) const override
        {
            out = box;
            return true;
        }
        int GetBodyKind() const override { return kind; }
        bool HasPortFaceAttribute() const override { return portFaceAttribute; }
    };

    // --- building
    void AddSolid(id::ID body, const AString& name, const AString& material, const CPos3D& lo,
                  const CPos3D& hi);
    void AddSheet(id::ID body, const AString& name, const CPos3D& lo, const CPos3D& hi,
                  const AString& material = "insulator");
    // A body without faces (add them with AddFace), named "Body<id>", of copper.
    void AddBody(id::ID body, const CPos3D& lo, const CPos3D& hi, bool model = true);
    void AddFace(id::ID face, id::ID body, const CPos3D& lo, const CPos3D& hi);
    void AddCurvedFace(id::ID face, id::ID body, const CPos3D& lo, const CPos3D& hi);
    // A planar polygon in an axis plane, corners in order.
    void AddPolygonFace(id::ID face, id::ID body, const std::vector<CPos3D>& corners, id::ID firstEdge);
    // An edge without geometry (never met by a point).
    void AddEdge(id::ID edge, id::ID body);
    // A straight edge, optionally listed as an edge of a face.
    void AddEdge(id::ID edge, id::ID body, const CPos3D& a, const CPos3D& b, id::ID face = id::invalidID);
    void AddVertex(id::ID vertex, id::ID body, const CPos3D& p);
    // Deletes the body with its faces, edges and vertices.
    void RemoveBody(id::ID body);
    // Moves a body (its faces, edges and vertices) by d.
    void Move(id::ID body, const CVec3D& d);
    void SetMaterial(id::ID body, const AString& material);
    void SetNonModel(id::ID body);
    // Makes a body added with AddBody a sheet.
    void SetSheet(id::ID body);
    void SetPortFaceAttribute(id::ID body);
    void SetModelLengthUnit(Units::FullUnitType unit) { m_LengthUnit = unit; }
    // The boxes of a geometry block (see the file comment), in model units. Answers the number
    // of boxes read; bad items are skipped and named in errors.
    int ReadBoxes(const io::CBlock& geometry, std::vector<AString>& errors);

    // --- queries outside the interfaces
    int Calls() const { return m_Calls; }
    int ExactQueries() const { return m_ExactQueries; }

    // --- ITerminalModel / IGeometryManager
    void GetParts(std::vector<const IPart*>& parts) const override;
    int GetBodyKind(id::ID body) const override;
    bool GetFaceBoundingBox(id::ID face, CBox3D& box) const override;
    const IPart* FindPart(id::ID body) const override;
    id::ID GetBodyOfFace(id::ID face) const override;
    id::ID GetBodyOfEdge(id::ID edge) const override;
    id::ID GetBodyOfVertex(id::ID vertex) const override;
    IInterrogationManager* GetInterrogationManager(const VariableValues*) const override
    {
        return const_cast<CBoxModel*>(this);
    }
    double GetModelTolerance(const VariableValues*) const override { return kTolerance; }
    Units::FullUnitType GetModelLengthUnit() const override { return m_LengthUnit; }
    bool GetFaceNormal(id::ID face, const CPos3D& at, CVec3D& normal) const override;
    bool GetFaceReferencePoint(id::ID face, CPos3D& point) const override;
    bool GetVertexPosition(id::ID vertex, CPos3D& point) const override;

    // --- IInterrogationManager
    void GetAllFacesOfBody(id::ID body, std::vector<id::ID>& faces) const override;
    bool DoFaceOverlaping(id::ID f1, id::ID f2, double tol) const override;
    bool AreFacesTouching(id::ID f1, id::ID f2) const override;
    int WhereInFace(id::ID face, const CPos3D& p, double tol) const override;
    int WhereInEdge(id::ID edge, const CPos3D& p) const override;
    void GetAllEdgesOfFace(id::ID face, std::vector<id::ID>& edges) const override;
    bool Get3DCoordinateByTOnEdge(id::ID edge, double t, CPos3D& p) const override;
    bool DoesFace1ContainsFace2(id::ID f1, id::ID f2) const override;
    double GetEdgeClearance(id::ID e1, id::ID e2) const override;
    bool FindEdgesOfFace1OnFace2(id::ID f1, id::ID f2, std::vector<id::ID>& edges1,
                                 std::vector<id::ID>& edges2, double tol) const override;
    bool FaceProperties(id::ID face, double& area, double& second, bool& flag, CPos3D& point) const override;
    bool IsSheetBody(id::ID body) const override;
    bool IsPlanarFace(id::ID face) const override;
    bool GetFaceCenterOfPlanarFace(id::ID face, CPos3D& center) const override;
    bool Get3DCoordinateByUVOnFace(id::ID face, double u, double v, CPos3D& point) const override;
    bool AllFacesAreCoplanar(const std::vector<id::ID>& faces) const override;
    void IsFaceOnBoundaryOfGivenSolids(const std::vector<id::ID>& solids,
                                       std::vector<std::pair<id::ID, bool>>& faces) const override;

private:
    struct Edge
    {
        id::ID body = id::invalidID;
        CPos3D a;
        CPos3D b;
        bool hasGeometry = true;
    };
    struct Face
    {
        id::ID body = id::invalidID;
        CBox3D box;
        std::vector<id::ID> edges;
        bool planar = true;
        CVec3D normal;
    };
    struct Vertex
    {
        id::ID body = id::invalidID;
        CPos3D p;
    };

    Part& NewPart(id::ID body, const AString& name, const AString& material, int kind, const CPos3D& lo,
                  const CPos3D& hi);
    Face& NewFace(id::ID face, id::ID body, const CPos3D& lo, const CPos3D& hi, bool withEdges);
    const Face* FindFace(id::ID face) const;
    // The axis of a flat box (-1 when no extent is zero).
    static int FlatAxis(const CBox3D& box);
    static double SegmentBoxDistance(const CPos3D& a0, const CPos3D& a1, const CPos3D& b0, const CPos3D& b1);
    void EdgesOn(id::ID f1, id::ID f2, std::vector<id::ID>& out) const;

    std::map<id::ID, Part> m_Parts;
    std::vector<id::ID> m_Order;
    std::map<id::ID, Face> m_Faces;
    std::map<id::ID, Edge> m_Edges;
    std::map<id::ID, Vertex> m_Vertices;
    Units::FullUnitType m_LengthUnit = Units::kMeter;
    mutable int m_Calls = 0;
    mutable int m_ExactQueries = 0;
};
