#include "geometrycore/CCoordinateSystemParameters.h"

#include "basekit/diag/Assert.h"

void CCoordinateSystemParameters::Assign(const MUndoableObject* other)
{
    if (other == this)
    {
        return;
    }
    BK_ASSERT_MSG(dynamic_cast<const CCoordinateSystemParameters*>(other) != nullptr, "csParams");
}

std::unique_ptr<COperationParameter> CGlobalCSParameters::Duplicate() const
{
    return std::make_unique<CGlobalCSParameters>(*this);
}
