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
#include "basekit/undo/MUndoableObject.h"
#include "basekit/value/Value.h"

#include <list>
#include <memory>

class IBasicGeometryManager;
class IGeometry3DIDMap;

// A record is its own undo snapshot: Clone is Duplicate, Assign copies the values.
class COperationParameter : public MUndoableObject
{
public:
    // Axis and plane codes.
    static constexpr int kXAxis = 0;
    static constexpr int kYAxis = 1;
    static constexpr int kZAxis = 2;
    static constexpr int kXYPlane = 0;
    static constexpr int kYZPlane = 1;
    static constexpr int kZXPlane = 2;

    explicit COperationParameter(const IBasicGeometryManager* manager);
    ~COperationParameter() override = default;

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
    // Replaces every part, face, edge and vertex ID the record refers to by its image.
    virtual void MapIDs(IGeometry3DIDMap&) {}
    // A kernel version of 0 or less becomes 1.
    virtual void EnsureValidKernelVersion();
    // Whether the record's kernel version is the manager's running one (false without one).
    bool IsKernelVersionCurrent() const;
    // Takes the running kernel version; true when it changed.
    bool UpdateKernelVersion();

    // The undo protocol: a copy of the record; copies the values of another record of the
    // same class (the base: the kernel version; "params" when other is no record).
    MUndoableObject* Clone() const override { return Duplicate().release(); }
    void Assign(const MUndoableObject* other) override;
    // The manager and kernel version of other, then Assign.
    void CopyBase(const COperationParameter& other);

    // Axis names "X", "Y", "Z" (other codes: empty) and plane names "XY", "YZ", "ZX" (other
    // codes: "Dummy"). Reading compares without case; a rejected text returns -2, keeps the
    // code and posts message 13 (axis; arguments: block name, text) or 47 (plane).
    static AString AxisToString(int axis);
    io::ReadError StringToAxis(AString text, int& axis) const;
    static AString PlaneToString(int plane);
    static io::ReadError StringToPlane(AString text, int& plane);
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
