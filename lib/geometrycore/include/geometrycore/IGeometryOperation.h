#pragma once
// IGeometryOperation: what every object of the modelling history is (an operation, a
// coordinate system, a plane, a point, an entity list) and its operation type: the row of the
// fixed table whose type name the project stores under "OperationType" and whose command name
// names the object in messages.

#include "basekit/AString.h"
#include "basekit/id/ID.h"

class IGeometryOperation
{
public:
    enum OperationType : int
    {
        kBox = 0,
        kCylinder,
        kTorus,
        kSphere,
        kCone,
        kHelix,
        kPolyhedron,
        kPoint,
        kLine,
        kPolyline,
        kRectangle = 10,
        kCircle,
        kArc,
        kEllipse,
        kSpiral,
        kRegularPolygon,
        kBondwire,
        kNativeBody,
        kExternalBody,
        kDuplicateBodyAlongLine,
        kDuplicateBodyAroundAxis = 20,
        kDuplicateBodyMirror,
        kMirror,
        kScale,
        kMove,
        kRotate,
        kUnite,
        kSubstract,
        kIntersect,
        kImprint,
        kImprintProjection = 30,
        kSweepAroundAxis,
        kSweepAlongVector,
        kSweepAlongPath,
        kSweepAlongPathWTwist,
        kCoverLines,
        kCoverSurfaces,
        kUncoverFaces,
        kDetachFaces,
        kDetachFacesFrom,
        kDetachEdges = 40,
        kDetachEdgesFrom,
        kMoveFaces,
        kMoveEdges,
        kSplit,
        kSplitFrom,
        kSplitEdit,
        kSection,
        kConnect,
        kStitch,
        kStitchFrom = 50,
        kSeparate,
        kSeparateFrom,
        kOffsetFaces,
        kFillet,
        kChamfer,
        kThickenSheet,
        kCreateExternalCoordinateSystem,
        kCreateRelativeCoordinateSystem,
        kCreateFaceCoordinateSystem,
        kCreateGlobalCoordinateSystem = 60,
        kCreatePartCoordinateSystem,
        kCloneFrom,
        kSectionFrom,
        kCloneTo,
        kSectionTo,
        kDuplicateAlongLine,
        kDuplicateAlongLineEdit,
        kDuplicateAroundAxis,
        kDuplicateAroundAxisEdit,
        kDuplicateMirror = 70,
        kFaceCSPlaceHolder,
        kPlane,
        kEntityList,
        kBodyFromFace,
        kBodyFromFaceFrom,
        kBodyFromEdge,
        kBodyFromEdgeFrom,
        kUserDefinedPrimitive,
        kEquationBasedCurve,
        kEquationBasedSurface = 80,
        kRegion,
        kSheetThicken,
        kSweepFaceAlongNormal,
        kSweepFaceAlongNormalFrom,
        kWrapSheet,
        kCreateObjectCoordinateSystem,
        kObjectCSPlaceHolder,
        kCustomGeometryOperation,
    };
    static constexpr int kNumOperationTypes = 89;

    // Dependency kinds.
    static constexpr int kCoordinateSystemKind = 7;
    static constexpr int kPrimitiveKind = 9;

    virtual ~IGeometryOperation() = default;
    virtual id::ID GetID() const = 0;
    virtual OperationType GetOperationType() const = 0;
};

// The type name of a row (what the project stores), and its command name; empty outside
// 0..88.
AString GetOperationTypeName(int type);
AString GetOperationCommandName(int type);
// The row whose type name is exactly name (case and every character); -1 when none.
int FindOperationType(const AString& name);
