#include "designdata/CQuexSolveSetupMgr.h"

#include "basekit/diag/Assert.h"
#include "designdata/CDrivenSetup.h"

CQuexSolveSetupMgr::CQuexSolveSetupMgr() : CSolveSetupMgr(id::kSolveSetupInfo)
{
    AddSetupType(kDrivenSetupType, "QuexDriven");
}

CSolveSetup* CQuexSolveSetupMgr::AllocateSetup(int type)
{
    if (type == kDrivenSetupType)
    {
        return new CDrivenSetup();
    }
    BK_ASSERT_MSG(false, "setup type that can be made");
    return nullptr;
}
