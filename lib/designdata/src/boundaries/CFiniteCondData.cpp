#include "designdata/boundaries/CFiniteCondData.h"

std::unique_ptr<CBoundData> CFiniteCondData::Clone() const
{
    auto copy = std::make_unique<CFiniteCondData>();
    copy->CopyFrom(*this);
    return copy;
}
