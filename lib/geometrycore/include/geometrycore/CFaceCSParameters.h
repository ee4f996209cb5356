#pragma once
// CFaceCSParameters: the record of a face coordinate system ("FaceCSParameters", command code
// 120040): its origin and the point its axis runs to, as positions on a face of a part, and
// which local axis that is. Keys in order: "FaceID", "PartID", "OriginPosn", "AxisPosn" (both
// sub-blocks; a missing one gives 2 and ends the read there), "WhichAxis" ("X", "Y", "Z";
// another name: message 13 and a read error). Validate: an axis outside 0..2 posts message
// 13 with the block name and an empty name.

#include "geometrycore/CCoordinateSystemParameters.h"
#include "geometrycore/CGeometryPosition.h"

class CFaceCSParameters : public CCoordinateSystemParameters
{
public:
    static constexpr int kCommandCode = 120040;

    explicit CFaceCSParameters(const IBasicGeometryManager* manager) : CCoordinateSystemParameters(manager) {}

    std::unique_ptr<COperationParameter> Duplicate() const override;
    void Assign(const MUndoableObject* other) override;
    [[nodiscard]] bool Validate() const override;
    bool DependsOnModelUnits(Units::FullUnitType, Units::FullUnitType, bool) const override { return true; }
    void ScaleForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits, bool scaleValues,
                            double factor) override;
    void MapIDs(IGeometry3DIDMap& map) override;
    int GetCommandCode() const override { return kCommandCode; }
    AString GetItemName() const override { return "FaceCSParameters"; }

    CGeometryPosition m_OriginPosition;
    CGeometryPosition m_AxisPosition;
    int m_WhichAxis = kXAxis;
    id::ID m_FaceID = id::invalidID;
    id::ID m_PartID = id::invalidID;

protected:
    io::ReadError DoDataExchangeOwn(io::CBlock& block, bool reading) override;
};
