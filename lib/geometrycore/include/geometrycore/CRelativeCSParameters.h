#pragma once
// CRelativeCSParameters: the record of a relative coordinate system ("RelativeCSParameters",
// command code 120039): its origin and the directions of its X and Y axes in the coordinates
// of the system it is relative to. Only the axes' directions count.
//
// Validate runs every rule and posts one message per failed rule: a Value that is not a number
// (5); an axis of length exactly zero (28, argument: the block name); axes parallel or
// anti-parallel, |x^ cross y^|^2 < 1e-20 (96, arguments: block name, "X and Y").

#include "geometrycore/CCoordinateSystemParameters.h"

#include "basekit/geom/CTransf3D.h"

class CRelativeCSParameters : public CCoordinateSystemParameters
{
public:
    static constexpr int kCommandCode = 120039;

    CRelativeCSParameters(const IBasicGeometryManager* manager, Units::FullUnitType units);
    CRelativeCSParameters(const CRelativeCSParameters&) = default;

    void SetOrigin(const Value& x, const Value& y, const Value& z);
    void SetXAxis(const Value& x, const Value& y, const Value& z);
    void SetYAxis(const Value& x, const Value& y, const Value& z);
    // The local-to-reference transform (origin, X, Y normalised, Z = X cross Y, Y made
    // perpendicular); false when the record does not validate its geometry.
    bool GetTransform(CTransf3D& transform) const;

    std::unique_ptr<COperationParameter> Duplicate() const override;
    void Assign(const MUndoableObject* other) override;
    [[nodiscard]] bool Validate() const override;
    bool DependsOnModelUnits(Units::FullUnitType, Units::FullUnitType, bool) const override { return true; }
    void ScaleForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits, bool scaleValues,
                            double factor) override;
    void CollectValues(std::list<Value*>& values) override;
    int GetCommandCode() const override { return kCommandCode; }
    AString GetItemName() const override { return "RelativeCSParameters"; }

    Value m_Values[9]; // origin x, y, z; X axis x, y, z; Y axis x, y, z

protected:
    io::ReadError DoDataExchangeOwn(io::CBlock& block, bool reading) override;

private:
    bool Axes(CVec3D& origin, CVec3D& xAxis, CVec3D& yAxis) const;
};
