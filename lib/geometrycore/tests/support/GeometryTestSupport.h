#pragma once
// Helpers of the geometry tests: a manager made by the factory and given back at the end,
// boxes made through the operations manager, and the kernel's live-object counts.

#include "geometrycore/CBoxParameters.h"
#include "geometrycore/CGeometryManager.h"
#include "halvex/NativeKernel.h"

#include <gtest/gtest.h>

#include <memory>

struct ManagerRelease
{
    void operator()(IGeometryManager* manager) const { CGeometryManager::ReleaseGeometryManager(manager); }
};
using ManagerPtr = std::unique_ptr<CGeometryManager, ManagerRelease>;

inline ManagerPtr MakeManager(Units::FullUnitType units = Units::kMm)
{
    IGeometryManager* made = CGeometryManager::CreateGeometryManager(true, CGeometryManager::kACIS, -1);
    EXPECT_NE(made, nullptr) << CGeometryManager::GetFactoryError();
    auto* manager = dynamic_cast<CGeometryManager*>(made);
    if (manager)
    {
        manager->Initialize(nullptr, units, id::invalidID);
    }
    return ManagerPtr(manager);
}

inline CBoxParameters BoxRecord(const CGeometryManager& manager, const CPos3D& corner, const CVec3D& size)
{
    const Units::FullUnitType units = manager.GetModelUnits();
    CBoxParameters record(&manager, units);
    auto length = [units](double number) { return Value(Units::ConvertToSI(number, units), units); };
    record.SetParameters(length(corner.x), length(corner.y), length(corner.z), length(size.x), length(size.y),
                         length(size.z));
    return record;
}

// A box part made inside an operation bracket; its part ID, or id::invalidID.
inline id::ID AddBox(CGeometryManager& manager, const AString& name, const CPos3D& corner, const CVec3D& size,
                     const AString& material = "vacuum")
{
    manager.StartOperation(nullptr, true);
    id::ID partID =
        manager.GetOperationsManager()->CreateBox(BoxRecord(manager, corner, size), name, material);
    manager.EndOperation();
    return partID;
}

// Kernel bodies and handles alive now (over every kernel of the library).
inline std::pair<long, long> LiveKernelObjects(const CGeometryManager& manager)
{
    INativeKernelFactory* factory = manager.GetKernelFactory();
    return factory ? std::make_pair(factory->GetLiveBodyCount(), factory->GetLiveHandleCount())
                   : std::make_pair(0L, 0L);
}
