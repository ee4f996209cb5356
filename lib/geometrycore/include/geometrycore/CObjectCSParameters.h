#pragma once
// CObjectCSParameters: the record of an object coordinate system ("ObjectCSParameters"): its
// origin and two axes, each axis given by a position it runs to or by a direction (a direction
// of type "UnknownDirection" means the position holds), possibly on entities of a part.
//
// Keys in order: "PartID", "ReverseXAxis", "ReverseYAxis", "Origin", then "xAxisPos" or
// "xAxis", then "yAxisPos" or "yAxis" (sub-blocks; reading takes the position when present,
// else requires the direction; a missing one gives 2 and ends the read there). Validate (no
// message): false without a valid part, an origin never set or a position-given axis never
// set. CollectValues: the Values that place the system absolutely (an unattached origin, an
// unattached axis position, an absolute axis direction).

#include "geometrycore/CCoordinateSystemParameters.h"
#include "geometrycore/CGeometryDirection.h"
#include "geometrycore/CGeometryPosition.h"

class CObjectCSParameters : public CCoordinateSystemParameters
{
public:
    // How the definition is bound to entities (GetDefinitionKind).
    static constexpr int kOriginBound = 0;
    static constexpr int kAxesBound = 1;
    static constexpr int kAllBound = 2;
    static constexpr int kOtherBinding = 3;

    explicit CObjectCSParameters(const IBasicGeometryManager* manager) : CCoordinateSystemParameters(manager)
    {
    }

    std::unique_ptr<COperationParameter> Duplicate() const override;
    void Assign(const MUndoableObject* other) override;
    [[nodiscard]] bool Validate() const override;
    bool DependsOnModelUnits(Units::FullUnitType, Units::FullUnitType, bool) const override { return true; }
    void ScaleForUnitChange(Units::FullUnitType fromUnits, Units::FullUnitType toUnits, bool scaleValues,
                            double factor) override;
    void MapIDs(IGeometry3DIDMap& map) override;
    void CollectValues(std::list<Value*>& values) override;
    AString GetItemName() const override { return "ObjectCSParameters"; }
    int GetDefinitionKind() const;

    CGeometryPosition m_Origin;
    CGeometryPosition m_XAxisPosition;
    CGeometryDirection m_XAxis;
    bool m_ReverseXAxis = false;
    CGeometryPosition m_YAxisPosition;
    CGeometryDirection m_YAxis;
    bool m_ReverseYAxis = false;
    id::ID m_PartID = id::invalidID;

protected:
    io::ReadError DoDataExchangeOwn(io::CBlock& block, bool reading) override;
};
