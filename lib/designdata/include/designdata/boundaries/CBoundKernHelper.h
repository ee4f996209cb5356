#pragma once
// CBoundKernHelper: the geometry services of the boundary records around their positions.
//
// ExchangePositionBlock reads or writes a sub-block holding two positions under two keys:
//     $begin 'IntLine'
//         $begin 'Start' <position keys> $end 'Start'
//         $begin 'End' <position keys> $end 'End'
//     $end 'IntLine'
// Reading also takes an end given as a function item of three coordinates in model length
// units (Start(0, 0, 0)), the form a script writes. Answers 0 on success, io::kMissing (2)
// when the sub-block is absent (the positions are left), io::kBadValue (-1) when it is present
// but an end is malformed (the positions are left).

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"

class CGeometryPosition;

class CBoundKernHelper
{
public:
    // toSI: the factor from model length units to metres (for the coordinate form).
    [[nodiscard]] static io::ReadError ExchangePositionBlock(io::CBlock& block, bool reading,
                                                             const AString& name, const AString& startKey,
                                                             const AString& endKey, CGeometryPosition& start,
                                                             CGeometryPosition& end, double toSI);
};
