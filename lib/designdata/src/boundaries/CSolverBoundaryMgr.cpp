#include "designdata/boundaries/CSolverBoundaryMgr.h"

#include "designdata/boundaries/CSolverLumpedPortBoundary.h"
#include "designdata/boundaries/CSolverRobinBoundary.h"
#include "designdata/boundaries/CSolverTerminalBoundary.h"

#include "basekit/diag/Assert.h"

std::unique_ptr<CSolverBoundary> CSolverBoundaryMgr::CreateBoundary(const AString& typeName,
                                                                    const AString& name) const
{
    if (m_TypeNames.count(typeName) == 0)
    {
        return nullptr;
    }
    // The kinds with solver-side data of their own; the others carry the common part.
    std::unique_ptr<CSolverBoundary> boundary;
    if (AString(typeName).CompareNoCase("Lumped Port") == 0)
    {
        boundary = std::make_unique<CSolverLumpedPortBoundary>(typeName);
    }
    else if (AString(typeName).CompareNoCase("Terminal") == 0)
    {
        boundary = std::make_unique<CSolverTerminalBoundary>(typeName);
    }
    else if (AString(typeName).CompareNoCase("Robin") == 0)
    {
        boundary = std::make_unique<CSolverRobinBoundary>(typeName);
    }
    else
    {
        boundary = std::make_unique<CSolverBoundary>(typeName);
    }
    boundary->m_pManager = const_cast<CSolverBoundaryMgr*>(this);
    if (!name.empty())
    {
        boundary->m_Name = GetUniqueName(name, 1);
    }
    return boundary;
}

CSolverBoundary* CSolverBoundaryMgr::AddBoundary(std::unique_ptr<CSolverBoundary> boundary)
{
    if (!BK_ASSERT_MSG(boundary != nullptr, "theBoundary != 0"))
    {
        return nullptr;
    }
    if (boundary->m_ID == id::invalidID)
    {
        boundary->m_ID = m_IDServer.FetchNextUniqueID();
    }
    else
    {
        m_IDServer.NoteUsedID(boundary->m_ID);
    }
    boundary->m_pManager = this;
    m_Boundaries.push_back(std::move(boundary));
    return m_Boundaries.back().get();
}

void CSolverBoundaryMgr::GetNamesInUse(std::vector<AString>& names) const
{
    for (const auto& b : m_Boundaries)
    {
        names.push_back(b->m_Name);
    }
}
