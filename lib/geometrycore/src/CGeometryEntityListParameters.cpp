#include "geometrycore/CGeometryEntityListParameters.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"

#include <cstdint>
#include <limits>

namespace
{

const std::vector<AString> kEntityTypeNames = {"Face", "Edge", "Vertex", "Object", "Dummy"};

} // namespace

CGeometryEntityListParameters::CGeometryEntityListParameters(const IBasicGeometryManager* manager,
                                                             int entityType)
    : COperationParameter(manager), m_EntityType(entityType)
{
}

std::unique_ptr<COperationParameter> CGeometryEntityListParameters::Duplicate() const
{
    auto copy = std::make_unique<CGeometryEntityListParameters>(GetBasicGeometryManager(), kDummy);
    copy->CopyBase(*this);
    return copy;
}

void CGeometryEntityListParameters::Assign(const MUndoableObject* other)
{
    if (other == this)
    {
        return;
    }
    const auto* list = dynamic_cast<const CGeometryEntityListParameters*>(other);
    if (!BK_ASSERT_MSG(list != nullptr, "entityListPrms"))
    {
        return;
    }
    m_EntityIDs = list->m_EntityIDs;
    m_EntityType = list->m_EntityType;
}

bool CGeometryEntityListParameters::IsEqualForUndo(const MUndoableObject* other) const
{
    const auto* list = dynamic_cast<const CGeometryEntityListParameters*>(other);
    return list && list->m_EntityType == m_EntityType && list->m_EntityIDs == m_EntityIDs;
}

io::ReadError CGeometryEntityListParameters::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    int entityType = reading ? static_cast<int>(kDummy) : m_EntityType;
    result += io::DoDataExchangeEnum(block, reading, "EntityType", entityType, kEntityTypeNames);
    if (reading)
    {
        m_EntityType = entityType;
    }
    if (!reading)
    {
        io::CBlock_func& list = block.AddFunc("EntityList");
        for (id::ID entityID : m_EntityIDs)
        {
            list.AddValue(static_cast<long>(entityID));
        }
        return result;
    }
    const io::CBlock_func* list = block.FindFunc("EntityList");
    if (!list)
    {
        return io::kMissing;
    }
    std::vector<long> values;
    list->QueryUnamedValues(values);
    for (long value : values)
    {
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max())
        {
            result += io::kBadValue;
            continue;
        }
        BK_ASSERT_MSG(value != id::invalidID, "entityID != id::invalidID");
        m_EntityIDs.push_back(static_cast<id::ID>(value));
    }
    return result;
}
