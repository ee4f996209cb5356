#pragma once
// CGeometryEntityListOperation: a named, persistent list of face or object IDs in the history
// (type "EntityList", dependency kind 8). It makes no body, belongs to no part and has no
// reference coordinate system. Block "GeometryEntityListOperation": the dependency object's
// keys (no "ReferenceCoordSystemID"), then the "Attributes" sub-block with "Name" (missing:
// 2, the name kept).
//
// The built-in list "AllObjects" (ID id::initialID + 2) holds the model parts in ascending ID;
// the operations manager rebuilds it and never writes it; renaming it records nothing.
//
// Command information (the geometry manager's, inside an operation bracket): a rename snapshots
// the name and reports the list as an edited object or face list unless the same command made
// it (info type 2 either way); a parameter change reports an edited operation and an edited
// face or object list by the kind the list had before (info type 2, sub-type 4).

#include "geometrycore/CGeometryDependencyObject.h"
#include "geometrycore/CGeometryEntityListAttributes.h"
#include "geometrycore/CGeometryEntityListParameters.h"

class CGeometryEntityListOperation : public CGeometryDependencyObject
{
public:
    CGeometryEntityListOperation(id::ID objectID, CGeomOperationsManager* manager);

    const AString& GetName() const { return m_Attributes.m_Name; }
    // Renames the list: undoable through the operations manager's name delta state, except
    // for the built-in list, which is renamed without undo.
    void SetName(const AString& name);
    void SetNameWithoutUndo(const AString& name);
    CGeometryEntityListParameters* GetListParameters() const;
    // Validated copy of the record's values without undo; false (nothing changed) when invalid.
    bool ReplaceParameters(const COperationParameter& record);

    bool IsPartObject() const override { return false; }
    bool UsesReferenceCoordinateSystem() const override { return false; }
    AString GetItemName() const override { return "GeometryEntityListOperation"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

protected:
    std::unique_ptr<COperationParameter> CreateParameters() const override;

private:
private:
    // The undo snapshot and the report before a rename.
    void RecordAttributesForUndo();
    void RecordParameterEdit(CGeometryOrvaneCommandInfo& info) const override;

    CGeometryEntityListAttributes m_Attributes;
};
