#include "geometrycore/IGeometryOperation.h"

namespace
{

struct Row
{
    const char* type;
    const char* command;
};

// nullptr: the command name is the type name; "+": "Create" followed by the type name.
constexpr Row kRows[IGeometryOperation::kNumOperationTypes] = {
    {"Box", "+"},
    {"Cylinder", "+"},
    {"Torus", "+"},
    {"Sphere", "+"},
    {"Cone", "+"},
    {"Helix", "+"},
    {"Polyhedron", "CreateRegularPolyhedron"},
    {"Point", "+"},
    {"Line", "+"},
    {"Polyline", "+"},
    {"Rectangle", "+"},
    {"Circle", "+"},
    {"Arc", "+"},
    {"Ellipse", "+"},
    {"Spiral", "+"},
    {"RegularPolygon", "+"},
    {"Bondwire", "CreateBondWire"},
    {"NativeBody", "Import"},
    {"ExternalBody", "CreateUserDefinedModel"},
    {"DuplicateBodyAlongLine", nullptr},
    {"DuplicateBodyAroundAxis", nullptr},
    {"DuplicateBodyMirror", nullptr},
    {"Mirror", nullptr},
    {"Scale", nullptr},
    {"Move", nullptr},
    {"Rotate", nullptr},
    {"Unite", nullptr},
    {"Substract", "Subtract"},
    {"Intersect", nullptr},
    {"Imprint", nullptr},
    {"ImprintProjection", nullptr},
    {"SweepAroundAxis", nullptr},
    {"SweepAlongVector", nullptr},
    {"SweepAlongPath", nullptr},
    {"SweepAlongPathWTwist", "SweepAlongPathWithTwist"},
    {"CoverLines", nullptr},
    {"CoverSurfaces", nullptr},
    {"UncoverFaces", nullptr},
    {"DetachFaces", nullptr},
    {"DetachFacesFrom", nullptr},
    {"DetachEdges", nullptr},
    {"DetachEdgesFrom", nullptr},
    {"MoveFaces", nullptr},
    {"MoveEdges", nullptr},
    {"Split", nullptr},
    {"SplitFrom", nullptr},
    {"SplitEdit", nullptr},
    {"Section", nullptr},
    {"Connect", nullptr},
    {"Stitch", nullptr},
    {"StitchFrom", nullptr},
    {"Separate", "SeparateBody"},
    {"SeparateFrom", nullptr},
    {"OffsetFaces", nullptr},
    {"Fillet", nullptr},
    {"Chamfer", nullptr},
    {"ThickenSheet", nullptr},
    {"CreateExternalCoordinateSystem", "CreateExternalCS"},
    {"CreateRelativeCoordinateSystem", "CreateRelativeCS"},
    {"CreateFaceCoordinateSystem", "CreateFaceCS"},
    {"CreateGlobalCoordinateSystem", "CreateGlobalCS"},
    {"CreatePartCoordinateSystem", "CreateSnappedCS"},
    {"CloneFrom", nullptr},
    {"SectionFrom", nullptr},
    {"CloneTo", nullptr},
    {"SectionTo", nullptr},
    {"DuplicateAlongLine", nullptr},
    {"DuplicateAlongLineEdit", nullptr},
    {"DuplicateAroundAxis", nullptr},
    {"DuplicateAroundAxisEdit", nullptr},
    {"DuplicateMirror", nullptr},
    {"FaceCSPlaceHolder", "CreateFaceCS"},
    {"Plane", "CreateCutplane"},
    {"EntityList", "+"},
    {"BodyFromFace", "CreateObjectFromFaces"},
    {"BodyFromFaceFrom", "CreateObjectFromFaces"},
    {"BodyFromEdge", "CreateObjectFromEdges"},
    {"BodyFromEdgeFrom", "CreateObjectFromEdges"},
    {"UserDefinedPrimitive", "CreateUserDefinedPart"},
    {"EquationBasedCurve", "CreateEquationCurve"},
    {"EquationBasedSurface", "CreateEquationSurface"},
    {"Region", "+"},
    {"SheetThicken", nullptr},
    {"SweepFaceAlongNormal", nullptr},
    {"SweepFaceAlongNormalFrom", nullptr},
    {"WrapSheet", nullptr},
    {"CreateObjectCoordinateSystem", "CreateObjectCS"},
    {"ObjectCSPlaceHolder", "CreateObjectCS"},
    {"CustomGeometryOperation", "+"},
};

bool InRange(int type)
{
    return type >= 0 && type < IGeometryOperation::kNumOperationTypes;
}

} // namespace

AString GetOperationTypeName(int type)
{
    return InRange(type) ? AString(kRows[type].type) : AString();
}

AString GetOperationCommandName(int type)
{
    if (!InRange(type))
    {
        return AString();
    }
    const Row& row = kRows[type];
    if (!row.command)
    {
        return row.type;
    }
    if (AString(row.command) == "+")
    {
        return AString("Create") + row.type;
    }
    return row.command;
}

int FindOperationType(const AString& name)
{
    for (int type = 0; type < IGeometryOperation::kNumOperationTypes; ++type)
    {
        if (name == kRows[type].type)
        {
            return type;
        }
    }
    return -1;
}
