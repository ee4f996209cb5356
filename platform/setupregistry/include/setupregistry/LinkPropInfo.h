#pragma once
// LinkPropInfo: what one data link needs of its source, as the desktop lists it (which
// project, design and solution a design takes data from). DataLink::GetLinkPropInfo appends
// one entry per link.

#include "basekit/AString.h"
#include "basekit/id/ID.h"

struct LinkPropInfo
{
    id::ID m_LinkID = id::invalidID;
    AString m_SourceProject;  // path of the source project
    AString m_SourceDesign;   // name of the source design
    AString m_SourceSolution; // name of the source setup or solution
    AString m_PathRelativeTo; // what a relative project path is relative to

    bool operator==(const LinkPropInfo& other) const = default;
};

// The desktop's view of one design instance (declared only: the setup registry passes it
// through to links that resolve relative paths with it).
class IDesignInstance;
