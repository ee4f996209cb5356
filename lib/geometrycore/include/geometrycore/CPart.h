#pragma once
// CPart: a part of the model: its attributes and the ordered operations of its history. The
// part's ID is the ID of its first operation. Block: the "Attributes" sub-block, then
// "Operations" with one "Operation" sub-block per operation in order.

#include "geometrycore/CGeometryOperation.h"
#include "geometrycore/CPartAttributes.h"
#include "geomkernel/IPart.h"

#include <memory>
#include <vector>

class CGeomOperationsManager;

class CPart : public IPart
{
public:
    explicit CPart(CGeomOperationsManager* manager);
    CPart(std::unique_ptr<CGeometryOperation> first, const CPartAttributes& attributes,
          CGeomOperationsManager* manager);

    id::ID GetID() const override;
    AString GetName() const override { return m_Attributes.m_Name; }
    std::uint32_t GetFlags() const override { return m_Attributes.m_Flags; }
    AString GetMaterialName() const override { return m_Attributes.m_MaterialName; }
    bool GetBodyBoundingBox(CBox3D& box) const override;

    CPartAttributes& Attributes() { return m_Attributes; }
    const CPartAttributes& Attributes() const { return m_Attributes; }
    const std::vector<std::unique_ptr<CGeometryOperation>>& GetOperations() const { return m_Operations; }
    CGeometryOperation* GetLastOperation() const
    {
        return m_Operations.empty() ? nullptr : m_Operations.back().get();
    }

    // Reading: -1 when an operation could not be made (the part is unusable).
    io::ReadError DoDataExchange(io::CBlock& block, bool reading);

private:
    CGeomOperationsManager* m_pManager;
    CPartAttributes m_Attributes;
    std::vector<std::unique_ptr<CGeometryOperation>> m_Operations;
};
