#pragma once
// CBoundaryMgr: the design's boundaries. So far only the questions the sweeps ask: whether an
// active port exists, and the data records of the boundaries in list order.

#include "designdata/CBoundData.h"

#include <vector>

class CBoundaryMgr
{
public:
    virtual ~CBoundaryMgr() = default;
    // Base: false.
    virtual bool HasActivePorts() const { return false; }
    // Appends the data record of every boundary in list order. Base: none.
    virtual void GetBoundaryDataList(std::vector<const CBoundData*>& out) const { (void)out; }
    // Whether some boundary uses the named intrinsic variable. Base: false.
    virtual bool UsesIntrinsicVariable(const char* name) const
    {
        (void)name;
        return false;
    }
};
