#pragma once
// CCoordinateSystemAttributes: what every coordinate system carries besides its definition: its
// name and the user-defined model that owns it (id::invalidID for none). Undoable on its own;
// Assign and copy assignment take the name and the model, not the manager. Block "Attributes":
// "Name", then (with a manager) "UDMId" as an integer; a missing "UDMId" keeps the model and
// does not count. Without a manager the exchange stops after the name (asserted).

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/undo/MUndoableObject.h"

class IBasicGeometryManager;
class IGeometry3DIDMap;

class CCoordinateSystemAttributes : public MUndoableObject
{
public:
    explicit CCoordinateSystemAttributes(const IBasicGeometryManager* manager = nullptr)
        : m_pBasicGeomManager(manager)
    {
        ReadUndoableFromStorage();
    }
    CCoordinateSystemAttributes(const CCoordinateSystemAttributes&) = default;
    CCoordinateSystemAttributes& operator=(const CCoordinateSystemAttributes& other)
    {
        m_Name = other.m_Name;
        m_UDMId = other.m_UDMId;
        return *this;
    }

    MUndoableObject* Clone() const override { return new CCoordinateSystemAttributes(*this); }
    void Assign(const MUndoableObject* other) override;
    bool IsEqualForUndo(const MUndoableObject* other) const override;
    void MapIDs(IGeometry3DIDMap& map);
    static AString GetItemName() { return "Attributes"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading);

    AString m_Name;
    id::ID m_UDMId = id::invalidID;

private:
    const IBasicGeometryManager* m_pBasicGeomManager;
};
