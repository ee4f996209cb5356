#include "designdata/CQuexSolveSetupMgr.h"

#include "basekit/diag/Assert.h"
#include "designdata/CDrivenSetup.h"
#include "designdata/CEigenSetup.h"

CQuexSolveSetupMgr::CQuexSolveSetupMgr() : CSolveSetupMgr(id::kSolveSetupInfo)
{
    AddSetupType(kDrivenSetupType, "QuexDriven");
    AddSetupType(CEigenSetup::kSetupType, "QuexEigen");
}

CSolveSetup* CQuexSolveSetupMgr::AllocateSetup(int type)
{
    if (type == kDrivenSetupType)
    {
        return new CDrivenSetup();
    }
    if (type == CEigenSetup::kSetupType)
    {
        return new CEigenSetup();
    }
    BK_ASSERT_MSG(false, "setup type that can be made");
    return nullptr;
}
