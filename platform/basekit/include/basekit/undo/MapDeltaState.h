#pragma once
// MapDeltaState: the undo record of entries put into and taken out of an ordered map from
// a key to an object pointer (std::map<K, T*, Compare>).
//
// - m_insertedItems holds the entries the change put into the map, m_removedItems those it
//   took out; a key may stand in both (an entry replaced within one change).
// - An optional mirror map receives every entry that leaves the source map through the
//   state and loses every entry that enters it.
// - UndoIt: the base UndoIt, then every inserted entry leaves the map (asserting
//   "m_srcMap.find(k) != m_srcMap.end()") and then every removed entry enters it again
//   (asserting "m_srcMap.find(k) == m_srcMap.end()"); both in ascending key order.
//   RedoIt: the base RedoIt, then removed entries leave and inserted entries enter. In both
//   directions removals come first, so a replaced entry ends with the right object. After
//   a failed assertion the erase or the assignment still happens.
// - A second UndoIt while undone, or a second RedoIt while in effect, does nothing.
// - Ownership: with the owns flag set, the destructor deletes the objects that are out of
//   the map: the removed objects while the change is in effect, the inserted ones while it
//   is undone. An object that stands in both item maps is in the map either way and is
//   not deleted; no object is deleted twice; null values are skipped. The destructor does
//   not touch the map.

#include <functional>
#include <map>
#include <set>

#include "basekit/diag/Assert.h"
#include "basekit/undo/OrvaneDeltaState.h"

template <class K, class T, class Compare = std::less<K>> class MapDeltaState : public OrvaneDeltaState
{
public:
    using MapType = std::map<K, T*, Compare>;

    MapDeltaState(MapType& srcMap, bool done, MapType* mirrorMap = nullptr, bool ownsValues = false)
        : OrvaneDeltaState(done), m_srcMap(&srcMap), m_pMirrorMap(mirrorMap), m_OwnsValues(ownsValues)
    {
    }

    ~MapDeltaState() override
    {
        if (!m_OwnsValues)
        {
            return;
        }
        const MapType& outside = IsStateChangeDone() ? m_removedItems : m_insertedItems;
        const MapType& inside = IsStateChangeDone() ? m_insertedItems : m_removedItems;
        std::set<T*> keep;
        for (const auto& entry : inside)
        {
            keep.insert(entry.second);
        }
        std::set<T*> deleted;
        for (const auto& entry : outside)
        {
            T* value = entry.second;
            if (value && !keep.count(value) && deleted.insert(value).second)
            {
                delete value;
            }
        }
    }

    // Records that value under keyVal was inserted into (inserted true) or removed from the
    // map. A key already recorded in the same item map is reported and replaced.
    void AddItem(const K& keyVal, T* value, bool inserted)
    {
        if (inserted)
        {
            BK_ASSERT_MSG(m_insertedItems.find(keyVal) == m_insertedItems.end(),
                          "m_insertedItems.find(keyVal) == m_insertedItems.end()");
            m_insertedItems[keyVal] = value;
        }
        else
        {
            BK_ASSERT_MSG(m_removedItems.find(keyVal) == m_removedItems.end(),
                          "m_removedItems.find(keyVal) == m_removedItems.end()");
            m_removedItems[keyVal] = value;
        }
    }
    void RecordItem(const K& keyVal, T* value, bool inserted) { AddItem(keyVal, value, inserted); }
    void RecordChange(const K& keyVal, T* value, bool inserted) { AddItem(keyVal, value, inserted); }

    void UndoIt() override
    {
        if (!IsStateChangeDone())
        {
            return;
        }
        OrvaneDeltaState::UndoIt();
        TakeOut(m_insertedItems);
        PutIn(m_removedItems);
    }

    void RedoIt() override
    {
        if (IsStateChangeDone())
        {
            return;
        }
        OrvaneDeltaState::RedoIt();
        TakeOut(m_removedItems);
        PutIn(m_insertedItems);
    }

    const MapType& GetInsertedItems() const { return m_insertedItems; }
    const MapType& GetRemovedItems() const { return m_removedItems; }
    bool IsEmpty() const { return m_insertedItems.empty() && m_removedItems.empty(); }
    bool OwnsValues() const { return m_OwnsValues; }
    void SetOwnsValues(bool owns) { m_OwnsValues = owns; }
    MapType& GetSourceMap() const { return *m_srcMap; }
    MapType* GetMirrorMap() const { return m_pMirrorMap; }

protected:
    MapType* m_srcMap;
    MapType* m_pMirrorMap;
    MapType m_insertedItems;
    MapType m_removedItems;

private:
    void TakeOut(const MapType& items)
    {
        for (const auto& [k, value] : items)
        {
            BK_ASSERT_MSG(m_srcMap->find(k) != m_srcMap->end(), "m_srcMap.find(k) != m_srcMap.end()");
            m_srcMap->erase(k);
            if (m_pMirrorMap)
            {
                (*m_pMirrorMap)[k] = value;
            }
        }
    }

    void PutIn(const MapType& items)
    {
        for (const auto& [k, value] : items)
        {
            BK_ASSERT_MSG(m_srcMap->find(k) == m_srcMap->end(), "m_srcMap.find(k) == m_srcMap.end()");
            (*m_srcMap)[k] = value;
            if (m_pMirrorMap)
            {
                m_pMirrorMap->erase(k);
            }
        }
    }

    bool m_OwnsValues;
};
