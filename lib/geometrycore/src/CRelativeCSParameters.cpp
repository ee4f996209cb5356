#include "geometrycore/CRelativeCSParameters.h"

#include "geometrycore/GeometryMessages.h"
#include "geomkernel/IGeometryManager.h"

#include "basekit/diag/Assert.h"
#include "basekit/value/ValueExchange.h"

namespace
{

const char* const kKeys[9] = {"OriginX",   "OriginY",   "OriginZ",   "XAxisXvec", "XAxisYvec",
                              "XAxisZvec", "YAxisXvec", "YAxisYvec", "YAxisZvec"};

} // namespace

CRelativeCSParameters::CRelativeCSParameters(const IBasicGeometryManager* manager, Units::FullUnitType units)
    : CCoordinateSystemParameters(manager)
{
    for (Value& value : m_Values)
    {
        value = Value(0.0, units);
    }
}

void CRelativeCSParameters::SetOrigin(const Value& x, const Value& y, const Value& z)
{
    m_Values[0] = x;
    m_Values[1] = y;
    m_Values[2] = z;
}

void CRelativeCSParameters::SetXAxis(const Value& x, const Value& y, const Value& z)
{
    m_Values[3] = x;
    m_Values[4] = y;
    m_Values[5] = z;
}

void CRelativeCSParameters::SetYAxis(const Value& x, const Value& y, const Value& z)
{
    m_Values[6] = x;
    m_Values[7] = y;
    m_Values[8] = z;
}

std::unique_ptr<COperationParameter> CRelativeCSParameters::Duplicate() const
{
    return std::make_unique<CRelativeCSParameters>(*this);
}

void CRelativeCSParameters::Assign(const MUndoableObject* other)
{
    CCoordinateSystemParameters::Assign(other);
    const auto* record = dynamic_cast<const CRelativeCSParameters*>(other);
    if (!BK_ASSERT_MSG(record != nullptr, "relativeCSParams") || record == this)
    {
        return;
    }
    for (int i = 0; i < 9; ++i)
    {
        m_Values[i] = record->m_Values[i];
    }
}

bool CRelativeCSParameters::Axes(CVec3D& origin, CVec3D& xAxis, CVec3D& yAxis) const
{
    const IBasicGeometryManager* manager = GetBasicGeometryManager();
    if (!BK_ASSERT_MSG(manager != nullptr, "ibgm"))
    {
        return false;
    }
    double v[9];
    for (int i = 0; i < 9; ++i)
    {
        v[i] = manager->GetValueInModelUnits(m_Values[i]);
    }
    origin = CVec3D(v[0], v[1], v[2]);
    xAxis = CVec3D(v[3], v[4], v[5]);
    yAxis = CVec3D(v[6], v[7], v[8]);
    return true;
}

bool CRelativeCSParameters::Validate() const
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
    CVec3D origin, xAxis, yAxis;
    if (!valid || !Axes(origin, xAxis, yAxis))
    {
        return false;
    }
    const bool xZero = xAxis.Length() == 0.0;
    const bool yZero = yAxis.Length() == 0.0;
    if (xZero)
    {
        geommsg::Post(kErrorMessage, geommsg::kAxisZero, kCommandCode, {GetItemName()});
    }
    if (yZero)
    {
        geommsg::Post(kErrorMessage, geommsg::kAxisZero, kCommandCode, {GetItemName()});
    }
    if (xZero || yZero)
    {
        return false;
    }
    if (xAxis.Normalized().Cross(yAxis.Normalized()).SquaredNorm() < 1e-20)
    {
        geommsg::Post(kErrorMessage, geommsg::kAxesParallel, kCommandCode, {GetItemName(), "X and Y"});
        return false;
    }
    return true;
}

bool CRelativeCSParameters::GetTransform(CTransf3D& transform) const
{
    CVec3D origin, xAxis, yAxis;
    if (!Axes(origin, xAxis, yAxis) || xAxis.Length() == 0.0 || yAxis.Length() == 0.0 ||
        xAxis.Normalized().Cross(yAxis.Normalized()).SquaredNorm() < 1e-20)
    {
        return false;
    }
    transform = CTransf3D::FromFrame(CPos3D(origin.x, origin.y, origin.z), xAxis, yAxis);
    return true;
}

void CRelativeCSParameters::ScaleForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits,
                                               bool scaleValues, double factor)
{
    for (Value& value : m_Values)
    {
        ScaleValueForUnitChange(fromUnits, toUnits, scaleValues, value, factor);
    }
}

void CRelativeCSParameters::CollectValues(std::list<Value*>& values)
{
    for (Value& value : m_Values)
    {
        values.push_back(&value);
    }
}

io::ReadError CRelativeCSParameters::DoDataExchangeOwn(io::CBlock& block, bool reading)
{
    io::CReadError result;
    for (int i = 0; i < 9; ++i)
    {
        result += io::DoDataExchange(block, reading, kKeys[i], m_Values[i]);
    }
    return result;
}
