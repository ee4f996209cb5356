#pragma once
// CPlaneParameters: the record of a plane ("PlaneParameters", command code 120036): a base
// point and a normal, lengths in the model unit (the normal scales with the unit like a
// length; its direction stays).
//
// Validate runs both rules: a Value that is not a number posts message 5; a normal of length
// exactly zero (in model units) posts message 28 with the block name. The kernel version is
// not copied by Assign.

#include "geometrycore/COperationParameter.h"

#include "basekit/geom/Pos3D.h"
#include "basekit/geom/Vec3D.h"

class CPlaneParameters : public COperationParameter
{
public:
    static constexpr int kCommandCode = 120036;

    CPlaneParameters(const IBasicGeometryManager* manager, Units::FullUnitType lengthUnits);
    CPlaneParameters(const CPlaneParameters&) = default;

    void SetValues(const Value& baseX, const Value& baseY, const Value& baseZ, const Value& normalX,
                   const Value& normalY, const Value& normalZ);
    // The Values as numbers (SI both ways; a Value keeps its display unit).
    CPos3D GetBasePoint() const;
    void SetBasePoint(const CPos3D& point);
    CVec3D GetNormal() const;
    void SetNormal(const CVec3D& normal);

    std::unique_ptr<COperationParameter> Duplicate() const override;
    void Assign(const MUndoableObject* other) override;
    [[nodiscard]] bool Validate() const override;
    bool DependsOnModelUnits(Units::FullUnitType, Units::FullUnitType, bool) const override { return true; }
    void ScaleForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits, bool scaleValues,
                            double factor) override;
    void CollectValues(std::list<Value*>& values) override;
    int GetCommandCode() const override { return kCommandCode; }
    AString GetItemName() const override { return "PlaneParameters"; }

    Value m_Values[6]; // base x, y, z; normal x, y, z

protected:
    io::ReadError DoDataExchangeOwn(io::CBlock& block, bool reading) override;
};
