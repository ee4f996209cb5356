#pragma once
// CPlane3DDefinition: a plane of the model as the operations manager's plane registry holds
// it: its ID, name and colour (red << 16 | green << 8 | blue, each component clamped to
// 0..255). Renaming and recolouring snapshot the attributes for undo and report the plane as
// edited; the name server follows through the manager's name delta state. Block
// "GeometryPlane" holding "ID" and the "Attributes" sub-block ("Name", "Color").
//
// CCSPlane3DDefinition: one of the three principal planes (type 0 "XY", 1 "YZ", 2 "ZX") every
// coordinate system carries. Its name is composed from the system's current name
// ("CS1:XY", "CS1:YZ", "CS1:XZ"); renaming or recolouring it asserts "0" and changes
// nothing. Principal planes are never written: they are rebuilt from their systems. Block
// "CSGeometryPlane": "ID", "PlaneType", "RefCSID" (a system not found binds to the global one).

#include "geometrycore/CPlaneAttributes.h"

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"

class CGeomOperationsManager;

class CPlane3DDefinition
{
public:
    CPlane3DDefinition(id::ID planeID, CGeomOperationsManager* manager) : m_ID(planeID), m_pManager(manager)
    {
    }
    virtual ~CPlane3DDefinition() = default;

    id::ID GetID() const { return m_ID; }
    virtual AString GetName() const { return m_Attributes.m_Name; }
    virtual bool SetName(const AString& name);
    int GetColor() const { return m_Attributes.m_Color; }
    void GetColor(int& red, int& green, int& blue) const;
    // The previous colour; -1 (nothing changed) where recolouring is not supported.
    virtual int SetColor(int color);
    virtual bool SetColor(int red, int green, int blue);
    virtual bool IsCSPlane() const { return false; }
    virtual AString GetItemName() const { return "GeometryPlane"; }
    virtual io::ReadError DoDataExchange(io::CBlock& block, bool reading);

protected:
    CGeomOperationsManager* GetOperationsManager() const { return m_pManager; }
    id::ID m_ID;

private:
    CGeomOperationsManager* m_pManager;
    // The undo snapshot and the report (an edited plane, info type 2) before a change.
    void RecordAttributesForUndo();
    CPlaneAttributes m_Attributes;
};

class CCSPlane3DDefinition : public CPlane3DDefinition
{
public:
    static constexpr int kXY = 0;
    static constexpr int kYZ = 1;
    static constexpr int kZX = 2;

    CCSPlane3DDefinition(id::ID planeID, CGeomOperationsManager* manager, id::ID csID, int planeType)
        : CPlane3DDefinition(planeID, manager), m_CSID(csID), m_PlaneType(planeType)
    {
    }

    id::ID GetCoordinateSystemID() const { return m_CSID; }
    int GetPlaneType() const { return m_PlaneType; }
    AString GetName() const override;
    bool SetName(const AString& name) override;
    int SetColor(int color) override;
    bool SetColor(int red, int green, int blue) override;
    bool IsCSPlane() const override { return true; }
    AString GetItemName() const override { return "CSGeometryPlane"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

private:
    id::ID m_CSID;
    int m_PlaneType;
};
