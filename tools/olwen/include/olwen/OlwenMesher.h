#pragma once
// The mesher's steps on Gmsh. Every step meshes the problem geometry (the BRep file of the
// setup) with its identifiers as physical groups and writes Gmsh MSH 4.1 ASCII through a
// temporary file, renamed over the output only on success: a failed step leaves the previous
// mesh as it was.
//
// - Init: a conforming tetrahedral mesh, curved faces meshed on the CAD surface, second-order
//   geometry when the setup asks it.
// - Refinements remesh the geometry with a size field taken from the current mesh (per node,
//   the mean length of the edges there) and lowered where a step asks:
//   LambdaRefine: every tetrahedron of a body at most the body's target length (the lambda
//   refinement file: "begin mtl_dep_lambda", "<body id> <length>" lines (-1: none), "end
//   mtl_dep_lambda"), tightened until the longest edge inside each body is at most its target;
//   SeedRefine: the seeding macro's length seeds on selected faces and bodies;
//   Adapt: by the field solver's error indicator ("<mesh>.adp"), the refinement fraction of
//   the tetrahedra with the largest indicators is refined. A first-order mesh is refined in
//   place by longest-edge bisection (each split edge splits every tetrahedron and boundary
//   triangle on it, so the mesh stays conforming and the meshes of the passes are nested; a
//   new node on a face goes onto the CAD surface) until the count has grown by the fraction;
//   a second-order (curved) mesh is remeshed with their size lowered, the whole field scaled
//   until the count has grown by the fraction within 7 % of it;
//   WaveAdapt: faces listed in the port refinement file ("port_face <id> <length>" lines of
//   "<mesh>.adp", optional when the setup names wave ports) to their lengths; then, when the
//   setup names a problem file with wave ports and a frequency, the wave-port faces are
//   refined until their modes converge: the faces meshed at a size (at first their longest
//   edge), the modes asked of each port solved on them by the field solver's port-mode solver
//   (perfect-E boundaries as walls, other walls natural, the bodies' materials), the size
//   halved and again, until the propagation constant of every asked mode changes by less than
//   kPortTolerance relative to the meshing before (at most kMaxPortMeshings meshings; the
//   finest is written then, the log saying it has not converged). A port whose modes cannot
//   be solved fails the step, naming its face.

#include "olwen/OlwenSetup.h"

#include <complex>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace olwen
{
struct OlwenMeshStats
{
    size_t tetsBefore = 0;
    size_t tetsAfter = 0;
    int attempts = 0;
    double seconds = 0.0;
    // WaveAdapt: meshings of the port-mode loop, and the propagation constants (1/m) of the
    // written mesh, port after port, mode after mode.
    int portMeshings = 0;
    std::vector<std::complex<double>> portGamma;
};

// Port-mode convergence of WaveAdapt: relative change of gamma between two meshings, and the
// most meshings tried.
constexpr double kPortTolerance = 1e-3;
constexpr int kMaxPortMeshings = 6;

class COlwenMesher
{
public:
    using Logger = std::function<void(const std::string&)>;

    explicit COlwenMesher(const COlwenSetup& setup);
    void SetLogger(Logger log) { m_Log = std::move(log); }

    // Mesh names are file names with or without ".msh", relative to the setup's directory.
    // macro: an optional seeding macro applied to the initial mesh.
    OlwenStatus Init(const std::string& output, const std::string& macro = "");
    OlwenStatus LambdaRefine(const std::string& input, const std::string& output);
    OlwenStatus SeedRefine(const std::string& input, const std::string& output, const std::string& macro);
    OlwenStatus Adapt(const std::string& input, const std::string& output);
    OlwenStatus WaveAdapt(const std::string& input, const std::string& output);

    const OlwenMeshStats& Stats() const { return m_Stats; }
    // The mesh file of a mesh name.
    std::string MeshPath(const std::string& name) const;

private:
    struct OldMesh;
    struct Seeds
    {
        std::map<int, double> body; // body id -> longest edge
        std::map<int, double> face; // face id -> longest edge
    };

    OlwenStatus LoadGeometry();
    OlwenStatus Generate(const Seeds* seeds);
    OlwenStatus ReadOldMesh(const std::string& input, OldMesh& mesh) const;
    OlwenStatus Remesh(const OldMesh& old, const std::vector<double>& nodeSize, double scale, size_t& tets);
    OlwenStatus RefineToSeeds(const std::string& input, const std::string& output, const Seeds& seeds);
    OlwenStatus ReadMacro(const std::string& path, Seeds& seeds) const;
    // WaveAdapt's loop over the wave-port faces of the setup's problem file.
    OlwenStatus ConvergePortModes(const std::string& input, const std::string& output, Seeds seeds);
    OlwenStatus Write(const std::string& output);
    std::string FaceGroupName(const OlwenEntity& face) const;
    // Adapt of a first-order mesh: longest-edge bisection of the marked tetrahedra (nested).
    OlwenStatus Bisect(const OldMesh& old, const std::vector<std::pair<double, size_t>>& order, size_t target,
                       const std::string& output);
    size_t TetCount() const;
    void Log(const std::string& text) const
    {
        if (m_Log)
            m_Log(text);
    }

    const COlwenSetup& m_Setup;
    Logger m_Log;
    OlwenMeshStats m_Stats;
    std::map<int, int> m_BodyEntity; // body id -> volume of the loaded geometry
    std::map<int, int> m_FaceEntity; // face id -> surface of the loaded geometry
};
} // namespace olwen
