#include "designdata/CDrivenSetup.h"

#include "designdata/CQuexSolveSetupMgr.h"

CQuexSolveSetupMgr* CDrivenSetup::GetQuexSetupMgr() const
{
    return dynamic_cast<CQuexSolveSetupMgr*>(GetManager());
}
