#pragma once
// CPoint3DDefinition: a point of the model as the operations manager's point registry holds it:
// the point operation that computes it (owned) and its name and colour (CPointAttributes).
// Renaming and recolouring snapshot the attributes for undo and report the point as edited
// (info type 2); the name server follows through the manager's name delta state.
//
// Block "GeometryPoint": the "Attributes" sub-block (missing: 2), then the "Operation"
// sub-block (missing: -1; it must hold a point operation). ReadPointDefinition drops a
// definition whose read gives -1.

#include "geometrycore/CPlaneAttributes.h"
#include "geometrycore/CPointOperation.h"

#include <memory>

class CGeomOperationsManager;

class CPoint3DDefinition
{
public:
    CPoint3DDefinition(std::unique_ptr<CPointOperation> operation, CGeomOperationsManager* manager);
    // For reading: no operation yet.
    explicit CPoint3DDefinition(CGeomOperationsManager* manager) : m_pManager(manager) {}

    // The point operation's ID (assertion "m_operation" and id::invalidID without one).
    id::ID GetID() const;
    const AString& GetName() const { return m_Attributes.m_Name; }
    void SetName(const AString& name);
    // The rename of the operations manager: the old name handed on is empty.
    void Rename(const AString& name);
    int GetColorValue() const { return m_Attributes.m_Color; }
    // The previous colour.
    int SetColorValue(int color);
    void GetColor(int& red, int& green, int& blue) const { m_Attributes.GetColor(red, green, blue); }
    [[nodiscard]] bool SetColor(int red, int green, int blue);
    // The position the main instance holds for the point; false when none.
    [[nodiscard]] bool GetPosition(CPos3D& position) const;
    CPointOperation* GetPointOperation() const { return m_Operation.get(); }

    static AString GetItemName() { return "GeometryPoint"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading);
    // A definition read from the block; null (and -1 added to result) when the read gives -1.
    static std::unique_ptr<CPoint3DDefinition> ReadPointDefinition(CGeomOperationsManager* manager,
                                                                   io::CBlock& block, io::CReadError& result);

private:
    void RecordEdit();
    void ApplyName(const AString& oldName, const AString& name);

    CPointAttributes m_Attributes;
    CGeomOperationsManager* m_pManager;
    std::unique_ptr<CPointOperation> m_Operation;
};
