// The program end to end: a good run writes readable network data; every bad input ends with a
// clear message, a non-zero exit status and no result file.

#include "QxTestMeshes.h"

#include "basekit/io/CBlock.h"
#include "sparamlib/CNetworkModalSolution.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace qx3d
{
namespace
{
namespace fs = std::filesystem;
constexpr double kW = 4e-3, kH = 2e-3, kL = 10e-3;

class QxProgram : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Dir = fs::temp_directory_path() / ("qx3d_program_" + std::to_string(::getpid()));
        fs::create_directories(s_Dir);
        // Two halves of a parallel-plate line sharing the face "Mid".
        EnsureGmshInitialized();
        gmsh::clear();
        const int b1 = gmsh::model::occ::addBox(0, 0, 0, kW, kH, kL / 2);
        const int b2 = gmsh::model::occ::addBox(0, 0, kL / 2, kW, kH, kL / 2);
        gmsh::vectorpair out;
        std::vector<gmsh::vectorpair> map;
        gmsh::model::occ::fragment({{3, b1}}, {{3, b2}}, out, map);
        gmsh::model::occ::synchronize();
        auto surfaces = [](double z0, double z1, double y0, double y1)
        {
            gmsh::vectorpair found;
            gmsh::model::getEntitiesInBoundingBox(-1e-6, y0 - 1e-6, z0 - 1e-6, kW + 1e-6, y1 + 1e-6,
                                                  z1 + 1e-6, found, 2);
            std::vector<int> tags;
            for (const auto& [d, t] : found)
                tags.push_back(t);
            return tags;
        };
        auto group = [](int dim, const std::vector<int>& tags, const char* name)
        { gmsh::model::setPhysicalName(dim, gmsh::model::addPhysicalGroup(dim, tags), name); };
        std::vector<int> plates = surfaces(0, kL, 0, 0);
        for (int t : surfaces(0, kL, kH, kH))
            plates.push_back(t);
        group(2, plates, "Plates");
        group(2, surfaces(0, 0, 0, kH), "P1");
        group(2, surfaces(kL, kL, 0, kH), "P2");
        group(2, surfaces(kL / 2, kL / 2, 0, kH), "Mid");
        gmsh::vectorpair vols;
        gmsh::model::getEntities(vols, 3);
        group(3, {vols.at(0).second, vols.at(1).second}, "Body");
        gmsh::option::setNumber("Mesh.MeshSizeMax", 1.5e-3);
        gmsh::model::mesh::generate(3);
        gmsh::option::setNumber("Mesh.MshFileVersion", 4.1);
        gmsh::option::setNumber("Mesh.Binary", 0);
        gmsh::write((s_Dir / "line.msh").string());
        gmsh::clear();
    }
    static void TearDownTestSuite() { fs::remove_all(s_Dir); }

    static std::string Problem(const std::string& extra = {}, const std::string& mesh = "line.msh",
                               const std::string& material = "Epsr(1, 1, 1)")
    {
        std::ostringstream s;
        s << "$begin 'QxProblem'\n MeshFile='" << mesh << "'\n BasisOrder=1\n Material('Body', " << material
          << ")\n Boundary('Plates', Kind='PerfectE')\n"
          << " Port('P1', Face='P1', Start(0.002, 0, 0), End(0.002, 0.002, 0), Resistance=50)\n"
          << " Port('P2', Face='P2', Start(0.002, 0, 0.01), End(0.002, 0.002, 0.01), Resistance=50)\n"
          << extra << "$end 'QxProblem'\n";
        return s.str();
    }

    struct Run
    {
        int status = -1;
        std::string output;
        bool wroteResult = false;
    };

    // Wave ports on the line's ends; the perfect H sides leave its TEM mode.
    static std::string WaveProblem(const std::string& extra = {}, const std::string& boundaries = {})
    {
        std::ostringstream s;
        s << "$begin 'QxProblem'\n MeshFile='line.msh'\n BasisOrder=2\n Material('Body', Epsr(1, 1, 1))\n"
          << " Boundary('Plates', Kind='PerfectE')\n"
          << boundaries << extra << "$end 'QxProblem'\n";
        return s.str();
    }

    // how: the solve arguments (default: a driven solve at freq).
    static Run RunProgram(const std::string& problem, const std::string& freq = "1e10",
                          const std::string& prefs = {}, const std::string& how = {})
    {
        const fs::path problemFile = s_Dir / "problem.qxp",
                       result = s_Dir / (how.empty() ? "result.matrix" : "result.eigmatrix"),
                       log = s_Dir / "log.txt", prefsFile = s_Dir / "prefs.ini";
        fs::remove(result);
        std::ofstream(problemFile) << problem;
        std::ofstream(prefsFile) << prefs;
        const std::string cmd = std::string(QX3D_PROGRAM) + " -problem " + problemFile.string() +
                                (how.empty() ? " -solve -freq " + freq : " " + how) + " -output " +
                                result.string() + " -prefs " + prefsFile.string() + " > " + log.string() +
                                " 2>&1";
        Run r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(log);
        std::ostringstream ss;
        ss << in.rdbuf();
        r.output = ss.str();
        r.wroteResult = fs::exists(result);
        return r;
    }

    static fs::path s_Dir;
};
fs::path QxProgram::s_Dir;

TEST_F(QxProgram, GoodRunWritesReadableNetworkData)
{
    const Run r = RunProgram(Problem());
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(r.wroteResult);
    EXPECT_NE(r.output.find("power balance, port P1 excited"), std::string::npos) << r.output;
    std::ifstream in(s_Dir / "result.matrix");
    std::ostringstream ss;
    ss << in.rdbuf();
    io::CBlock block;
    ASSERT_TRUE(io::CBlock::FromText(ss.str(), block));
    CNetworkModalSolution solution;
    ASSERT_EQ(solution.Read(block), 0);
    EXPECT_EQ(solution.GetNumPorts(), 2);
    CNetworkData* point = solution.GetOrCreateData(1e10);
    ASSERT_NE(point, nullptr);
    ASSERT_NE(point->GetSMatrix(), nullptr);
    const auto s21 = (*point->GetSMatrix())[1][0];
    EXPECT_GT(std::hypot(s21.Real(), s21.Imag()), 0.5);
}

TEST_F(QxProgram, WavePortsGiveAModalPointWithGammaAndImpedances)
{
    const std::string ports =
        " WavePort('W1', Face='P1', Start(0.002, 0, 0), End(0.002, 0.002, 0), Modes=1)\n"
        " WavePort('W2', Face='P2', Start(0.002, 0, 0.01), End(0.002, 0.002, 0.01))\n";
    const Run r = RunProgram(WaveProblem(ports));
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(r.wroteResult);
    EXPECT_NE(r.output.find("port W1 mode 1: gamma"), std::string::npos) << r.output;
    std::ifstream in(s_Dir / "result.matrix");
    std::ostringstream ss;
    ss << in.rdbuf();
    io::CBlock block;
    ASSERT_TRUE(io::CBlock::FromText(ss.str(), block));
    CNetworkModalSolution solution;
    ASSERT_EQ(solution.Read(block), 0);
    EXPECT_EQ(solution.GetNumPorts(), 2);
    auto* point = dynamic_cast<CNetworkModalData*>(solution.GetOrCreateData(1e10));
    ASSERT_NE(point, nullptr);
    ASSERT_NE(point->GetSMatrix(), nullptr);
    // TEM: S21 = exp(-j k0 L), Zo the line's eta0 h / w.
    const auto s21 = (*point->GetSMatrix())[1][0];
    const double k0 = 2 * kPi * 1e10 / kC0;
    EXPECT_NEAR(std::atan2(s21.Imag(), s21.Real()), std::remainder(-k0 * kL, 2 * kPi), 2e-3);
    ASSERT_NE(point->GetPortImpedance(), nullptr);
    EXPECT_NEAR((*point->GetPortImpedance())[0].Real(), kEta0 * kH / kW, 1e-3 * kEta0 * kH / kW);
    ASSERT_NE(point->GetGammaVector(), nullptr);
    EXPECT_NEAR((*point->GetGammaVector())[0].Imag(), k0, 1e-4 * k0);
}

TEST_F(QxProgram, EigenRunWritesTheModes)
{
    // The line closed at both ends: perfect H sides, so its first resonance is the TEM half wave.
    const Run r =
        RunProgram(WaveProblem({}, " Boundary('P1', Kind='PerfectE')\n Boundary('P2', Kind='PerfectE')\n"),
                   {}, {}, "-eigen -modes 1 -minfreq 1e10");
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(r.wroteResult);
    std::ifstream in(s_Dir / "result.eigmatrix");
    std::ostringstream ss;
    ss << in.rdbuf();
    io::CBlock block;
    ASSERT_TRUE(io::CBlock::FromText(ss.str(), block)) << ss.str();
    EXPECT_EQ(std::string(block.GetName().c_str()), "Soln");
    int modes = 0;
    EXPECT_TRUE(block.Query("SolveMaxModes", modes));
    EXPECT_EQ(modes, 1);
    const io::CBlock_func* list = block.FindFunc("Modes");
    ASSERT_NE(list, nullptr);
    std::vector<double> values;
    list->QueryUnamedValues(values);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0], kC0 / (2 * kL), 1e-3 * kC0 / (2 * kL));
    EXPECT_EQ(values[1], 0.0);
}

TEST_F(QxProgram, BadInputEndsWithAMessageAndNoResult)
{
    // An inverted element: swap two nodes of the first tetrahedron of the mesh file.
    {
        std::ifstream in(s_Dir / "line.msh");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        bool inElements = false;
        for (size_t i = 0; i + 1 < lines.size(); ++i)
        {
            if (lines[i] == "$Elements")
                inElements = true;
            std::istringstream h(lines[i]);
            int dim = 0, tag = 0, type = 0, count = 0;
            if (inElements && (h >> dim >> tag >> type >> count) && dim == 3 && type == 4)
            {
                std::istringstream e(lines[i + 1]);
                long id, a, b, c, d;
                e >> id >> a >> b >> c >> d;
                lines[i + 1] = std::to_string(id) + " " + std::to_string(b) + " " + std::to_string(a) + " " +
                               std::to_string(c) + " " + std::to_string(d);
                break;
            }
        }
        std::ofstream out(s_Dir / "inverted.msh");
        for (const auto& l : lines)
            out << l << "\n";
    }
    struct Case
    {
        const char* what;
        std::string problem;
        std::string freq;
        std::string prefs;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"inverted element",
         Problem({}, "inverted.msh"),
         "1e10",
         {},
         2,
         "inverted (negative volume) tetrahedron: element"},
        {"unknown face group",
         Problem(" Boundary('Nowhere', Kind='PerfectE')\n"),
         "1e10",
         {},
         2,
         "face group \"Nowhere\" is not on the mesh"},
        {"port face inside",
         Problem(" Port('P3', Face='Mid', Start(0.002, 0, 0.005), End(0.002, 0.002, 0.005))\n"),
         "1e10",
         {},
         2,
         "port \"P3\": face group \"Mid\" lies inside the volume"},
        {"frequency 0", Problem(), "0", {}, 2, "a driven solve needs a frequency above 0 Hz"},
        {"frequency not a number", Problem(), "ten", {}, 1, "-freq needs a number"},
        {"singular system",
         Problem({}, "line.msh", "Epsr(0, 0, 0)"),
         "1e10",
         {},
         4,
         "the system matrix is singular"},
        {"hard memory limit", Problem(), "1e10", "DIRECT_SOLVER MemLimitHard 1\n", 3,
         "more than the hard limit MemLimitHard"},
        {"bad memory limit", Problem(), "1e10", "DIRECT_SOLVER MemLimitSoft lots\n", 2,
         "needs one non-negative number"},
        {"missing mesh", Problem({}, "none.msh"), "1e10", {}, 6, "cannot open mesh file"},
        {"malformed problem", "$begin 'QxProblem'\n MeshFile=\n", "1e10", {}, 2, "problem file:"},
        {"unknown boundary kind",
         Problem(" Boundary('Plates', Kind='Sticky')\n"),
         "1e10",
         {},
         2,
         "unknown Kind 'Sticky'"},
        {"material of no body",
         Problem(" Material('Ghost', Epsr(1, 1, 1))\n"),
         "1e10",
         {},
         2,
         "body group \"Ghost\" is not on the mesh"},
    };
    for (const Case& c : cases)
    {
        const Run r = RunProgram(c.problem, c.freq, c.prefs);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << ": " << r.output;
        EXPECT_FALSE(r.wroteResult) << c.what;
    }
    // Wave ports and eigen runs.
    struct Other
    {
        const char* what;
        std::string problem;
        std::string how;
        int status;
        const char* message;
    };
    const Other others[] = {
        {"wave port face not planar",
         WaveProblem(" WavePort('W', Face='Plates', Start(0.002, 0, 0), End(0.002, 0.002, 0))\n"),
         {},
         2,
         "not planar"},
        {"wave port with no mode",
         WaveProblem(" WavePort('W', Face='P1', Start(0.002, 0, 0), End(0.002, 0.002, 0), Modes=0)\n"),
         {},
         2,
         "Modes must be a whole number"},
        {"more modes than the port has",
         WaveProblem(" WavePort('W', Face='P1', Start(0.002, 0, 0), End(0.002, 0.002, 0), Modes=1000)\n"),
         {},
         5,
         "modes, 1000 asked"},
        {"eigen run with ports", Problem(), "-eigen -modes 1 -minfreq 1e10", 2,
         "an eigenmode solve takes no ports"},
        {"eigen run without modes", WaveProblem(), "-eigen -minfreq 1e10", 1, "-eigen, -modes and -minfreq"},
        {"eigen run with bad modes", WaveProblem(), "-eigen -modes 1.5 -minfreq 1e10", 1,
         "-modes needs a whole number"},
        {"eigen modes not found", WaveProblem(), "-eigen -modes 3 -minfreq 1e14", 5, "eigenmode solve"},
    };
    for (const Other& c : others)
    {
        const Run r = RunProgram(c.problem, "1e10", {}, c.how);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << ": " << r.output;
        EXPECT_FALSE(r.wroteResult) << c.what;
    }
}

TEST_F(QxProgram, SoftMemoryLimitWarnsAndSolves)
{
    const Run r = RunProgram(Problem(), "1e10", "DIRECT_SOLVER MemLimitSoft 1\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(r.wroteResult);
    EXPECT_NE(r.output.find("warning: the direct solver needs about"), std::string::npos) << r.output;
}
} // namespace
} // namespace qx3d
