#pragma once
// COperationIdentity: the persistent IDs an operation gives its body: the body ID and the IDs
// of its faces, edges and vertices in the kernel's order. A new body gets new IDs from the
// operations manager's ID server (AssignNewIDs); a body built again gets the stored ones
// (ApplyIDs) when its topology still matches. Block "OperationIdentity".

#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"

#include <vector>

class IEditableBody;
class OrvaneRangedIDServerManager;

class COperationIdentity
{
public:
    explicit COperationIdentity(OrvaneRangedIDServerManager* idServer, bool namesBody = true);

    // Records the body's topology and hands out new IDs for the body (when the identity names
    // it) and its faces, edges and vertices; writes them onto the body.
    void AssignNewIDs(IEditableBody& body, id::ID bodyID);
    // Writes the stored IDs onto a body built again; false (nothing written) when the body's
    // entity counts differ from the stored ones.
    [[nodiscard]] bool ApplyIDs(IEditableBody& body) const;
    bool IsEmpty() const { return m_FaceIDs.empty() && m_EdgeIDs.empty() && m_VertexIDs.empty(); }

    id::ID GetBodyID() const { return m_BodyID; }
    const std::vector<id::ID>& GetFaceIDs() const { return m_FaceIDs; }
    const std::vector<id::ID>& GetEdgeIDs() const { return m_EdgeIDs; }
    const std::vector<id::ID>& GetVertexIDs() const { return m_VertexIDs; }
    // Every ID the identity holds (announced to the ID server after a read).
    std::vector<id::ID> GetAllIDs() const;

    io::ReadError DoDataExchange(io::CBlock& block, bool reading);

private:
    OrvaneRangedIDServerManager* m_pIDServer;
    bool m_NamesBody;
    id::ID m_BodyID = id::invalidID;
    std::vector<id::ID> m_FaceIDs;
    std::vector<id::ID> m_EdgeIDs;
    std::vector<id::ID> m_VertexIDs;
};
