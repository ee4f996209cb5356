#include "geometrycore/COperationParameter.h"

#include "geomkernel/IGeometryManager.h"

#include "geometrycore/GeometryMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/io/DoubleFormat.h"

#include <cstdio>

COperationParameter::COperationParameter(const IBasicGeometryManager* manager)
    : m_pBasicGeomManager(manager), m_KernelVersion(manager ? manager->GetKernelVersion() : -1)
{
}

void COperationParameter::EnsureValidKernelVersion()
{
    if (m_KernelVersion <= 0)
    {
        m_KernelVersion = 1;
    }
}

bool COperationParameter::IsKernelVersionCurrent() const
{
    return m_pBasicGeomManager && m_KernelVersion == m_pBasicGeomManager->GetKernelVersion();
}

bool COperationParameter::UpdateKernelVersion()
{
    if (!m_pBasicGeomManager || m_KernelVersion == m_pBasicGeomManager->GetKernelVersion())
    {
        return false;
    }
    m_KernelVersion = m_pBasicGeomManager->GetKernelVersion();
    return true;
}

void COperationParameter::Assign(const MUndoableObject* other)
{
    const auto* params = dynamic_cast<const COperationParameter*>(other);
    if (!BK_ASSERT_MSG(params != nullptr, "params") || params == this)
    {
        return;
    }
    BK_ASSERT_MSG(m_pBasicGeomManager == params->m_pBasicGeomManager,
                  "m_pBasicGeomManager == params->m_pBasicGeomManager");
    m_KernelVersion = params->m_KernelVersion;
}

void COperationParameter::CopyBase(const COperationParameter& other)
{
    if (&other == this)
    {
        return;
    }
    m_pBasicGeomManager = other.m_pBasicGeomManager;
    m_KernelVersion = other.m_KernelVersion;
    Assign(&other);
}

AString COperationParameter::AxisToString(int axis)
{
    static const char* const kNames[] = {"X", "Y", "Z"};
    return axis >= 0 && axis < 3 ? AString(kNames[axis]) : AString();
}

io::ReadError COperationParameter::StringToAxis(AString text, int& axis) const
{
    for (int code = kXAxis; code <= kZAxis; ++code)
    {
        if (text.CompareNoCase(AxisToString(code)) == 0)
        {
            axis = code;
            return io::kNoError;
        }
    }
    geommsg::Post(kErrorMessage, geommsg::kBadAxisName, GetCommandCode(), {GetItemName(), text});
    return io::kBadEnum;
}

AString COperationParameter::PlaneToString(int plane)
{
    static const char* const kNames[] = {"XY", "YZ", "ZX"};
    return plane >= 0 && plane < 3 ? AString(kNames[plane]) : AString("Dummy");
}

io::ReadError COperationParameter::StringToPlane(AString text, int& plane)
{
    for (int code = kXYPlane; code <= kZXPlane; ++code)
    {
        if (text.CompareNoCase(PlaneToString(code)) == 0)
        {
            plane = code;
            return io::kNoError;
        }
    }
    geommsg::Post(kErrorMessage, geommsg::kBadPlaneName, geommsg::kNoHelp);
    return io::kBadEnum;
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
    EnsureValidKernelVersion();
    result += DoDataExchangeOwn(block, reading);
    return result;
}

namespace
{

AString Factor(double factor)
{
    return io::FormatDouble(factor, io::DoubleFormat{0, 14});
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
