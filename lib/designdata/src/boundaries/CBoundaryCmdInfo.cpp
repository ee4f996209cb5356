#include "designdata/boundaries/CBoundaryCmdInfo.h"

#include <algorithm>

bool CBoundaryCmdInfo::IsAssignmentChanged(id::ID boundaryID) const
{
    return std::find(m_AssignmentChangedIDs.begin(), m_AssignmentChangedIDs.end(), boundaryID) !=
           m_AssignmentChangedIDs.end();
}
