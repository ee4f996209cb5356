#include "geometrycore/CPlaneParameters.h"

#include "geometrycore/GeometryMessages.h"
#include "geomkernel/IGeometryManager.h"

#include "basekit/diag/Assert.h"
#include "basekit/value/ValueExchange.h"

#include <cmath>

namespace
{
const char* const kKeys[6] = {"PlaneBaseX",   "PlaneBaseY",   "PlaneBaseZ",
                              "PlaneNormalX", "PlaneNormalY", "PlaneNormalZ"};
}

CPlaneParameters::CPlaneParameters(const IBasicGeometryManager* manager, Units::FullUnitType lengthUnits)
    : COperationParameter(manager), m_Values{Value(0.0, lengthUnits), Value(0.0, lengthUnits),
                                             Value(0.0, lengthUnits), Value(0.0, lengthUnits),
                                             Value(0.0, lengthUnits), Value(0.0, lengthUnits)}
{
}

void CPlaneParameters::SetValues(const Value& baseX, const Value& baseY, const Value& baseZ,
                                 const Value& normalX, const Value& normalY, const Value& normalZ)
{
    m_Values[0] = baseX;
    m_Values[1] = baseY;
    m_Values[2] = baseZ;
    m_Values[3] = normalX;
    m_Values[4] = normalY;
    m_Values[5] = normalZ;
}

CPos3D CPlaneParameters::GetBasePoint() const
{
    return CPos3D(m_Values[0].GetValue(), m_Values[1].GetValue(), m_Values[2].GetValue());
}

void CPlaneParameters::SetBasePoint(const CPos3D& point)
{
    m_Values[0].SetValue(point.x);
    m_Values[1].SetValue(point.y);
    m_Values[2].SetValue(point.z);
}

CVec3D CPlaneParameters::GetNormal() const
{
    return CVec3D(m_Values[3].GetValue(), m_Values[4].GetValue(), m_Values[5].GetValue());
}

void CPlaneParameters::SetNormal(const CVec3D& normal)
{
    m_Values[3].SetValue(normal.x);
    m_Values[4].SetValue(normal.y);
    m_Values[5].SetValue(normal.z);
}

std::unique_ptr<COperationParameter> CPlaneParameters::Duplicate() const
{
    return std::make_unique<CPlaneParameters>(*this);
}

void CPlaneParameters::Assign(const MUndoableObject* other)
{
    const auto* plane = dynamic_cast<const CPlaneParameters*>(other);
    if (!BK_ASSERT_MSG(plane != nullptr, "planeParams") || plane == this)
    {
        return;
    }
    for (int i = 0; i < 6; ++i)
    {
        m_Values[i] = plane->m_Values[i];
    }
}

bool CPlaneParameters::Validate() const
{
    bool valid = true;
    for (const Value& value : m_Values)
    {
        if (value.GetParameterType() != val::kDoubleParam)
        {
            geommsg::Post(kErrorMessage, geommsg::kValueNotNumeric, kCommandCode);
            valid = false;
            break;
        }
    }
    const IBasicGeometryManager* manager = GetBasicGeometryManager();
    if (!BK_ASSERT_MSG(manager != nullptr, "ibgm"))
    {
        return false;
    }
    const double x = manager->GetValueInModelUnits(m_Values[3]);
    const double y = manager->GetValueInModelUnits(m_Values[4]);
    const double z = manager->GetValueInModelUnits(m_Values[5]);
    // A tiny normal (1e-300) is a direction all the same: no squared sum that could underflow.
    if (std::hypot(x, y, z) == 0.0)
    {
        geommsg::Post(kErrorMessage, geommsg::kAxisZero, kCommandCode, {GetItemName()});
        return false;
    }
    return valid;
}

void CPlaneParameters::ScaleForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits,
                                          bool scaleValues, double factor)
{
    for (Value& value : m_Values)
    {
        ScaleValueForUnitChange(fromUnits, toUnits, scaleValues, value, factor);
    }
}

void CPlaneParameters::CollectValues(std::list<Value*>& values)
{
    for (Value& value : m_Values)
    {
        values.push_back(&value);
    }
}

io::ReadError CPlaneParameters::DoDataExchangeOwn(io::CBlock& block, bool reading)
{
    io::CReadError result;
    for (int i = 0; i < 6; ++i)
    {
        result += io::DoDataExchange(block, reading, kKeys[i], m_Values[i]);
    }
    return result;
}
