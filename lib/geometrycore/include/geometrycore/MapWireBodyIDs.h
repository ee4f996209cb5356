#pragma once
// MapWireBodyIDs: carries the IDs of an old wire body (or a sheet of one face) over to a body
// rebuilt from it by other means than its operation, by geometry and topology.
//
// The body pair is entered first. The bodies must have the same number of faces, at most one
// (else false, with only the body pair entered). Edges are matched in four passes from strict
// to loose (ordered vertices with the vertex tolerances and midpoints; ordered vertices with
// the fixed tolerance; unordered vertices with midpoints; unordered vertices), tolerance 1e-6,
// factor 2, adjacent faces compared after the new face IDs are translated to the old ones.
// An old circular or elliptic edge left over takes every remaining straight new edge whose
// vertices lie on it (one ID, or an ascending one-to-many entry). Vertices match in two
// passes, within 1e-6 and then just below 1e-4. Unmatched edges and vertices only raise the
// assertions "oldEdges.empty()" and "oldVers.size() <= 1".

class CGeometry3DIDMap;
class IBody;

[[nodiscard]] bool MapWireBodyIDs(const IBody* oldBody, const IBody* newBody, CGeometry3DIDMap* idMap);
