#pragma once
// ListDeltaState: the undo record of insertions into and removals from an ordered list of
// object pointers (std::list by default; any sequence with size/begin/end/insert/erase).
//
// Each change record holds the element, its index in the list at the moment of that
// change (for an insertion the index it took, for a removal the index it had) and whether
// it was inserted or removed. Records are kept in recording order.
//
// - UndoIt: the base UndoIt, then the records from the last to the first: an insertion is
//   undone by taking the element at its index out of the list, a removal by inserting the
//   element in front of the element at its index (at the end when the index equals the
//   size). Taking the records backwards makes each recorded index valid again.
// - RedoIt: the base RedoIt, then the records from the first to the last: an insertion is
//   made again, a removal taken out again.
// - A second UndoIt while the change is undone, or a second RedoIt while it is in effect,
//   does nothing: the list and the ownership below always agree with the done flag.
// - Before an element is inserted or removed the hooks OnInsert / OnRemove are called with
//   the element and the index (base: they forward to OnInsertItem / OnRemoveItem, which do
//   nothing); derived states override either pair.
// - An index that does not fit the list is reported by the assertions
//   "nodePos < m_srcList.size()", "listIter != m_srcList.end()", "node == (*listIter)"
//   (removal) and "nodePos <= m_srcList.size()" (insertion); that record is then not
//   applied.
// - Ownership: with the owns flag set, the state owns the elements that are out of the
//   list because of its records (removed elements while the change is in effect, inserted
//   elements while it is undone) and deletes them when it is destroyed, each at most once.
//   The state tracks where each recorded element is, so an element removed and inserted
//   again within one state, or a record that could not be applied, is never deleted while
//   it sits in the list. The destructor does not touch the list, so a state may outlive
//   its list.

#include <cstddef>
#include <list>
#include <map>
#include <type_traits>
#include <vector>

#include "basekit/diag/Assert.h"
#include "basekit/undo/OrvaneDeltaState.h"

template <class T, class ListT = std::list<T>> class ListDeltaState : public OrvaneDeltaState
{
    static_assert(std::is_pointer_v<T>, "ListDeltaState records object pointers");

public:
    using ListType = ListT;

    struct Change
    {
        T node;
        std::size_t nodePos;
        bool added; // true: inserted, false: removed
    };

    // done: whether the changes recorded from now on are already in effect (true when the
    // caller edits the list itself and records afterwards; false when RedoIt will apply
    // them). ownsObjects: whether the state deletes the elements it keeps out of the list.
    ListDeltaState(ListT& srcList, bool done, bool ownsObjects)
        : OrvaneDeltaState(done), m_srcList(&srcList), m_OwnsObjects(ownsObjects)
    {
    }

    ~ListDeltaState() override
    {
        if (!m_OwnsObjects)
        {
            return;
        }
        for (const auto& [node, inList] : m_InList)
        {
            if (node && !inList)
            {
                delete node;
            }
        }
    }

    // Appends a record (no check). The index is the element's position at the moment of
    // the change.
    void AddChange(T node, std::size_t nodePos, bool added)
    {
        m_Changes.push_back(Change{node, nodePos, added});
        auto it = m_InList.find(node);
        if (IsStateChangeDone())
        {
            // The change is in effect: the element is where this record put it.
            m_InList[node] = added;
        }
        else if (it == m_InList.end())
        {
            // Not yet applied: the element is where it was before its first record.
            m_InList.emplace(node, !added);
        }
    }
    void RecordNode(T node, std::size_t nodePos, bool added) { AddChange(node, nodePos, added); }
    void RecordChange(T node, std::size_t nodePos, bool added) { AddChange(node, nodePos, added); }

    void UndoIt() override
    {
        if (!IsStateChangeDone())
        {
            return;
        }
        OrvaneDeltaState::UndoIt();
        for (auto it = m_Changes.rbegin(); it != m_Changes.rend(); ++it)
        {
            if (it->added)
            {
                RemoveAt(it->node, it->nodePos);
            }
            else
            {
                InsertAt(it->node, it->nodePos);
            }
        }
    }

    void RedoIt() override
    {
        if (IsStateChangeDone())
        {
            return;
        }
        OrvaneDeltaState::RedoIt();
        for (const Change& change : m_Changes)
        {
            if (change.added)
            {
                InsertAt(change.node, change.nodePos);
            }
            else
            {
                RemoveAt(change.node, change.nodePos);
            }
        }
    }

    // Hooks called before each insertion and removal that is applied.
    virtual void OnInsert(T node, std::size_t nodePos) { OnInsertItem(node, nodePos); }
    virtual void OnRemove(T node, std::size_t nodePos) { OnRemoveItem(node, nodePos); }
    virtual void OnInsertItem(T, std::size_t) {}
    virtual void OnRemoveItem(T, std::size_t) {}

    const std::vector<Change>& GetChanges() const { return m_Changes; }
    std::size_t GetNumChanges() const { return m_Changes.size(); }
    bool IsEmpty() const { return m_Changes.empty(); }
    bool OwnsObjects() const { return m_OwnsObjects; }
    void SetOwnsObjects(bool owns) { m_OwnsObjects = owns; }
    ListT& GetSourceList() const { return *m_srcList; }

protected:
    // Inserts node in front of the element at nodePos (at the end when nodePos is the size).
    bool InsertAt(T node, std::size_t nodePos)
    {
        ListT& list = *m_srcList;
        if (!BK_ASSERT_MSG(nodePos <= list.size(), "nodePos <= m_srcList.size()"))
        {
            return false;
        }
        OnInsert(node, nodePos);
        auto pos = list.begin();
        std::advance(pos, static_cast<std::ptrdiff_t>(nodePos));
        list.insert(pos, node);
        m_InList[node] = true;
        return true;
    }

    // Takes the element at nodePos out of the list when it is node.
    bool RemoveAt(T node, std::size_t nodePos)
    {
        ListT& list = *m_srcList;
        if (!BK_ASSERT_MSG(nodePos < list.size(), "nodePos < m_srcList.size()"))
        {
            BK_ASSERT_MSG(false, "listIter != m_srcList.end()");
            return false;
        }
        auto listIter = list.begin();
        std::advance(listIter, static_cast<std::ptrdiff_t>(nodePos));
        if (!BK_ASSERT_MSG(node == (*listIter), "node == (*listIter)"))
        {
            return false;
        }
        OnRemove(node, nodePos);
        // The hook may not change the list; find the element again to stay safe if it did.
        listIter = list.begin();
        if (nodePos >= list.size())
        {
            return false;
        }
        std::advance(listIter, static_cast<std::ptrdiff_t>(nodePos));
        if (*listIter != node)
        {
            return false;
        }
        list.erase(listIter);
        m_InList[node] = false;
        return true;
    }

    ListT* m_srcList;

private:
    bool m_OwnsObjects;
    std::vector<Change> m_Changes;
    // Where each recorded element is now: true in the list, false out of it.
    std::map<T, bool> m_InList;
};
