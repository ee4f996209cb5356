#pragma once
// OrvaneCommandInfo: what an undoable command changed, for the readers that react to it
// (managers, solutions, the desktop). A command carries any number of these, each under a
// numeric kind (id::kBoundaryInfo, ...; see basekit/id/ID.h).
//
// It holds two bit sets and three ID lists:
// - info type bits: kAffectsSolution (1), kDoesNotAffectSolution (2);
// - info sub-type bits: kDesignDataChanged (1), kAdjusted (2, changed as a consequence of
//   another change), kEdited (4), kDeleted (8), kNew (16); other bits belong to other users;
// - the new, deleted and edited element IDs, in this member order, each in the order
//   added; an ID added twice is listed twice (callers test IsXxxElement first when they
//   want it once).

#include <vector>

#include "basekit/id/ID.h"

class OrvaneCommandInfo
{
public:
    enum InfoType : int
    {
        kAffectsSolution = 1,
        kDoesNotAffectSolution = 2
    };
    enum InfoSubType : int
    {
        kDesignDataChanged = 1,
        kAdjusted = 2,
        kEdited = 4,
        kDeleted = 8,
        kNew = 16
    };

    OrvaneCommandInfo() = default;
    OrvaneCommandInfo(int infoType, int infoSubType) : m_InfoType(infoType), m_InfoSubType(infoSubType) {}
    virtual ~OrvaneCommandInfo() = default;

    // Appends other's new, edited and deleted elements to this record's lists (no
    // de-duplication). The bit sets are not merged here; derived records that keep more
    // merge their own fields (and may merge the bits) in their override.
    virtual void MergeInfo(const OrvaneCommandInfo* other);

    void AddInfoType(int bits) { m_InfoType |= bits; }
    void AddInfoSubType(int bits) { m_InfoSubType |= bits; }
    void SetInfoType(int bits) { m_InfoType = bits; }
    void SetInfoSubType(int bits) { m_InfoSubType = bits; }
    void RemoveInfoType(int bits) { m_InfoType &= ~bits; }
    void RemoveInfoSubType(int bits) { m_InfoSubType &= ~bits; }
    int GetInfoType() const { return m_InfoType; }
    int GetInfoSubType() const { return m_InfoSubType; }
    // True when any of the given bits is set.
    bool HasInfoType(int bits) const { return (m_InfoType & bits) != 0; }
    bool HasInfoSubType(int bits) const { return (m_InfoSubType & bits) != 0; }
    // A change that affects solutions (info type bit 1).
    bool IsMajorEdit() const { return HasInfoType(kAffectsSolution); }

    void AddNewElement(id::ID elementID) { m_NewElements.push_back(elementID); }
    void AddDeletedElement(id::ID elementID) { m_DeletedElements.push_back(elementID); }
    void AddEditedElement(id::ID elementID) { m_EditedElements.push_back(elementID); }
    bool IsNewElement(id::ID elementID) const;
    bool IsDeletedElement(id::ID elementID) const;
    bool IsEditedElement(id::ID elementID) const;
    // Removes the first occurrence; false when the ID is not listed.
    bool RemoveNewElement(id::ID elementID);
    bool RemoveDeletedElement(id::ID elementID);
    bool RemoveEditedElement(id::ID elementID);
    const std::vector<id::ID>& GetNewElements() const { return m_NewElements; }
    const std::vector<id::ID>& GetDeletedElements() const { return m_DeletedElements; }
    const std::vector<id::ID>& GetEditedElements() const { return m_EditedElements; }
    // True when no element is listed (the bits are not looked at).
    bool HasNoElements() const;

protected:
    std::vector<id::ID> m_NewElements;
    std::vector<id::ID> m_DeletedElements;
    std::vector<id::ID> m_EditedElements;
    int m_InfoType = 0;
    int m_InfoSubType = 0;
};
