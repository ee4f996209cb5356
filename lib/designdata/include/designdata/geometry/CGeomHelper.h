#pragma once
// CGeomHelper: collects the bodies and faces of an entity assignment through the design's
// geometry (IGeometryManager) in one design variation.

#include "basekit/id/ID.h"
#include "designdata/geometry/IGeometryManager.h"

#include <vector>

class CEntityIDList;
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

private:
    const IGeometryManager* m_pGeometry;
    const VariableValues* m_pVariation;
};
