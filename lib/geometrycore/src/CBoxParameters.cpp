#include "geometrycore/CBoxParameters.h"

#include "geometrycore/GeometryMessages.h"
#include "geomkernel/IGeometryManager.h"

#include "basekit/diag/Assert.h"
#include "basekit/value/ValueExchange.h"

CBoxParameters::CBoxParameters(const IBasicGeometryManager* manager, Units::FullUnitType lengthUnits)
    : COperationParameter(manager), m_XPosition(0.0, lengthUnits), m_YPosition(0.0, lengthUnits),
      m_ZPosition(0.0, lengthUnits), m_XSize(0.0, lengthUnits), m_YSize(0.0, lengthUnits),
      m_ZSize(0.0, lengthUnits)
{
}

void CBoxParameters::SetParameters(const Value& x, const Value& y, const Value& z, const Value& xSize,
                                   const Value& ySize, const Value& zSize)
{
    m_XPosition = x;
    m_YPosition = y;
    m_ZPosition = z;
    m_XSize = xSize;
    m_YSize = ySize;
    m_ZSize = zSize;
}

void CBoxParameters::GetParameters(Value& x, Value& y, Value& z, Value& xSize, Value& ySize,
                                   Value& zSize) const
{
    x = m_XPosition;
    y = m_YPosition;
    z = m_ZPosition;
    xSize = m_XSize;
    ySize = m_YSize;
    zSize = m_ZSize;
}

std::unique_ptr<COperationParameter> CBoxParameters::Duplicate() const
{
    return std::make_unique<CBoxParameters>(*this);
}

void CBoxParameters::Assign(const MUndoableObject* other)
{
    COperationParameter::Assign(other);
    const auto* box = dynamic_cast<const CBoxParameters*>(other);
    if (!BK_ASSERT_MSG(box != nullptr, "boxParams") || box == this)
    {
        return;
    }
    SetParameters(box->m_XPosition, box->m_YPosition, box->m_ZPosition, box->m_XSize, box->m_YSize,
                  box->m_ZSize);
}

bool CBoxParameters::Validate() const
{
    for (const Value* value : {&m_XPosition, &m_YPosition, &m_ZPosition, &m_XSize, &m_YSize, &m_ZSize})
    {
        if (value->GetParameterType() != val::kDoubleParam)
        {
            geommsg::Post(kErrorMessage, geommsg::kValueNotNumeric, kCommandCode);
            return false;
        }
    }
    const IBasicGeometryManager* manager = GetBasicGeometryManager();
    if (manager && (manager->IsDimensionZero(m_XSize) || manager->IsDimensionZero(m_YSize)))
    {
        geommsg::Post(kErrorMessage, geommsg::kBoxSizeZero, kCommandCode);
        return false;
    }
    return true;
}

void CBoxParameters::ScaleForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits,
                                        bool scaleValues, double factor)
{
    for (Value* value : {&m_XPosition, &m_YPosition, &m_ZPosition, &m_XSize, &m_YSize, &m_ZSize})
    {
        ScaleValueForUnitChange(fromUnits, toUnits, scaleValues, *value, factor);
    }
}

void CBoxParameters::CollectValues(std::list<Value*>& values)
{
    for (Value* value : {&m_XPosition, &m_YPosition, &m_ZPosition, &m_XSize, &m_YSize, &m_ZSize})
    {
        values.push_back(value);
    }
}

io::ReadError CBoxParameters::DoDataExchangeOwn(io::CBlock& block, bool reading)
{
    io::CReadError result;
    result += io::DoDataExchange(block, reading, "XPosition", m_XPosition);
    result += io::DoDataExchange(block, reading, "YPosition", m_YPosition);
    result += io::DoDataExchange(block, reading, "ZPosition", m_ZPosition);
    result += io::DoDataExchange(block, reading, "XSize", m_XSize);
    result += io::DoDataExchange(block, reading, "YSize", m_YSize);
    result += io::DoDataExchange(block, reading, "ZSize", m_ZSize);
    return result;
}
