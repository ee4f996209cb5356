#pragma once
// COperationParameter: the base of the parameter records of modelling operations. A record
// belongs to the model of one geometry manager (its IBasicGeometryManager) and carries the
// kernel version under which its operation was made ("KernelVersion").
//
// ScaleValueForUnitChange: the change of one Value when the model's length unit changes from
// fromUnits to toUnits. With scaleValues: a constant's number is multiplied by factor (and
// moves to toUnits when it was in fromUnits); an expression whose explicit unit is none or
// another than fromUnits becomes "(expr)*factor" in its unit, one in fromUnits keeps its text
// in toUnits. Without scaleValues: a constant in fromUnits keeps its number in toUnits; an
// expression in fromUnits becomes "(expr)*(1/factor)" in toUnits; any other Value stays.
// Factors are written with "%.14g".

#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/value/Value.h"

#include <list>
#include <memory>

class IBasicGeometryManager;

class COperationParameter
{
public:
    explicit COperationParameter(const IBasicGeometryManager* manager);
    virtual ~COperationParameter() = default;

    const IBasicGeometryManager* GetBasicGeometryManager() const { return m_pBasicGeomManager; }
    int GetKernelVersion() const { return m_KernelVersion; }
    void SetKernelVersion(int version) { m_KernelVersion = version; }

    // A new record equal to this one.
    virtual std::unique_ptr<COperationParameter> Duplicate() const = 0;
    // Checks the inputs, posting a message for a failed rule; true when all hold.
    [[nodiscard]] virtual bool Validate() const = 0;
    virtual bool DependsOnModelUnits(Units::FullUnitType, Units::FullUnitType, bool) const { return false; }
    virtual void ScaleForUnitChange(Units::FullUnitType, Units::FullUnitType, bool, double) {}
    virtual void CollectValues(std::list<Value*>&) {}
    virtual int GetCommandCode() const { return -1; }
    // A kernel version of 0 or less becomes 1.
    virtual void UpdateKernelVersion();
    virtual AString GetItemName() const = 0;
    // Both directions: "KernelVersion" (missing: the project's kernel version, no error), then
    // the record's own keys.
    virtual io::ReadError DoDataExchange(io::CBlock& block, bool reading);

protected:
    COperationParameter(const COperationParameter&) = default;
    virtual io::ReadError DoDataExchangeOwn(io::CBlock& block, bool reading) = 0;

private:
    const IBasicGeometryManager* m_pBasicGeomManager;
    int m_KernelVersion;
};

void ScaleValueForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits, bool scaleValues,
                             Value& value, double factor);
