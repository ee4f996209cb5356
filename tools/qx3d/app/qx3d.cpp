// qx3d: the field-solver program. Reads a problem file and its mesh, solves the driven
// problem at one frequency and writes the network data of the ports, or finds the resonances
// above a minimum frequency and writes them as an eigen solution block ("Soln").
//
//   qx3d -problem <file> -solve -freq <Hz> [-output <file>] [-prefs <prefs.ini>]
//   qx3d -problem <file> -solve_adapt -freq <Hz> [-output <file>] [-prefs <prefs.ini>]
//   qx3d -problem <file> -eigen -modes <N> -minfreq <Hz> [-output <file>] [-prefs <prefs.ini>]
//
// Exit status: 0 success; 1 bad command line; 2 bad input (problem, mesh); 3 over the hard
// memory limit; 4 singular system; 5 solver failure; 6 file error. Nothing is written unless
// the solve succeeded. -solve_adapt also writes the per-element error indicator beside the
// mesh (the mesh file's name with ".adp"), which the mesher's adapt step refines by.

#include "qx3d/QxDrivenSolver.h"
#include "qx3d/QxEigenSolver.h"
#include "qx3d/QxErrorIndicator.h"
#include "qx3d/QxGmshMesh.h"
#include "qx3d/QxProblemReader.h"

#include "basekit/io/CBlock.h"
#include "basekit/io/DoubleFormat.h"
#include "sparamlib/CNetworkModalSolution.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace qx3d;

namespace
{
enum ExitCode
{
    kExitOk = 0,
    kExitUsage = 1,
    kExitBadInput = 2,
    kExitMemory = 3,
    kExitSingular = 4,
    kExitSolver = 5,
    kExitFile = 6,
};

int ExitFor(const QxStatus& st)
{
    switch (st.code)
    {
    case QxStatusCode::kOk:
        return kExitOk;
    case QxStatusCode::kMemoryLimit:
        return kExitMemory;
    case QxStatusCode::kSingularSystem:
        return kExitSingular;
    case QxStatusCode::kSolverFailure:
        return kExitSolver;
    case QxStatusCode::kIoError:
        return kExitFile;
    default:
        return kExitBadInput;
    }
}

int Usage(const char* why)
{
    std::fprintf(
        stderr,
        "qx3d: %s\nusage: qx3d -problem <file> -solve|-solve_adapt -freq <Hz> [-output <file>] [-prefs "
        "<file>]\n"
        "       qx3d -problem <file> -eigen -modes <N> -minfreq <Hz> [-output <file>] [-prefs <file>]\n",
        why);
    return kExitUsage;
}

int Fail(const QxStatus& st)
{
    std::fprintf(stderr, "qx3d: error: %s\n", st.message.c_str());
    return ExitFor(st);
}

bool WriteText(const AString& text, const std::string& path, std::string& error);

// The eigen solution block: name, the modes asked, the minimum frequency and every mode's
// complex frequency (real, imaginary), the imaginary part giving the mode's total Q as
// |f| / (2 Im f).
bool WriteEigenResult(const QxEigenResult& r, const std::string& name, int modes, double minFrequency,
                      const std::string& path, std::string& error)
{
    io::CBlock block("Soln");
    block.Add("Name", AString(name.c_str()));
    block.Add("SolveMaxModes", modes);
    block.Add("SolveMinFreq", minFrequency);
    io::CBlock_func& list = block.AddFunc("Modes");
    for (const QxEigenMode& m : r.modes)
    {
        const double fr = m.frequency.real();
        const double fi = std::isfinite(m.q) && m.q > 0.5 ? fr / std::sqrt(4.0 * m.q * m.q - 1.0) : 0.0;
        list.AddValue(fr);
        list.AddValue(fi);
    }
    return WriteText(block.ToText(), path, error);
}

bool WriteResult(const QxDrivenResult& r, const std::string& path, std::string& error)
{
    std::vector<AString> names;
    for (const auto& n : r.portNames)
        names.emplace_back(n.c_str());
    CNetworkModalSolution solution(names, std::vector<int>(names.size(), 1));
    auto point = r.MakeNetworkPoint();
    if (!solution.AddData(point.get()))
    {
        error = "the network data point was refused";
        return false;
    }
    io::CBlock block(solution.GetItemName());
    if (!solution.WriteData(block, false))
    {
        error = "the network data could not be written";
        return false;
    }
    return WriteText(block.ToText(), path, error);
}

bool WriteText(const AString& text, const std::string& path, std::string& error)
{
    const std::string tmp = path + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text.c_str();
        if (!out.flush())
        {
            error = "cannot write \"" + tmp + "\"";
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec)
    {
        error = "cannot write \"" + path + "\": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    std::string problemPath, outputPath, prefsPath = "prefs.ini", freqText, modesText, minFreqText;
    bool solve = false, eigen = false, adapt = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        auto next = [&](std::string& out)
        {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        if (a == "-solve")
            solve = true;
        else if (a == "-solve_adapt")
            solve = adapt = true;
        else if (a == "-eigen")
            eigen = true;
        else if (a == "-problem" || a == "-output" || a == "-prefs" || a == "-freq" || a == "-modes" ||
                 a == "-minfreq")
        {
            std::string& target = a == "-problem"   ? problemPath
                                  : a == "-output"  ? outputPath
                                  : a == "-prefs"   ? prefsPath
                                  : a == "-modes"   ? modesText
                                  : a == "-minfreq" ? minFreqText
                                                    : freqText;
            if (!next(target))
                return Usage(("missing value after " + a).c_str());
        }
        else
            return Usage(("unknown argument " + a).c_str());
    }
    if (solve == eigen || problemPath.empty() || (solve && freqText.empty()) ||
        (eigen && (modesText.empty() || minFreqText.empty())))
        return Usage("-problem with either -solve and -freq or -eigen, -modes and -minfreq is needed");
    auto number = [](const std::string& text, double& out) { return io::ParseDouble(text, out); };
    double frequency = 0.0, minFrequency = 0.0, modesValue = 0.0;
    if (solve && !number(freqText, frequency))
        return Usage(("-freq needs a number, not '" + freqText + "'").c_str());
    if (eigen && !number(minFreqText, minFrequency))
        return Usage(("-minfreq needs a number, not '" + minFreqText + "'").c_str());
    if (eigen && (!number(modesText, modesValue) || modesValue != std::floor(modesValue) || modesValue < 1 ||
                  modesValue > 10000))
        return Usage(("-modes needs a whole number from 1 to 10000, not '" + modesText + "'").c_str());
    if (outputPath.empty())
        outputPath =
            std::filesystem::path(problemPath).replace_extension(eigen ? ".eigmatrix" : ".matrix").string();

    QxProblem problem;
    std::string meshPath;
    QxStatus st = ReadProblemFile(problemPath, problem, meshPath);
    if (!st.Ok())
        return Fail(st);
    if (solve)
        problem.frequency = frequency;
    QxMemoryLimits limits;
    st = QxMemoryLimits::Read(prefsPath, limits);
    if (!st.Ok())
        return Fail(st);
    CQxMesh mesh;
    st = ReadGmshMeshFile(meshPath, mesh);
    if (!st.Ok())
        return Fail(st);
    std::printf("qx3d: mesh \"%s\": %zu nodes, %zu tetrahedra, %zu face triangles\n", meshPath.c_str(),
                mesh.nodes.size(), mesh.tets.size(), mesh.tris.size());

    if (eigen)
    {
        const int modes = static_cast<int>(modesValue);
        CQxEigenSolver solver(mesh, problem);
        QxEigenResult result;
        st = solver.Solve(modes, minFrequency, limits, result);
        if (!st.Ok())
            return Fail(st);
        for (size_t i = 0; i < result.modes.size(); ++i)
            std::printf("qx3d: mode %zu: %.9g Hz, Q %.6g\n", i + 1, result.modes[i].frequency.real(),
                        result.modes[i].q);
        std::printf(
            "qx3d: %d unknowns; factorisation %.3f s, eigensolver %.3f s (%d operator applications)\n",
            result.unknowns, result.factorSeconds, result.arnoldiSeconds, result.operatorApplications);
        std::string error;
        if (!WriteEigenResult(result, std::filesystem::path(problemPath).stem().string(), modes, minFrequency,
                              outputPath, error))
            return Fail(QxStatus::Error(QxStatusCode::kIoError, error));
        std::printf("qx3d: eigen solution written to \"%s\"\n", outputPath.c_str());
        return kExitOk;
    }
    CQxDrivenSolver solver(mesh, problem);
    solver.SetLogger([](const std::string& line) { std::printf("qx3d: %s\n", line.c_str()); });
    QxDrivenResult result;
    st = solver.Solve(limits, result);
    if (!st.Ok())
        return Fail(st);
    if (!problem.wavePorts.empty())
        std::printf("qx3d: port modes %.3f s\n", result.portModeSeconds);
    std::printf(
        "qx3d: %d unknowns; assembly %.3f s, factorisation %.3f s, solution %.3f s, solver memory %.0f kB\n",
        result.unknowns, result.assemblySeconds, result.factorSeconds, result.solveSeconds,
        result.solverKBytes);
    std::string error;
    if (adapt)
    {
        const std::string adpPath = std::filesystem::path(meshPath).replace_extension(".adp").string();
        st = CQxErrorIndicator::Write(mesh, solver.ErrorIndicator(), adpPath);
        if (!st.Ok())
            return Fail(st);
        std::printf("qx3d: error indicator written to \"%s\"\n", adpPath.c_str());
    }
    if (!WriteResult(result, outputPath, error))
        return Fail(QxStatus::Error(QxStatusCode::kIoError, error));
    std::printf("qx3d: network data written to \"%s\"\n", outputPath.c_str());
    return kExitOk;
}
