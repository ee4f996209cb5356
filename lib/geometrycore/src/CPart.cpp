#include "geometrycore/CPart.h"

#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometryManager.h"
#include "geometrycore/CGeometryManagerInstance.h"
#include "halvex/NativeKernel.h"

CPart::CPart(CGeomOperationsManager* manager) : m_pManager(manager) {}

CPart::CPart(std::unique_ptr<CGeometryOperation> first, const CPartAttributes& attributes,
             CGeomOperationsManager* manager)
    : m_pManager(manager), m_Attributes(attributes)
{
    m_Operations.push_back(std::move(first));
}

id::ID CPart::GetID() const
{
    return m_Operations.empty() ? id::invalidID : m_Operations.front()->GetID();
}

bool CPart::GetBodyBoundingBox(CBox3D& box) const
{
    CGeometryManagerInstance* main = m_pManager->GetGeometryManager()->GetMainInstance();
    const IBody* body = main ? main->GetBodyOfPart(GetID()) : nullptr;
    return body && body->GetBoundingBox(box);
}

io::ReadError CPart::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    if (!reading)
    {
        io::CBlock attributes(CPartAttributes::GetItemName());
        result += m_Attributes.DoDataExchange(attributes, false);
        block.AddBlock(std::move(attributes));
        io::CBlock operations("Operations");
        for (const auto& operation : m_Operations)
        {
            io::CBlock sub("Operation");
            result += operation->DoDataExchange(sub, false);
            operations.AddBlock(std::move(sub));
        }
        block.AddBlock(std::move(operations));
        return result;
    }
    if (io::CBlock* attributes = block.FindBlock(CPartAttributes::GetItemName()))
    {
        result += m_Attributes.DoDataExchange(*attributes, true);
    }
    else
    {
        result += io::kMissing;
    }
    io::CBlock* operations = block.FindBlock("Operations");
    if (!operations)
    {
        return io::kBadValue;
    }
    for (size_t i = 0; i < operations->Size(); ++i)
    {
        io::CBlock* sub = operations->GetItem(i).AsBlock();
        if (!sub)
        {
            continue;
        }
        io::ReadError error = io::kNoError;
        std::unique_ptr<CGeometryOperation> operation =
            CGeometryOperation::CreateFromBlock(*sub, m_pManager, error);
        if (!operation)
        {
            return io::kBadValue;
        }
        result += error;
        m_Operations.push_back(std::move(operation));
    }
    if (m_Operations.empty())
    {
        return io::kBadValue;
    }
    return result;
}
