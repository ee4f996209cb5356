#pragma once
// IInterrogatedModel: what the interrogation manager asks of the model instance it serves:
// the kernel and the bodies of the parts (body ID = part ID).

#include "basekit/id/ID.h"

#include <vector>

class IBody;
class INativeKernel;

class IInterrogatedModel
{
public:
    virtual ~IInterrogatedModel() = default;
    virtual INativeKernel* GetNativeKernel() const = 0;
    // The current body of every part, in ascending part ID.
    virtual void GetPartBodies(std::vector<const IBody*>& bodies) const = 0;
};
