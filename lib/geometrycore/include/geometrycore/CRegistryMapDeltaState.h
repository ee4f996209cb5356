#pragma once
// CRegistryMapDeltaState: the undo record of entries entered into or taken out of one of the
// operations manager's owning registries (ID to object). An entry out of the registry belongs
// to the state: while the change is in effect the removed objects, while it is undone the
// inserted ones; they go with the state. An entry recorded as inserted and as removed under
// one key (replaced) is swapped back and forth.
//
// Undo: inserted entries leave the registry, then removed ones enter it again; redo: removed
// entries leave, then inserted ones enter. A key missing from, or already present in, the
// registry when it should not be is reported ("m_srcMap.find(k) != m_srcMap.end()",
// "m_srcMap.find(k) == m_srcMap.end()") and the step is skipped for that entry.
//
// Names used elsewhere: CCoordinateSystemMapDeltaState, CPlaneMapDeltaState.

#include "basekit/diag/Assert.h"
#include "basekit/id/ID.h"
#include "basekit/undo/OrvaneDeltaState.h"

#include <map>
#include <memory>

template <class T> class CRegistryMapDeltaState : public OrvaneDeltaState
{
public:
    using Registry = std::map<id::ID, std::unique_ptr<T>>;

    // done: the recorded change is in effect already (the entries were entered or taken out
    // before the state was built).
    CRegistryMapDeltaState(Registry& registry, bool done) : OrvaneDeltaState(done), m_pRegistry(&registry) {}

    // Records an entry that is in the registry (inserted, change in effect) or an entry that
    // the state holds (removed, change in effect: the state takes it).
    void RecordInsertion(id::ID key) { m_Inserted.emplace(key, nullptr); }
    void RecordRemoval(id::ID key, std::unique_ptr<T> object) { m_Removed[key] = std::move(object); }

    void UndoIt() override
    {
        if (!IsStateChangeDone())
        {
            return;
        }
        OrvaneDeltaState::UndoIt();
        Move(m_Inserted, true);
        Move(m_Removed, false);
    }
    void RedoIt() override
    {
        if (IsStateChangeDone())
        {
            return;
        }
        OrvaneDeltaState::RedoIt();
        Move(m_Removed, true);
        Move(m_Inserted, false);
    }

private:
    // out: the entries leave the registry into held; else they enter it from held.
    void Move(Registry& held, bool out)
    {
        for (auto& [key, object] : held)
        {
            auto it = m_pRegistry->find(key);
            if (out)
            {
                if (BK_ASSERT_MSG(it != m_pRegistry->end(), "m_srcMap.find(k) != m_srcMap.end()"))
                {
                    object = std::move(it->second);
                    m_pRegistry->erase(it);
                }
            }
            else if (BK_ASSERT_MSG(it == m_pRegistry->end(), "m_srcMap.find(k) == m_srcMap.end()") && object)
            {
                (*m_pRegistry)[key] = std::move(object);
            }
        }
    }

    Registry* m_pRegistry;
    Registry m_Inserted; // null while the entry is in the registry
    Registry m_Removed;  // null while the entry is in the registry
};
