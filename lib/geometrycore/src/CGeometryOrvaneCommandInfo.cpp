#include "geometrycore/CGeometryOrvaneCommandInfo.h"

#include <algorithm>

namespace
{

template <class List> bool RemoveFirst(List& list, int value)
{
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end())
    {
        return false;
    }
    list.erase(it);
    return true;
}

template <class List> bool Has(const List& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// An ID that is new, deleted and edited stays edited only.
template <class List> void KeepEditedOnly(List& added, List& deleted, const List& edited)
{
    for (int value : edited)
    {
        if (Has(added, value) && Has(deleted, value))
        {
            RemoveFirst(added, value);
            RemoveFirst(deleted, value);
        }
    }
}

} // namespace

void CGeometryOrvaneCommandInfo::MergeInfo(const OrvaneCommandInfo* other)
{
    OrvaneCommandInfo::MergeInfo(other);
    const auto* geometry = dynamic_cast<const CGeometryOrvaneCommandInfo*>(other);
    if (!geometry)
    {
        return;
    }
    AddInfoType(geometry->GetInfoType());
    AddInfoSubType(geometry->GetInfoSubType());
    for (int list : {kNewList, kEditedList, kDeletedList})
    {
        // A copy: other may be this record.
        const std::list<int> operations = geometry->m_Operations[list];
        m_Operations[list].insert(m_Operations[list].end(), operations.begin(), operations.end());
    }
    for (int kind = kPlanes; kind <= kFaceLists; ++kind)
    {
        for (int list : {kNewList, kEditedList, kDeletedList})
        {
            const std::vector<int> ids = geometry->m_Kinds[kind][list];
            m_Kinds[kind][list].insert(m_Kinds[kind][list].end(), ids.begin(), ids.end());
        }
    }
}

void CGeometryOrvaneCommandInfo::Consolidate()
{
    KeepEditedOnly(m_NewElements, m_DeletedElements, m_EditedElements);
    for (int kind : {kCoordinateSystems, kPlanes, kPoints, kObjectLists, kFaceLists})
    {
        KeepEditedOnly(m_Kinds[kind][kNewList], m_Kinds[kind][kDeletedList], m_Kinds[kind][kEditedList]);
    }
    const std::list<int> added = m_Operations[kNewList];
    for (int value : added)
    {
        if (Has(m_Operations[kNewList], value) && Has(m_Operations[kDeletedList], value))
        {
            RemoveFirst(m_Operations[kNewList], value);
            RemoveFirst(m_Operations[kDeletedList], value);
            m_Operations[kEditedList].push_back(value);
        }
    }
}

bool CGeometryOrvaneCommandInfo::HasChangeBits() const
{
    if (!HasInfoType(kAffectsSolution))
    {
        return false;
    }
    constexpr int kObjectChanges =
        OrvaneCommandInfo::kNew | OrvaneCommandInfo::kEdited | OrvaneCommandInfo::kDeleted;
    constexpr int kOwnChangeBits = 1 | 2 | 4 | 8;
    return HasInfoSubType(kObjectChanges) || (m_ChangeBits & kOwnChangeBits) != 0;
}
