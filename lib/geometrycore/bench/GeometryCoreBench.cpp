// Reading and regenerating a model of 1,000 boxes from its "GeometryCore" block (no
// intersection checks), against the same boxes made through Gmsh's solid-kernel interface
// (add and synchronise) and against the bare kernel loop that makes and places them.

#include "geometrycore/CBoxParameters.h"
#include "geometrycore/CGeometryManager.h"
#include "halvex/NativeKernel.h"

#include "basekit/msg/MessageManager.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Trsf.hxx>

#include <benchmark/benchmark.h>
#include <gmsh.h>

#include <vector>

namespace
{

constexpr int kBoxes = 1000;

struct BoxPlace
{
    double x, y, z, dx, dy, dz;
};

std::vector<BoxPlace> Places()
{
    std::vector<BoxPlace> places;
    for (int i = 0; i < kBoxes; ++i)
    {
        places.push_back({2.0 * (i % 10), 2.0 * ((i / 10) % 10), 2.0 * (i / 100), 1.0, 1.5, 0.5 + 0.001 * i});
    }
    return places;
}

CGeometryManager* NewManager()
{
    auto* manager = dynamic_cast<CGeometryManager*>(CGeometryManager::CreateGeometryManager(true, 0, -1));
    if (manager)
    {
        manager->Initialize(nullptr, Units::kMm, id::invalidID);
    }
    return manager;
}

// The block of the 1,000-box model, made once.
const io::CBlock& ModelBlock()
{
    static const io::CBlock block = []
    {
        io::CBlock parent("Design");
        CGeometryManager* manager = NewManager();
        manager->StartOperation(nullptr, true);
        int i = 0;
        for (const BoxPlace& p : Places())
        {
            CBoxParameters record(manager, Units::kMm);
            auto mm = [](double v) { return Value(v * 1e-3, Units::kMm); };
            record.SetParameters(mm(p.x), mm(p.y), mm(p.z), mm(p.dx), mm(p.dy), mm(p.dz));
            manager->GetOperationsManager()->CreateBox(record, "Box" + std::to_string(++i), "vacuum");
        }
        manager->EndOperation();
        (void)manager->WriteToBlock(parent);
        CGeometryManager::ReleaseGeometryManager(manager);
        return parent;
    }();
    return block;
}

void BM_ReadAndRegenerateGeometryCore(benchmark::State& state)
{
    const io::CBlock& block = ModelBlock();
    for (auto _ : state)
    {
        CGeometryManager* manager = NewManager();
        if (manager->ReadFromBlock(block) != io::kNoError || !manager->RegenerateMainInstance(nullptr) ||
            manager->GetOperationsManager()->GetParts().size() != kBoxes)
        {
            state.SkipWithError("the model did not regenerate");
        }
        CGeometryManager::ReleaseGeometryManager(manager);
    }
}
BENCHMARK(BM_ReadAndRegenerateGeometryCore)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_GmshAddBoxesAndSynchronize(benchmark::State& state)
{
    gmsh::initialize();
    gmsh::option::setNumber("General.Terminal", 0);
    const std::vector<BoxPlace> places = Places();
    for (auto _ : state)
    {
        gmsh::model::add("boxes");
        for (const BoxPlace& p : places)
        {
            gmsh::model::occ::addBox(p.x, p.y, p.z, p.dx, p.dy, p.dz);
        }
        gmsh::model::occ::synchronize();
        gmsh::model::remove();
    }
    gmsh::finalize();
}
BENCHMARK(BM_GmshAddBoxesAndSynchronize)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareKernelMakeAndPlace(benchmark::State& state)
{
    const std::vector<BoxPlace> places = Places();
    for (auto _ : state)
    {
        std::vector<TopoDS_Shape> shapes;
        shapes.reserve(places.size());
        for (const BoxPlace& p : places)
        {
            BRepPrimAPI_MakeBox box(gp_Pnt(-p.dx / 2, -p.dy / 2, -p.dz / 2), p.dx, p.dy, p.dz);
            gp_Trsf move;
            move.SetTranslation(gp_Vec(p.x + p.dx / 2, p.y + p.dy / 2, p.z + p.dz / 2));
            shapes.push_back(BRepBuilderAPI_Transform(box.Solid(), move, Standard_False).Shape());
        }
        benchmark::DoNotOptimize(shapes);
    }
}
BENCHMARK(BM_BareKernelMakeAndPlace)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
