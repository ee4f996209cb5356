#include "basekit/dep/DependencyObject.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "basekit/diag/Assert.h"

namespace
{

bool Erase(std::vector<DependencyObject*>& list, const DependencyObject* object)
{
    auto it = std::find(list.begin(), list.end(), object);
    if (it == list.end())
    {
        return false;
    }
    list.erase(it);
    return true;
}

// Whether target is reachable from start along parents (up) or children (down). Iterative,
// so deep graphs cannot overflow the stack.
bool Reaches(const DependencyObject* start, const DependencyObject* target, bool up)
{
    std::vector<const DependencyObject*> stack{start};
    std::unordered_set<const DependencyObject*> seen{start};
    while (!stack.empty())
    {
        const DependencyObject* current = stack.back();
        stack.pop_back();
        const auto& next = up ? current->GetParents() : current->GetChildren();
        for (const DependencyObject* object : next)
        {
            if (object == target)
            {
                return true;
            }
            if (object && seen.insert(object).second)
            {
                stack.push_back(object);
            }
        }
    }
    return false;
}

void SetError(DependencyObject::DependencyError* err, DependencyObject::DependencyError value)
{
    if (err)
    {
        *err = value;
    }
}

} // namespace

DependencyObject::~DependencyObject()
{
    RemoveAllParents();
    RemoveAllChildren();
}

bool DependencyObject::AddParent(DependencyObject* parent, DependencyError* err)
{
    DependencyError result = kNoError;
    if (!parent)
    {
        result = kNullObject;
    }
    else if (parent == this)
    {
        result = kSelfReference;
    }
    else if (HasParent(parent))
    {
        result = kAlreadyParent;
    }
    else if (Reaches(this, parent, false))
    {
        result = kCycle;
    }
    else if (!AllowSameParentInMultiplePaths() && Reaches(this, parent, true))
    {
        result = kParentInOtherPath;
    }
    SetError(err, result);
    if (result != kNoError)
    {
        return false;
    }
    m_Parents.push_back(parent);
    parent->m_Children.push_back(this);
    return true;
}

bool DependencyObject::RemoveParent(DependencyObject* parent, DependencyError* err)
{
    if (!parent)
    {
        SetError(err, kNullObject);
        return false;
    }
    if (!Erase(m_Parents, parent))
    {
        SetError(err, kNotParent);
        return false;
    }
    Erase(parent->m_Children, this);
    SetError(err, kNoError);
    return true;
}

bool DependencyObject::AddChild(DependencyObject* child, DependencyError* err)
{
    if (!child)
    {
        SetError(err, kNullObject);
        return false;
    }
    return child->AddParent(this, err);
}

bool DependencyObject::RemoveChild(DependencyObject* child, DependencyError* err)
{
    if (!child)
    {
        SetError(err, kNullObject);
        return false;
    }
    return child->RemoveParent(this, err);
}

void DependencyObject::RemoveAllParents()
{
    while (!m_Parents.empty())
    {
        DependencyObject* parent = m_Parents.back();
        m_Parents.pop_back();
        if (parent)
        {
            Erase(parent->m_Children, this);
        }
    }
}

void DependencyObject::RemoveAllChildren()
{
    while (!m_Children.empty())
    {
        DependencyObject* child = m_Children.back();
        m_Children.pop_back();
        if (child)
        {
            Erase(child->m_Parents, this);
        }
    }
}

bool DependencyObject::HasParent(const DependencyObject* parent) const
{
    return std::find(m_Parents.begin(), m_Parents.end(), parent) != m_Parents.end();
}

bool DependencyObject::HasChild(const DependencyObject* child) const
{
    return std::find(m_Children.begin(), m_Children.end(), child) != m_Children.end();
}

bool DependencyObject::DependsOn(const DependencyObject* other) const
{
    return other && other != this && Reaches(this, other, true);
}

std::vector<DependencyObject*> DependencyObject::CollectDependentsInOrder()
{
    // 1. The objects of the walk: this one and everything below it, in discovery order
    //    (depth first, children in their stored order).
    std::vector<DependencyObject*> reached;
    std::unordered_set<DependencyObject*> inWalk;
    {
        std::vector<DependencyObject*> stack{this};
        inWalk.insert(this);
        while (!stack.empty())
        {
            DependencyObject* current = stack.back();
            stack.pop_back();
            reached.push_back(current);
            const auto& children = current->m_Children;
            for (auto it = children.rbegin(); it != children.rend(); ++it)
            {
                if (*it && inWalk.insert(*it).second)
                {
                    stack.push_back(*it);
                }
            }
        }
    }

    // 2. Parents first: an object is ready once every parent of it that is in the walk has
    //    been placed. The start goes first whatever its parents are.
    std::unordered_map<DependencyObject*, std::size_t> waiting;
    for (DependencyObject* object : reached)
    {
        std::size_t count = 0;
        if (object != this)
        {
            std::unordered_set<DependencyObject*> distinct;
            for (DependencyObject* parent : object->m_Parents)
            {
                if (parent && inWalk.count(parent) && distinct.insert(parent).second)
                {
                    ++count;
                }
            }
        }
        waiting[object] = count;
    }

    std::vector<DependencyObject*> order;
    order.reserve(reached.size());
    std::unordered_set<DependencyObject*> placed;
    std::deque<DependencyObject*> ready{this};
    std::size_t nextUnplaced = 0;
    while (order.size() < reached.size())
    {
        if (ready.empty())
        {
            // Only possible when the lists were edited into a cycle: break it at the first
            // object not yet placed, in discovery order.
            while (placed.count(reached[nextUnplaced]))
            {
                ++nextUnplaced;
            }
            ready.push_back(reached[nextUnplaced]);
        }
        DependencyObject* current = ready.front();
        ready.pop_front();
        if (!placed.insert(current).second)
        {
            continue;
        }
        order.push_back(current);
        std::unordered_set<DependencyObject*> distinct;
        for (DependencyObject* child : current->m_Children)
        {
            if (!child || !inWalk.count(child) || placed.count(child) || !distinct.insert(child).second)
            {
                continue;
            }
            std::size_t& count = waiting[child];
            if (count > 0 && --count == 0)
            {
                ready.push_back(child);
            }
        }
    }
    return order;
}

bool DependencyObject::ExecuteAction(DependencyAction& action, bool continueAfterFalse)
{
    bool result = true;
    for (DependencyObject* object : CollectDependentsInOrder())
    {
        if (!action.Execute(object))
        {
            result = false;
            if (!continueAfterFalse)
            {
                break;
            }
        }
    }
    return result;
}

bool DependencyObject::ExecuteAction(DependencyAction* action, bool continueAfterFalse)
{
    if (!BK_ASSERT(action))
    {
        return false;
    }
    return ExecuteAction(*action, continueAfterFalse);
}
