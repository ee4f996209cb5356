#pragma once
// CBoundaryCmdInfo: what a command did to the design's boundaries (command information of
// kind id::kBoundaryInfo, 3). Besides the base record (type bits 1 / 2, sub-type bits 4 edited,
// 8 deleted, 16 new, and the element lists) it keeps the boundaries whose number of assigned
// entities changed, in the order added (repeats kept), and three flags: the material override
// of the design settings changed, a second one no engine code uses, and a third one the
// product's boundary manager reads with type bit 1. MergeInfo is the base's: merging does not
// merge these fields.

#include "basekit/cmd/OrvaneCommandInfo.h"
#include "basekit/id/ID.h"

#include <vector>

class CBoundaryCmdInfo : public OrvaneCommandInfo
{
public:
    CBoundaryCmdInfo() = default;
    CBoundaryCmdInfo(int infoType, int infoSubType) : OrvaneCommandInfo(infoType, infoSubType) {}
    ~CBoundaryCmdInfo() override = default;

    void AddAssignmentChanged(id::ID boundaryID) { m_AssignmentChangedIDs.push_back(boundaryID); }
    const std::vector<id::ID>& GetAssignmentChangedIDs() const { return m_AssignmentChangedIDs; }
    bool IsAssignmentChanged(id::ID boundaryID) const;

    bool m_MaterialOverrideChanged = false;
    bool m_UnusedFlag = false;
    bool m_ProductFlag = false;

private:
    std::vector<id::ID> m_AssignmentChangedIDs;
};
