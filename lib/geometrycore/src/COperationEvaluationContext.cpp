#include "geometrycore/COperationEvaluationContext.h"

#include "geometrycore/CGeometryManagerInstance.h"

#include "halvex/NativeKernel.h"

#include "basekit/AString.h"
#include "basekit/diag/Assert.h"
#include "basekit/diag/DebugLog.h"

COperationEvaluationContext::COperationEvaluationContext(CGeometryManagerInstance* instance,
                                                         bool recordEditedOperations, bool kernelUpgrade,
                                                         bool reportFailures, bool useInstanceValues)
    : m_pInstance(instance), m_Flags{recordEditedOperations, kernelUpgrade, reportFailures, useInstanceValues}
{
    BK_ASSERT_MSG(m_pInstance != nullptr, "m_mgrInstance");
}

COperationEvaluationContext::~COperationEvaluationContext()
{
    for (auto& [key, slot] : m_BodyCache)
    {
        if (slot && slot->body)
        {
            DEBUG_LOG("OperationEvaluationContext", 5, "Clearing the extra cloned body %d.\n",
                      static_cast<int>(slot->body->GetID()));
            halvex::DisposeBody(slot->body);
            slot->body = nullptr;
        }
    }
}

COperationEvaluationContext::BodySlot*
COperationEvaluationContext::FindCachedBodySlot(id::ID operationID, id::ID secondaryID) const
{
    auto exact = m_BodyCache.find({operationID, secondaryID});
    if (exact != m_BodyCache.end())
    {
        return exact->second.get();
    }
    if (secondaryID != id::invalidID)
    {
        return nullptr;
    }
    auto first = m_BodyCache.lower_bound({operationID, INT32_MIN});
    if (first == m_BodyCache.end() || first->first.first != operationID)
    {
        return nullptr;
    }
    BK_ASSERT_MSG(first->second != nullptr, "bcache");
    return first->second.get();
}

COperationEvaluationContext::BodySlot* COperationEvaluationContext::GetCachedBodySlot(id::ID operationID,
                                                                                      id::ID secondaryID)
{
    BodySlot* slot = FindCachedBodySlot(operationID, secondaryID);
    if (!slot)
    {
        auto& made = m_BodyCache[{operationID, secondaryID}];
        made = std::make_unique<BodySlot>();
        slot = made.get();
    }
    BK_ASSERT_MSG(slot != nullptr, "bcache");
    return slot;
}

void COperationEvaluationContext::SetCachedBody(id::ID operationID, IEditableBody* body, id::ID secondaryID)
{
    BodySlot* slot = GetCachedBodySlot(operationID, secondaryID);
    if (slot->body && slot->body != body)
    {
        halvex::DisposeBody(slot->body);
    }
    slot->body = body;
}

IEditableBody* COperationEvaluationContext::TakeCachedBody(id::ID operationID, id::ID secondaryID)
{
    BodySlot* slot = FindCachedBodySlot(operationID, secondaryID);
    if (!BK_ASSERT_MSG(slot != nullptr, "bcache"))
    {
        return nullptr;
    }
    BK_ASSERT_MSG(slot->body != nullptr, "cachedBody");
    IEditableBody* body = slot->body;
    slot->body = nullptr;
    return body;
}

bool COperationEvaluationContext::GetTransform(id::ID objectID, CNamedTransform& transform,
                                               id::ID secondaryID) const
{
    auto it = m_Transforms.find({objectID, secondaryID});
    if (it == m_Transforms.end())
    {
        return false;
    }
    transform = it->second;
    return true;
}

INativeKernel* COperationEvaluationContext::GetNativeKernel() const
{
    return m_pInstance ? m_pInstance->GetNativeKernel() : nullptr;
}
