#include "basekit/cmd/OrvaneCommandInfo.h"

#include <algorithm>

namespace
{

bool Contains(const std::vector<id::ID>& ids, id::ID value)
{
    return std::find(ids.begin(), ids.end(), value) != ids.end();
}

bool RemoveFirst(std::vector<id::ID>& ids, id::ID value)
{
    auto it = std::find(ids.begin(), ids.end(), value);
    if (it == ids.end())
    {
        return false;
    }
    ids.erase(it);
    return true;
}

void AppendAll(std::vector<id::ID>& to, const std::vector<id::ID>& from)
{
    // from may be to itself (merging a record into itself): copy first.
    std::vector<id::ID> copy(from);
    to.insert(to.end(), copy.begin(), copy.end());
}

} // namespace

void OrvaneCommandInfo::MergeInfo(const OrvaneCommandInfo* other)
{
    if (!other)
    {
        return;
    }
    AppendAll(m_NewElements, other->m_NewElements);
    AppendAll(m_EditedElements, other->m_EditedElements);
    AppendAll(m_DeletedElements, other->m_DeletedElements);
}

bool OrvaneCommandInfo::IsNewElement(id::ID elementID) const
{
    return Contains(m_NewElements, elementID);
}

bool OrvaneCommandInfo::IsDeletedElement(id::ID elementID) const
{
    return Contains(m_DeletedElements, elementID);
}

bool OrvaneCommandInfo::IsEditedElement(id::ID elementID) const
{
    return Contains(m_EditedElements, elementID);
}

bool OrvaneCommandInfo::RemoveNewElement(id::ID elementID)
{
    return RemoveFirst(m_NewElements, elementID);
}

bool OrvaneCommandInfo::RemoveDeletedElement(id::ID elementID)
{
    return RemoveFirst(m_DeletedElements, elementID);
}

bool OrvaneCommandInfo::RemoveEditedElement(id::ID elementID)
{
    return RemoveFirst(m_EditedElements, elementID);
}

bool OrvaneCommandInfo::HasNoElements() const
{
    return m_NewElements.empty() && m_DeletedElements.empty() && m_EditedElements.empty();
}
