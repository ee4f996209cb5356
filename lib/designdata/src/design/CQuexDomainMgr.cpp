#include "designdata/design/CQuexDomainMgr.h"

#include "designdata/boundaries/CBoundaryMgr.h"

bool CQuexDomainMgr::HasActivePortsAndCells() const
{
    return m_pBoundaryMgr && m_pBoundaryMgr->HasActivePorts();
}
