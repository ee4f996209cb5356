#include "geometrycore/CPartMapDeltaState.h"

#include "geometrycore/CGeomOperationsManager.h"

CPartMapDeltaState::CPartMapDeltaState(CGeomOperationsManager& manager, std::unique_ptr<CPart> part)
    : OrvaneDeltaState(false), m_Manager(manager), m_Part(std::move(part)),
      m_PartID(m_Part ? m_Part->GetID() : id::invalidID)
{
}

CPartMapDeltaState::~CPartMapDeltaState() = default;

void CPartMapDeltaState::RedoIt()
{
    if (IsStateChangeDone() || !m_Part)
    {
        return;
    }
    OrvaneDeltaState::RedoIt();
    m_Manager.InsertPart(std::move(m_Part));
}

void CPartMapDeltaState::UndoIt()
{
    if (!IsStateChangeDone())
    {
        return;
    }
    OrvaneDeltaState::UndoIt();
    m_Part = m_Manager.TakePart(m_PartID);
}
