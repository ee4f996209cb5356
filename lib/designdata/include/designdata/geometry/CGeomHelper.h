#pragma once
// CGeomHelper: collects the bodies and faces of an entity assignment through the design's
// geometry (IGeometryManager) in one design variation.

#include "basekit/geom/Pos3D.h"
#include "basekit/id/ID.h"
#include "designdata/geometry/IGeometryManager.h"

#include <vector>

class CEntityIDList;
class CGeometryPosition;
class IInterrogationManager;
class VariableValues;

class CGeomHelper
{
public:
    CGeomHelper(const IGeometryManager* geometry, const VariableValues* variation)
        : m_pGeometry(geometry), m_pVariation(variation)
    {
    }

    // Empties ids, then appends per entity in list order the identifier of its body (a body
    // itself; a face, edge or vertex mapped to its owner, id::invalidID when unknown), repeats
    // kept. Other kinds add nothing.
    void CollectBodyIDs(std::vector<id::ID>& ids, const CEntityIDList& entities) const;
    // Empties ids, then appends face identifiers: all faces of an assigned body, an assigned
    // face itself.
    void CollectFaceIDs(std::vector<id::ID>& ids, const CEntityIDList& entities) const;
    // Empties ids, then appends edge identifiers: all edges of an assigned body's faces and of
    // an assigned face, an assigned edge itself.
    void CollectEdgeIDs(std::vector<id::ID>& ids, const CEntityIDList& entities) const;

    // The point of a position in model length units (metres when si is set): an edge centre
    // at t = 0.5 of its edge, a point on an edge at its t, a vertex's position, a point on a
    // face at its (u, v), a face centre; an absolute position's SI Values converted to model
    // units. False when the geometry cannot give the point (its entity is gone).
    [[nodiscard]] bool EvaluatePosition(const CGeometryPosition& position, CPos3D& point,
                                        bool si = false) const;
    // Whether the position can still be evaluated on the model.
    bool IsPositionValid(const CGeometryPosition& position) const;
    // The factor from model length units to metres (1 without a geometry).
    double GetModelToSIFactor() const;
    IInterrogationManager* GetInterrogation() const;

private:
    const IGeometryManager* m_pGeometry;
    const VariableValues* m_pVariation;
};
