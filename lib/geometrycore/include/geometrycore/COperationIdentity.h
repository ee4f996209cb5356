#pragma once
// COperationIdentity: the persistent IDs an operation gives its body: the body ID (when the
// identity names the body), the IDs of the entities the operation names (per kind, a map from
// name to ID) and one consecutive block of IDs per kind for the unnamed ones, with the body's
// topology counts as they were when the IDs were handed out.
//
// Draw order (DrawNewIDs): body, named faces, named edges, named vertices (each in name
// order), then the blocks of unnamed faces, edges and vertices. A block of n IDs is
// start .. start + n - 1 with start the FIRST ID drawn (also when drawn from another server).
// ApplyIDs gives named entities their stored IDs whatever their order and the unnamed ones,
// in the body's order, the block's IDs.
//
// Block "OperationIdentity": the "Topology" sub-block (missing: -1), "BodyID", "StartFaceID",
// "StartEdgeID", "StartVertexID" (missing: -1), "NumNewFaces", "NumNewEdges",
// "NumNewVertices" (missing: the topology's counts), "FaceNameAndIDMap",
// "EdgeNameAndIDMap", "VertexNameAndIDMap" (function items of name = ID; missing: empty).

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "halvex/NativeKernel.h"

#include <map>
#include <set>
#include <vector>

class CGeometry3DIDMap;
class CGeometryOperation;
class CGeomOperationsManager;
class IEditableBody;
class OrvaneRangedIDServerManager;

class COperationIdentity
{
public:
    static constexpr int kInvalidCount = -1;
    using NameMap = std::map<AString, id::ID>;

    explicit COperationIdentity(OrvaneRangedIDServerManager* idServer, bool namesBody = true);
    virtual ~COperationIdentity() = default;
    COperationIdentity(const COperationIdentity&) = default;
    COperationIdentity& operator=(const COperationIdentity&) = default;

    bool NamesBody() const { return m_NamesBody; }
    // The names of the entities of each kind the operation names (none here).
    virtual void GetNamedFaceNames(std::set<AString>& names) const { names.clear(); }
    virtual void GetNamedEdgeNames(std::set<AString>& names) const { names.clear(); }
    virtual void GetNamedVertexNames(std::set<AString>& names) const { names.clear(); }

    // ---- the protocol --------------------------------------------------------------------------
    // Records the topology, the named entities (IDs invalid) and the unnamed counts (entities
    // without a name and without an ID).
    void RecordBody(const IBody& body);
    void DrawNewIDs();
    // Draws IDs for named entities without one and new unnamed blocks; the body ID stays.
    void DrawMissingIDs();
    // New unnamed blocks from another server (this identity's server stays).
    void DrawUnnamedIDsFrom(OrvaneRangedIDServerManager& server);
    // Writes the IDs onto the body; false (nothing written) when the body's face, edge or
    // vertex counts differ from the recorded topology.
    [[nodiscard]] bool ApplyIDs(IEditableBody& body) const;
    // ApplyIDs, then every entity's name is cleared.
    [[nodiscard]] bool ApplyIDsAndClearNames(IEditableBody& body) const;
    // A new body: records it, draws its IDs (the body ID given when valid) and applies them.
    void AssignNewIDs(IEditableBody& body, id::ID bodyID);
    // Consistency of the stored IDs: counts with their starts, no ID twice across kinds, no
    // negative ID, and the recorded topology equal to the operation's body in the main
    // instance (when it has one).
    bool ValidateIDs(const CGeometryOperation* operation) const;
    bool OwnsID(id::ID entityID) const;
    bool IsEquivalent(const COperationIdentity& other) const;
    // Takes the other's topology and counts; a named map of another size takes the other's
    // names (a name present before keeps its ID). IDs otherwise stay.
    void CopyFrom(const COperationIdentity& other);
    // Renumbering into the operations manager's ID space: new IDs drawn from its server in the
    // draw order (body, named faces, edges, vertices, then the unnamed blocks), each old ID
    // entered into the map against its new one; the identity then draws from that server.
    void ReassignIDs(CGeometry3DIDMap& map, CGeomOperationsManager& manager);
    // A body arriving with the IDs of another model: its named entities become the named maps,
    // the others the unnamed counts; new IDs are drawn as in ReassignIDs and every current ID
    // of the body is entered into the map against its new one. The identity must hold no IDs
    // yet (asserted; nothing happens then).
    void AssignIDsFromBody(CGeometry3DIDMap& map, CGeomOperationsManager& manager, const IBody& body);
    // A body whose topology no longer matches: the identity takes its shape, keeps its body ID
    // and named IDs, draws what is missing (never renumbers) and applies the IDs.
    void AdoptBody(IEditableBody& body);

    // ---- queries -------------------------------------------------------------------------------
    bool IsEmpty() const { return m_NumUnnamed[0] == kInvalidCount && m_Named[0].empty(); }
    id::ID GetBodyID() const { return m_BodyID; }
    const TopologyCounts& GetTopology() const { return m_Topology; }
    const NameMap& GetNamedFaces() const { return m_Named[0]; }
    id::ID GetStartUnnamedFaceID() const { return m_StartUnnamed[0]; }
    int GetNumOfUnnamedFaces() const { return m_NumUnnamed[0]; }
    id::ID GetStartUnnamedEdgeID() const { return m_StartUnnamed[1]; }
    int GetNumOfUnnamedEdges() const { return m_NumUnnamed[1]; }
    // The IDs of a kind: named ones in name order, then the unnamed block.
    std::vector<id::ID> GetFaceIDs() const { return KindIDs(0); }
    std::vector<id::ID> GetEdgeIDs() const { return KindIDs(1); }
    std::vector<id::ID> GetVertexIDs() const { return KindIDs(2); }
    // Every ID the identity holds (announced to the ID server after a read).
    std::vector<id::ID> GetAllIDs() const;

    io::ReadError DoDataExchange(io::CBlock& block, bool reading);

private:
    // Draws new IDs for the named maps and the unnamed blocks from the server and enters the
    // old-to-new pairs (old named IDs as stored, old unnamed IDs from the given lists).
    void DrawAndMapFrom(CGeometry3DIDMap& map, OrvaneRangedIDServerManager& server,
                        const std::vector<id::ID> (&oldUnnamed)[3]);
    id::ID DrawBlock(int count, OrvaneRangedIDServerManager& server) const;
    // The body's topology, this identity's named entities and the unnamed counts, into target.
    void RecordInto(const IBody& body, COperationIdentity& target) const;
    std::vector<id::ID> KindIDs(int kind) const;

    OrvaneRangedIDServerManager* m_pIDServer;
    bool m_NamesBody;
    TopologyCounts m_Topology{-1, -1, -1, -1, -1, -1, -1, -1};
    id::ID m_BodyID = id::invalidID;
    id::ID m_StartUnnamed[3] = {id::invalidID, id::invalidID, id::invalidID};
    NameMap m_Named[3];
    int m_NumUnnamed[3] = {kInvalidCount, kInvalidCount, kInvalidCount};
};
