#pragma once
// Lumped-port dimensions: the length (along the current) and width (across it) in metres of
// every lumped port, measured on the evaluated geometry for the port calibration, with the
// geometric tests they rest on (rectangular face, overlapping edges, intersecting segments,
// an edge touching a face). Tolerance 1e-6 in model units throughout.
//
// The geometry's interrogation object answers the face and edge queries; the straight-edge
// flag and the model's length unit come through IEdgeFaceInterrogation, which it implements
// as well (found by dynamic_cast; without it nothing is measured). Containment answers are the
// bit sets of IInterrogationManager.

#include "basekit/geom/Pos3D.h"
#include "basekit/id/ID.h"
#include "designdata/design/IInterrogationManager.h"

#include <map>
#include <utility>
#include <vector>

class CBoundaryMgr;
class VariableValues;

class IEdgeFaceInterrogation : public IInterrogationManager
{
public:
    // Whether the edge is a straight segment; false for an unknown edge.
    virtual bool EdgeProperties(id::ID edgeID, bool& straight) const = 0;
    // The model's length unit (a Units::FullUnitType code).
    virtual int GetModelLengthUnits() const = 0;
};

namespace lumpedport
{

inline constexpr double kTolerance = 1e-6;

using DimensionMap = std::map<id::ID, std::pair<double, double>>;

// The interrogation of the boundary manager's geometry for the variation, or null.
const IEdgeFaceInterrogation* GetEdgeFaceInterrogation(const CBoundaryMgr& boundaries,
                                                       const VariableValues* variation);

// True when the boundary is assigned to exactly one face with four straight, consecutively
// perpendicular edges; area in square metres.
bool GetRectangularFaceArea(const CBoundaryMgr& boundaries, id::ID boundaryID,
                            const VariableValues* variation, double& area, id::ID& faceID);
bool EdgesOverlap(const IEdgeFaceInterrogation& geometry, id::ID edgeA, id::ID edgeB);
// Segments p1-p2 and p3-p4. Parallel segments intersect when they are collinear and share a
// point; a degenerate segment (a point) intersects when the point lies on the other.
bool SegmentsIntersect(const CPos3D& p1, const CPos3D& p2, const CPos3D& p3, const CPos3D& p4);
bool EdgeTouchesFace(const IEdgeFaceInterrogation& geometry, id::ID faceID, id::ID edgeID);

// Length and width of one lumped port (kind 4, port data). Modal designs measure along mode
// 0's integration line; terminal designs across the port's single terminal.
bool GetLumpedPortDimensions(const CBoundaryMgr& boundaries, const VariableValues* variation, id::ID portID,
                             bool drivenModal, double& length, double& width);
// Clears the map and enters every lumped port that can be measured.
void ComputeLumpedPortDimensions(const CBoundaryMgr& boundaries, const VariableValues* variation,
                                 bool drivenModal, DimensionMap& dimensions);

} // namespace lumpedport
