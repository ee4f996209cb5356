// The mesher program as the engine starts it: the command line, the log, the exit status and
// the error file of a failed run, which leaves the previous mesh untouched.

#include "OlwenTestGeometry.h"

#include "qx3d/QxGmshMesh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace olwen
{
namespace
{
int RunOlwen(const std::string& dir, const std::string& args)
{
    const std::string cmd =
        "cd '" + dir + "' && '" + std::string(OLWEN_PROGRAM) + "' " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(OlwenProgram, InitThenAFailedRunKeepsTheMesh)
{
    const std::string dir = test::FreshDir("program");
    test::WriteBoxSetup(dir, "S", 20e-3, 10e-3, 30e-3, "initial_size 0.008\n");
    ASSERT_EQ(RunOlwen(dir, "Tessvane -pv -emi_exec init S -output S"), 0);
    ASSERT_TRUE(std::filesystem::exists(dir + "/S.msh"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/S.g3derr"));
    EXPECT_NE(Slurp(dir + "/Olwen.log").find("init done"), std::string::npos);
    EXPECT_NE(Slurp(dir + "/S.msh").find("$MeshFormat\n4.1 0 8"), std::string::npos);
    const std::string mesh = Slurp(dir + "/S.msh");

    // A damaged geometry file: the reason in the error file, a non-zero exit, the mesh as it was.
    {
        std::ofstream brep(dir + "/S.brep", std::ios::trunc);
        brep << "DBRep_DrawableShape\n\nCASCADE Topology V1, (c) Matra-Datavision\nLocations 3\n garbage\n";
    }
    const int code = RunOlwen(dir, "-pv -emi_exec init S -output S");
    EXPECT_EQ(code, 2);
    const std::string err = Slurp(dir + "/S.g3derr");
    EXPECT_EQ(err.rfind("BEGIN_ERR \n-1 ", 0), 0u) << err;
    EXPECT_NE(err.find("S.brep"), std::string::npos) << err;
    EXPECT_EQ(Slurp(dir + "/S.msh"), mesh);
    EXPECT_NE(Slurp(dir + "/Olwen.log").find("error:"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(OlwenProgram, WaveAdaptOfAPortWithoutModesFails)
{
    // The integration line lies off the port face: its modes cannot be solved. The reason names
    // the face, the exit is non-zero, the mesh stays as it was and no trial mesh is left.
    const std::string dir = test::FreshDir("waveport");
    test::WriteBoxSetup(dir, "S", 22.86e-3, 10.16e-3, 10e-3,
                        "initial_size 0.012\nproblem S.qxp\nfrequency 1e10\n");
    test::WriteGuideProblem(dir, "S",
                            " WavePort('W1', Face='P1', Start(0.5, 0.5, 0.5), End(0.5, 0.6, 0.5))\n");
    ASSERT_EQ(RunOlwen(dir, "-pv -emi_exec init S -output S"), 0);
    const std::string mesh = Slurp(dir + "/S.msh");
    EXPECT_EQ(RunOlwen(dir, "-pv -emi_exec wave_adapt S -input S -output S"), 3);
    const std::string err = Slurp(dir + "/S.g3derr");
    EXPECT_EQ(err.rfind("BEGIN_ERR \n1 ", 0), 0u) << err;
    EXPECT_NE(err.find("wave port \"W1\""), std::string::npos) << err;
    EXPECT_NE(err.find(" Face id\n"), std::string::npos) << err;
    EXPECT_EQ(Slurp(dir + "/S.msh"), mesh);
    EXPECT_FALSE(std::filesystem::exists(dir + "/S.msh.wave.msh"));
    EXPECT_NE(Slurp(dir + "/Olwen.log").find("error: wave port"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(OlwenProgram, BadCommandLinesAndInputs)
{
    const std::string dir = test::FreshDir("badargs");
    test::WriteBoxSetup(dir, "S", 20e-3, 10e-3, 30e-3, "initial_size 0.008\n");
    struct Case
    {
        const char* args;
        int code;
    };
    const Case cases[] = {
        {"", 1},
        {"-pv -emi_exec init S", 1},                             // no -output
        {"-pv -emi_exec adapt S -output S", 1},                  // no -input
        {"-pv -emi_exec seed_refine S -input S -output S", 1},   // no seeding macro
        {"-pv -emi_exec remesh S -input S -output S", 1},        // unknown step
        {"-pv -emi_exec init ../S -output S", 1},                // setup name with a path
        {"-pv -emi_exec init Missing -output S", 2},             // no identifier table
        {"-pv -emi_exec lambda_refine S -input S -output S", 2}, // no mesh yet
        {"-pv -emi_exec adapt S -input S -output S", 2},         // no mesh yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunOlwen(dir, c.args), c.code) << c.args;
    ASSERT_EQ(RunOlwen(dir, "-pv -emi_exec init S -output S"), 0);
    // An indicator file that does not match the mesh.
    {
        std::ofstream adp(dir + "/S.adp");
        adp << "adaptive_refinement 1\nelements 1\n999999999 1.0\nend_adaptive_refinement\n";
    }
    EXPECT_EQ(RunOlwen(dir, "-pv -emi_exec adapt S -input S -output S"), 2);
    EXPECT_NE(Slurp(dir + "/S.g3derr").find("does not match the mesh"), std::string::npos);
    std::filesystem::remove_all(dir);
}

int RunSolver(const std::string& dir, const std::string& args)
{
    const std::string cmd =
        "cd '" + dir + "' && '" + std::string(QX3D_PROGRAM) + "' " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OlwenProgram, AnAdaptivePassThroughBothPrograms)
{
    // The engine's loop: the mesher's initial mesh, the solver's pass with its error indicator,
    // the mesher's refinement by it, the next pass.
    constexpr double a = 22.86e-3, b = 10.16e-3, c = 30e-3;
    const std::string dir = test::FreshDir("loop");
    test::WriteBoxSetup(dir, "S", a, b, c, "initial_size 0.008\n");
    {
        std::ofstream problem(dir + "/S.qxp");
        problem << "$begin 'QxProblem'\n\tMeshFile='S.msh'\n\tBasisOrder=1\n"
                << "\tMaterial('Body', Epsr(1, 1, 1), EpsrImag(0, 0, 0), Mur(1, 1, 1), Conductivity=0, "
                   "LossTangent=0)\n"
                << "\tBoundary('Walls', Kind='PerfectE')\n"
                << "\tWavePort('P1', Face='P1', Start(" << a / 2 << ", 0, 0), End(" << a / 2 << ", " << b
                << ", 0), Modes=1)\n"
                << "\tWavePort('P2', Face='P2', Start(" << a / 2 << ", 0, " << c << "), End(" << a / 2 << ", "
                << b << ", " << c << "), Modes=1)\n$end 'QxProblem'\n";
    }
    ASSERT_EQ(RunOlwen(dir, "Tessvane -pv -emi_exec init S -output S"), 0);
    ASSERT_EQ(RunSolver(dir, "-problem S.qxp -solve_adapt -freq 10e9"), 0);
    ASSERT_TRUE(std::filesystem::exists(dir + "/S.adp"));
    ASSERT_TRUE(std::filesystem::exists(dir + "/S.matrix"));
    auto tets = [&dir]
    {
        qx3d::CQxMesh mesh;
        EXPECT_TRUE(qx3d::ReadGmshMeshFile(dir + "/S.msh", mesh).Ok());
        return mesh.tets.size();
    };
    const size_t before = tets();
    ASSERT_EQ(RunOlwen(dir, "Tessvane -pv -emi_exec adapt S -input S -output S"), 0);
    const size_t after = tets();
    EXPECT_NEAR(static_cast<double>(after) / static_cast<double>(before), 1.3, 0.03)
        << before << " -> " << after;
    EXPECT_EQ(RunSolver(dir, "-problem S.qxp -solve -freq 10e9"), 0);
    std::filesystem::remove_all(dir);
}
} // namespace
} // namespace olwen
