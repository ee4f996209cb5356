#pragma once
// CGeometryManager: the design's geometry as the solve setups see it. So far only what the
// setups ask: the model instance of a design variation, its bounding box and the model's
// length unit.
//
// Instances: the main instance always exists; further instances are held per design
// variation (keyed by the variation object). GetInstanceForVariation(null) answers the main
// instance, a variation the manager does not hold answers null.

#include "basekit/geom/CBox3D.h"
#include "basekit/value/Units.h"

#include <map>
#include <memory>

class VariableValues;

class CGeometryManagerInstance
{
public:
    CGeometryManagerInstance() = default;
    virtual ~CGeometryManagerInstance() = default;

    // Fills box with the bounding box of the instance's model (empty for an empty model).
    virtual void GetModelBoundingBox(CBox3D& box, bool flag = false) const;
    void SetModelBoundingBox(const CBox3D& box) { m_ModelBox = box; }

private:
    CBox3D m_ModelBox;
};

class CGeometryManager
{
public:
    CGeometryManager();
    virtual ~CGeometryManager();
    CGeometryManager(const CGeometryManager&) = delete;
    CGeometryManager& operator=(const CGeometryManager&) = delete;

    // The instance of the variation (see the file comment).
    virtual CGeometryManagerInstance* GetInstanceForVariation(const VariableValues* values) const;
    // The model's length unit.
    virtual Units::FullUnitType GetModelUnits() const { return m_ModelUnits; }
    void SetModelUnits(Units::FullUnitType units) { m_ModelUnits = units; }

    CGeometryManagerInstance& GetMainInstance() { return *m_pMainInstance; }
    // Holds (replaces) the instance of a variation; null values or instance are ignored.
    void SetInstanceForVariation(const VariableValues* values,
                                 std::unique_ptr<CGeometryManagerInstance> instance);

private:
    std::unique_ptr<CGeometryManagerInstance> m_pMainInstance;
    std::map<const VariableValues*, std::unique_ptr<CGeometryManagerInstance>> m_Instances;
    Units::FullUnitType m_ModelUnits = Units::kMm;
};
