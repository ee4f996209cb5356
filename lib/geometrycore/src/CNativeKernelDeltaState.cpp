#include "geometrycore/CNativeKernelDeltaState.h"

#include "halvex/NativeKernel.h"

#include "basekit/diag/Assert.h"

void CNativeKernelDeltaState::UndoIt()
{
    BK_ASSERT_MSG(m_pKernel != nullptr, "m_kernel");
    OrvaneDeltaState::UndoIt();
    if (m_pKernel)
    {
        (void)m_pKernel->UndoDeltaState();
    }
}

void CNativeKernelDeltaState::RedoIt()
{
    BK_ASSERT_MSG(m_pKernel != nullptr, "m_kernel");
    OrvaneDeltaState::RedoIt();
    if (m_pKernel)
    {
        (void)m_pKernel->RedoDeltaState();
    }
}
