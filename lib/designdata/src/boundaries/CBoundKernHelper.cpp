#include "designdata/boundaries/CBoundKernHelper.h"

#include "designdata/geometry/CGeometryPosition.h"

#include <vector>

namespace
{
bool ReadEnd(io::CBlock& line, const AString& key, double toSI, CGeometryPosition& position)
{
    if (io::CBlock* sub = line.FindBlock(key))
    {
        CGeometryPosition read;
        if (read.DoDataExchange(*sub, true) < 0)
        {
            return false;
        }
        position = read;
        return true;
    }
    const io::CBlock_func* func = line.FindFunc(key);
    std::vector<double> xyz;
    if (!func || func->QueryUnamedValues(xyz) != 3 || xyz.size() != 3)
    {
        return false;
    }
    position.SetAbsolutePosition(Value(xyz[0] * toSI, Units::kNoUnits), Value(xyz[1] * toSI, Units::kNoUnits),
                                 Value(xyz[2] * toSI, Units::kNoUnits));
    return true;
}
} // namespace

io::ReadError CBoundKernHelper::ExchangePositionBlock(io::CBlock& block, bool reading, const AString& name,
                                                      const AString& startKey, const AString& endKey,
                                                      CGeometryPosition& start, CGeometryPosition& end,
                                                      double toSI)
{
    if (!reading)
    {
        io::CReadError result;
        io::CBlock& line = block.AddBlock(name);
        result += start.DoDataExchange(line.AddBlock(startKey), false);
        result += end.DoDataExchange(line.AddBlock(endKey), false);
        return result;
    }
    io::CBlock* line = block.FindBlock(name);
    if (!line)
    {
        return io::kMissing;
    }
    CGeometryPosition a = start;
    CGeometryPosition b = end;
    if (!ReadEnd(*line, startKey, toSI, a) || !ReadEnd(*line, endKey, toSI, b))
    {
        return io::kBadValue;
    }
    start = a;
    end = b;
    return io::kNoError;
}
