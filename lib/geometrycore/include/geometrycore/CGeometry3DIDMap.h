#pragma once
// CGeometry3DIDMap: the table behind IGeometry3DIDMap. A lookup of an ID that is not in its
// table gives the ID itself when the map keeps unmapped IDs, id::invalidID otherwise; a name
// lookup gives the name itself. A setter whose key is present reports it and overwrites.
// CopyFrom and MergeFrom carry the part, face, edge, one-to-many edge, vertex, operation and
// part-name tables only (not the user-defined-model, coordinate-system-name and local
// transform tables, nor the keep flag).

#include "geometrycore/IGeometry3DIDMap.h"

#include <map>

class IBody;

class CGeometry3DIDMap final : public IGeometry3DIDMap
{
public:
    explicit CGeometry3DIDMap(bool keepUnmappedIDs) : m_KeepUnmappedIDs(keepUnmappedIDs) {}

    void CopyFrom(const IGeometry3DIDMap& other) override;
    void MergeFrom(const IGeometry3DIDMap& other) override;
    id::ID GetNewPartID(id::ID oldID) const override { return Lookup(m_PartIDMap, oldID); }
    id::ID GetNewFaceID(id::ID oldID) const override { return Lookup(m_FaceIDMap, oldID); }
    id::ID GetNewEdgeID(id::ID oldID) const override { return Lookup(m_EdgeIDMap, oldID); }
    id::ID GetNewVertexID(id::ID oldID) const override { return Lookup(m_VertexIDMap, oldID); }
    id::ID GetNewOperationID(id::ID oldID) const override { return Lookup(m_OperationIDMap, oldID); }
    id::ID GetNewUserDefinedModelID(id::ID oldID) const override { return Lookup(m_UDMIDMap, oldID); }
    id::ID GetNewEntityID(id::ID oldID, int entityType) const override;
    AString GetNewPartName(const AString& oldName) const override;
    AString GetNewCoordinateSystemName(const AString& oldName) const override;
    // The stored transform; a missing one is reported, stored as the identity and returned.
    CTransf3D GetLocalCSTransform(id::ID newPartID) override;
    bool HasOne2ManyIDs(int entityType) const override;
    bool GetNewEdgeIDs(std::vector<id::ID>& newIDs, id::ID oldID) const override;

    void SetNewPartID(id::ID oldID, id::ID newID);
    void SetNewFaceID(id::ID oldID, id::ID newID);
    void SetNewEdgeID(id::ID oldID, id::ID newID);
    // An empty list does nothing.
    void SetNewEdgeIDs(id::ID oldID, const std::vector<id::ID>& newIDs);
    void SetNewVertexID(id::ID oldID, id::ID newID);
    void SetNewOperationID(id::ID oldID, id::ID newID);
    // The name the renumbering of history objects uses (RenumberIDs).
    void AddOperationID(id::ID oldID, id::ID newID) { SetNewOperationID(oldID, newID); }
    void SetNewUserDefinedModelID(id::ID oldID, id::ID newID) { m_UDMIDMap[oldID] = newID; }
    void SetNewPartName(const AString& oldName, const AString& newName);
    void SetNewCoordinateSystemName(const AString& oldName, const AString& newName);
    void SetLocalCSTransform(id::ID newPartID, const CTransf3D& transform);

    // Pairs the IDs of two bodies of equal topology position by position (the body, then
    // faces, edges and vertices in the kernel's order). A length mismatch is reported and
    // pairing stops at the shorter list; old entities without an ID are skipped.
    void AddBodyMapping(const IBody& oldBody, const IBody& newBody);
    // Maps every part, face, edge, vertex and operation entry to itself; the largest old ID
    // (id::invalidID for an empty map).
    id::ID MapToSelfAndGetMaxID();

    bool KeepsUnmappedIDs() const { return m_KeepUnmappedIDs; }

private:
    using IDMap = std::map<id::ID, id::ID>;
    id::ID Lookup(const IDMap& map, id::ID oldID) const;

    IDMap m_PartIDMap;
    IDMap m_FaceIDMap;
    IDMap m_EdgeIDMap;
    IDMap m_VertexIDMap;
    IDMap m_OperationIDMap;
    IDMap m_UDMIDMap;
    std::map<id::ID, std::vector<id::ID>> m_EdgeIDOne2ManyMap;
    std::map<AString, AString> m_PartNameMap;
    std::map<AString, AString> m_CoordinateSystemNameMap;
    std::map<id::ID, CTransf3D> m_LocalCSTransformMap;
    bool m_KeepUnmappedIDs;
};
