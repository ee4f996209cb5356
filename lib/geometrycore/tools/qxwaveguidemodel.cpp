// qxwaveguidemodel: writes the "GeometryCore" block of the examples' model as the modeller
// makes it: a WR90 waveguide section, one vacuum part "WR90", 22.86 x 10.16 x 50 mm from the
// origin, lengths in mm. The block goes to standard output; the face IDs of the part (the
// two end faces, which carry the wave ports, and the four side walls) to standard error.
//
//   qxwaveguidemodel
//
// Exit status: 0 written; 1 the modeller could not be made or the model did not build.

#include "geometrycore/CBoxParameters.h"
#include "geometrycore/CGeometryManager.h"
#include "geomkernel/IInterrogationManager.h"

#include "basekit/io/CBlock.h"

#include <iostream>
#include <memory>

int main()
{
    IGeometryManager* made = CGeometryManager::CreateGeometryManager(true, CGeometryManager::kACIS, -1);
    auto* manager = dynamic_cast<CGeometryManager*>(made);
    if (!manager)
    {
        std::cerr << "qxwaveguidemodel: no geometry manager: " << CGeometryManager::GetFactoryError() << "\n";
        return 1;
    }
    manager->Initialize(nullptr, Units::kMm, id::invalidID);
    auto mm = [](double number) { return Value(Units::ConvertToSI(number, Units::kMm), Units::kMm); };
    CBoxParameters record(manager, Units::kMm);
    record.SetParameters(mm(0), mm(0), mm(0), mm(22.86), mm(10.16), mm(50));
    manager->StartOperation(nullptr, false);
    const id::ID part = manager->GetOperationsManager()->CreateBox(record, "WR90", "vacuum");
    manager->EndOperation();
    io::CBlock parent("Design");
    std::vector<id::ID> faces;
    IInterrogationManager* query = manager->GetInterrogationManager(nullptr);
    const bool built = part != id::invalidID && manager->ValidateModel(nullptr, false, true) && query &&
                       query->GetAllFacesOfBody(part, faces) && manager->WriteToBlock(parent);
    if (!built)
    {
        std::cerr << "qxwaveguidemodel: the model did not build\n";
        CGeometryManager::ReleaseGeometryManager(manager);
        return 1;
    }
    std::cout << parent.FindBlock("GeometryCore")->ToText() << "\n";
    std::cerr << "part " << part << "\n";
    for (id::ID face : faces)
    {
        double area = 0.0, perimeter = 0.0;
        bool planar = false;
        CVec3D normal;
        CPos3D center;
        if (query->FaceProperties(face, area, perimeter, planar, normal) &&
            query->GetFaceCenterOfPlanarFace(face, center))
        {
            std::cerr << "face " << face << " area " << area << " centre (" << center.x << ", " << center.y
                      << ", " << center.z << ") normal (" << normal.x << ", " << normal.y << ", " << normal.z
                      << ")\n";
        }
    }
    CGeometryManager::ReleaseGeometryManager(manager);
    return 0;
}
