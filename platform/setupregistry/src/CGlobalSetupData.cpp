#include "setupregistry/CGlobalSetupData.h"

void CGlobalSetupData::Assign(const MUndoableObject* other)
{
    const auto* data = dynamic_cast<const CGlobalSetupData*>(other);
    if (data && data != this)
    {
        CopyFrom(data);
    }
}
