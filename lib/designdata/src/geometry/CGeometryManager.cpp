#include "designdata/geometry/CGeometryManager.h"

void CGeometryManagerInstance::GetModelBoundingBox(CBox3D& box, bool) const
{
    box = m_ModelBox;
}

CGeometryManager::CGeometryManager() : m_pMainInstance(std::make_unique<CGeometryManagerInstance>()) {}

CGeometryManager::~CGeometryManager() = default;

CGeometryManagerInstance* CGeometryManager::GetInstanceForVariation(const VariableValues* values) const
{
    if (!values)
    {
        return m_pMainInstance.get();
    }
    auto it = m_Instances.find(values);
    return it == m_Instances.end() ? nullptr : it->second.get();
}

void CGeometryManager::SetInstanceForVariation(const VariableValues* values,
                                               std::unique_ptr<CGeometryManagerInstance> instance)
{
    if (values && instance)
    {
        m_Instances[values] = std::move(instance);
    }
}
