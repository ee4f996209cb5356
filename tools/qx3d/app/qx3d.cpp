// qx3d: the field-solver program. Reads a problem file and its mesh, solves the driven
// problem at one frequency and writes the network data of the ports.
//
//   qx3d -problem <file> -solve -freq <Hz> [-output <file>] [-prefs <prefs.ini>]
//
// Exit status: 0 success; 1 bad command line; 2 bad input (problem, mesh); 3 over the hard
// memory limit; 4 singular system; 5 solver failure; 6 file error. Nothing is written unless
// the solve succeeded.

#include "qx3d/QxDrivenSolver.h"
#include "qx3d/QxGmshMesh.h"
#include "qx3d/QxProblemReader.h"

#include "basekit/io/CBlock.h"
#include "sparamlib/CNetworkModalSolution.h"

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
    std::fprintf(stderr,
                 "qx3d: %s\nusage: qx3d -problem <file> -solve -freq <Hz> [-output <file>] [-prefs <file>]\n",
                 why);
    return kExitUsage;
}

int Fail(const QxStatus& st)
{
    std::fprintf(stderr, "qx3d: error: %s\n", st.message.c_str());
    return ExitFor(st);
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
    const std::string tmp = path + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        const AString text = block.ToText();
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
    std::string problemPath, outputPath, prefsPath = "prefs.ini", freqText;
    bool solve = false;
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
        else if (a == "-problem" || a == "-output" || a == "-prefs" || a == "-freq")
        {
            std::string& target = a == "-problem"  ? problemPath
                                  : a == "-output" ? outputPath
                                  : a == "-prefs"  ? prefsPath
                                                   : freqText;
            if (!next(target))
                return Usage(("missing value after " + a).c_str());
        }
        else
            return Usage(("unknown argument " + a).c_str());
    }
    if (!solve || problemPath.empty() || freqText.empty())
        return Usage("-problem, -solve and -freq are needed");
    char* end = nullptr;
    const double frequency = std::strtod(freqText.c_str(), &end);
    if (end == freqText.c_str() || *end != '\0')
        return Usage(("-freq needs a number, not '" + freqText + "'").c_str());
    if (outputPath.empty())
        outputPath = std::filesystem::path(problemPath).replace_extension(".matrix").string();

    QxProblem problem;
    std::string meshPath;
    QxStatus st = ReadProblemFile(problemPath, problem, meshPath);
    if (!st.Ok())
        return Fail(st);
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

    CQxDrivenSolver solver(mesh, problem);
    solver.SetLogger([](const std::string& line) { std::printf("qx3d: %s\n", line.c_str()); });
    QxDrivenResult result;
    st = solver.Solve(limits, result);
    if (!st.Ok())
        return Fail(st);
    std::printf(
        "qx3d: %d unknowns; assembly %.3f s, factorisation %.3f s, solution %.3f s, solver memory %.0f kB\n",
        result.unknowns, result.assemblySeconds, result.factorSeconds, result.solveSeconds,
        result.solverKBytes);
    std::string error;
    if (!WriteResult(result, outputPath, error))
        return Fail(QxStatus::Error(QxStatusCode::kIoError, error));
    std::printf("qx3d: network data written to \"%s\"\n", outputPath.c_str());
    return kExitOk;
}
