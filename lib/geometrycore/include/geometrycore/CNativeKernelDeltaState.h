#pragma once
// CNativeKernelDeltaState: a change the kernel recorded during one command, so that undo and
// redo step the kernel's own model together with the modeller's objects. Made by the geometry
// manager at the end of a command when the kernel reports a recorded change.

#include "basekit/undo/OrvaneDeltaState.h"

class INativeKernel;

class CNativeKernelDeltaState : public OrvaneDeltaState
{
public:
    explicit CNativeKernelDeltaState(INativeKernel* kernel) : OrvaneDeltaState(true), m_pKernel(kernel) {}
    // The base's step, then the kernel's ("m_kernel" without one).
    void UndoIt() override;
    void RedoIt() override;

private:
    INativeKernel* m_pKernel;
};
