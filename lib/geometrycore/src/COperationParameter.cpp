#include "geometrycore/COperationParameter.h"

#include "geomkernel/IGeometryManager.h"

#include "basekit/io/DataExchange.h"

#include <cstdio>

COperationParameter::COperationParameter(const IBasicGeometryManager* manager)
    : m_pBasicGeomManager(manager), m_KernelVersion(manager ? manager->GetKernelVersion() : -1)
{
}

void COperationParameter::UpdateKernelVersion()
{
    if (m_KernelVersion <= 0)
    {
        m_KernelVersion = 1;
    }
}

io::ReadError COperationParameter::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    io::ReadError version = io::DoDataExchange(block, reading, "KernelVersion", m_KernelVersion);
    if (reading && version == io::kMissing)
    {
        m_KernelVersion = m_pBasicGeomManager ? m_pBasicGeomManager->GetProjectKernelVersion() : 0;
    }
    else
    {
        result += version;
    }
    UpdateKernelVersion();
    result += DoDataExchangeOwn(block, reading);
    return result;
}

namespace
{

AString Factor(double factor)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.14g", factor);
    return text;
}

} // namespace

void ScaleValueForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits, bool scaleValues,
                             Value& value, double factor)
{
    const Units::FullUnitType units = value.GetUnits();
    const Units::FullUnitType explicitUnits = value.GetExplicitUnits();
    if (value.IsConstant())
    {
        double number = Units::ConvertFromSI(value.GetValue(), units);
        if (scaleValues)
        {
            number *= factor;
        }
        else if (units != fromUnits)
        {
            return;
        }
        Units::FullUnitType newUnits = units == fromUnits ? toUnits : units;
        value = Value(Units::ConvertToSI(number, newUnits), newUnits);
        return;
    }
    const AString text = value.GetValueText();
    if (scaleValues)
    {
        if (explicitUnits == Units::kNoUnits || explicitUnits != fromUnits)
        {
            value.SetValueText("(" + text + ")*" + Factor(factor), explicitUnits);
        }
        else
        {
            value.SetValueText(text, toUnits);
            value.SetUnits(toUnits);
        }
    }
    else if (explicitUnits == fromUnits)
    {
        value.SetValueText("(" + text + ")*" + Factor(1.0 / factor), toUnits);
        value.SetUnits(toUnits);
    }
}
