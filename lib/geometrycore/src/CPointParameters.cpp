#include "geometrycore/CPointParameters.h"

#include "geometrycore/GeometryMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/value/ValueExchange.h"

namespace
{
const char* const kKeys[3] = {"PointX", "PointY", "PointZ"};
}

CPointParameters::CPointParameters(const IBasicGeometryManager* manager, Units::FullUnitType lengthUnits)
    : COperationParameter(manager), m_Values{Value(0.0, lengthUnits), Value(0.0, lengthUnits),
                                             Value(0.0, lengthUnits)}
{
}

CPos3D CPointParameters::GetPosition() const
{
    return CPos3D(m_Values[0].GetValue(), m_Values[1].GetValue(), m_Values[2].GetValue());
}

void CPointParameters::SetPosition(const CPos3D& point)
{
    m_Values[0].SetValue(point.x);
    m_Values[1].SetValue(point.y);
    m_Values[2].SetValue(point.z);
}

std::unique_ptr<COperationParameter> CPointParameters::Duplicate() const
{
    return std::make_unique<CPointParameters>(*this);
}

void CPointParameters::Assign(const MUndoableObject* other)
{
    const auto* point = dynamic_cast<const CPointParameters*>(other);
    if (!BK_ASSERT_MSG(point != nullptr, "pointParams") || point == this)
    {
        return;
    }
    for (int i = 0; i < 3; ++i)
    {
        m_Values[i] = point->m_Values[i];
    }
}

bool CPointParameters::Validate() const
{
    for (const Value& value : m_Values)
    {
        if (value.GetParameterType() != val::kDoubleParam)
        {
            geommsg::Post(kErrorMessage, geommsg::kValueNotNumeric, kCommandCode);
            return false;
        }
    }
    return true;
}

void CPointParameters::ScaleForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits,
                                          bool scaleValues, double factor)
{
    for (Value& value : m_Values)
    {
        ScaleValueForUnitChange(fromUnits, toUnits, scaleValues, value, factor);
    }
}

void CPointParameters::CollectValues(std::list<Value*>& values)
{
    for (Value& value : m_Values)
    {
        values.push_back(&value);
    }
}

io::ReadError CPointParameters::DoDataExchangeOwn(io::CBlock& block, bool reading)
{
    io::CReadError result;
    for (int i = 0; i < 3; ++i)
    {
        result += io::DoDataExchange(block, reading, kKeys[i], m_Values[i]);
    }
    return result;
}
