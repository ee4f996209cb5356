#pragma once
// CBoxParameters: the record of the box ("BoxParameters", command code 120001): the start
// corner and three signed sizes, lengths in the model unit, in the coordinate system of the
// box's operation.
//
// Validation stops at the first failed rule: a Value that is not a number posts message 5; an
// X or Y size zero within the model's tolerance posts message 6. ZSize is not tested.

#include "geometrycore/COperationParameter.h"

class CBoxParameters : public COperationParameter
{
public:
    static constexpr int kCommandCode = 120001;

    CBoxParameters(const IBasicGeometryManager* manager, Units::FullUnitType lengthUnits);
    CBoxParameters(const CBoxParameters&) = default;

    void SetParameters(const Value& x, const Value& y, const Value& z, const Value& xSize, const Value& ySize,
                       const Value& zSize);
    void GetParameters(Value& x, Value& y, Value& z, Value& xSize, Value& ySize, Value& zSize) const;

    std::unique_ptr<COperationParameter> Duplicate() const override;
    void Assign(const MUndoableObject* other) override;
    [[nodiscard]] bool Validate() const override;
    bool DependsOnModelUnits(Units::FullUnitType, Units::FullUnitType, bool) const override { return true; }
    void ScaleForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits, bool scaleValues,
                            double factor) override;
    void CollectValues(std::list<Value*>& values) override;
    int GetCommandCode() const override { return kCommandCode; }
    AString GetItemName() const override { return "BoxParameters"; }

    Value m_XPosition;
    Value m_YPosition;
    Value m_ZPosition;
    Value m_XSize;
    Value m_YSize;
    Value m_ZSize;

protected:
    io::ReadError DoDataExchangeOwn(io::CBlock& block, bool reading) override;
};
