#pragma once
// CPointParameters: the record of a point ("PointParameters", command code 120038): one
// position, lengths in the model unit. Validate: a Value that is not a number posts message 5.
// The kernel version is not copied by Assign.

#include "geometrycore/COperationParameter.h"

#include "basekit/geom/Pos3D.h"

class CPointParameters : public COperationParameter
{
public:
    static constexpr int kCommandCode = 120038;

    CPointParameters(const IBasicGeometryManager* manager, Units::FullUnitType lengthUnits);
    CPointParameters(const CPointParameters&) = default;

    // The Values as numbers (SI both ways; a Value keeps its display unit).
    CPos3D GetPosition() const;
    void SetPosition(const CPos3D& point);

    std::unique_ptr<COperationParameter> Duplicate() const override;
    void Assign(const MUndoableObject* other) override;
    [[nodiscard]] bool Validate() const override;
    bool DependsOnModelUnits(Units::FullUnitType, Units::FullUnitType, bool) const override { return true; }
    void ScaleForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits, bool scaleValues,
                            double factor) override;
    void CollectValues(std::list<Value*>& values) override;
    int GetCommandCode() const override { return kCommandCode; }
    AString GetItemName() const override { return "PointParameters"; }

    Value m_Values[3]; // x, y, z

protected:
    io::ReadError DoDataExchangeOwn(io::CBlock& block, bool reading) override;
};
