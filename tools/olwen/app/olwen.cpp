// olwen: the volume mesher program. The engine starts it in the simulation directory as
//
//   Tessvane -pv [mesher options] -emi_exec <step> <setup> [-input M] -output M [-macandexit file]
//
// step: init | lambda_refine | seed_refine | wave_adapt | adapt | mixedmode_adapt. The first
// word may be given or left out (the engine's launcher names the program itself). Every run
// appends to "Olwen.log"; a failed run writes the reason to "<setup>.g3derr" and leaves the
// output mesh as it was.
//
// Exit status: 0 success; 1 bad command line; 2 bad input; 3 meshing failed; 4 file error.

#include "olwen/olwen.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace olwen;

namespace
{
std::ofstream s_Log;

void LogLine(const std::string& text)
{
    if (s_Log)
    {
        std::time_t now = std::time(nullptr);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::gmtime(&now));
        s_Log << stamp << " " << text << "\n";
        s_Log.flush();
    }
}

int Usage(const std::string& why)
{
    std::fprintf(
        stderr,
        "olwen: %s\nusage: olwen [Tessvane] -pv [options] -emi_exec "
        "init|lambda_refine|seed_refine|wave_adapt|adapt|mixedmode_adapt <setup> [-input M] -output M "
        "[-macandexit file]\n",
        why.c_str());
    LogLine("error: " + why);
    return static_cast<int>(OlwenCode::kUsage);
}

// The error file the engine hands to the desktop: one record, a face error (type 1) when the
// failure is about a face, else a plain one (type -1).
void WriteErrorFile(const std::string& path, const OlwenStatus& st)
{
    std::ofstream out(path, std::ios::trunc);
    if (!out)
        return;
    std::string text = st.message;
    for (char& c : text)
        if (c == '\n' || static_cast<unsigned char>(c) > 127)
            c = ' ';
    out << "BEGIN_ERR \n" << (st.faceId >= 0 ? 1 : -1) << " " << text << "\n";
    if (st.faceId >= 0)
        out << st.faceId << " Face id\n";
    out << "END_ERR \n";
}
} // namespace

int main(int argc, char** argv)
{
    s_Log.open("Olwen.log", std::ios::app);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "Tessvane")
        args.erase(args.begin());
    std::string line = "Tessvane";
    for (const auto& a : args)
        line += " " + a;
    LogLine("start: " + line);

    std::string step, setupName, input, output, macro;
    bool pv = false;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        auto next = [&](std::string& out)
        {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        if (a == "-pv")
            pv = true;
        else if (a == "-emi_exec")
        {
            if (!next(step) || !next(setupName))
                return Usage("-emi_exec needs a step and a setup name");
        }
        else if (a == "-input" || a == "-output" || a == "-macandexit")
        {
            if (!next(a == "-input" ? input : a == "-output" ? output : macro))
                return Usage("missing value after " + a);
        }
        else if (!step.empty())
            return Usage("unknown argument " + a);
        else
            LogLine("mesher option " + a + " taken as given");
    }
    if (!pv || step.empty() || setupName.empty() || output.empty())
        return Usage("-pv, -emi_exec <step> <setup> and -output are needed");
    if (setupName.find('/') != std::string::npos || setupName == "." || setupName == "..")
        return Usage("the setup name must be a plain name, not \"" + setupName + "\"");
    const bool needsInput = step != "init";
    if (needsInput && input.empty())
        return Usage("-input is needed for " + step);
    if (step == "seed_refine" && macro.empty())
        return Usage("seed_refine needs -macandexit <seeding macro>");

    const std::string errorFile = setupName + ".g3derr";
    std::error_code ec;
    std::filesystem::remove(errorFile, ec);
    auto fail = [&](const OlwenStatus& st)
    {
        std::fprintf(stderr, "olwen: error: %s\n", st.message.c_str());
        LogLine("error: " + st.message);
        WriteErrorFile(errorFile, st);
        return static_cast<int>(st.code);
    };

    COlwenSetup setup;
    OlwenStatus st = setup.Read(".", setupName);
    if (!st.Ok())
        return fail(st);
    COlwenMesher mesher(setup);
    mesher.SetLogger(LogLine);
    const auto t0 = std::chrono::steady_clock::now();
    if (step == "init")
        st = mesher.Init(output, macro);
    else if (step == "lambda_refine")
        st = mesher.LambdaRefine(input, output);
    else if (step == "seed_refine")
        st = mesher.SeedRefine(input, output, macro);
    else if (step == "wave_adapt")
        st = mesher.WaveAdapt(input, output);
    else if (step == "adapt" || step == "mixedmode_adapt")
        st = mesher.Adapt(input, output); // no integral-equation regions here: a plain adapt
    else
        return Usage("unknown step \"" + step + "\"");
    if (!st.Ok())
        return fail(st);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    char text[256];
    std::snprintf(text, sizeof text, "%s done: %zu tetrahedra in \"%s\", %.3f s", step.c_str(),
                  mesher.Stats().tetsAfter, mesher.MeshPath(output).c_str(), seconds);
    LogLine(text);
    std::printf("olwen: %s\n", text);
    return static_cast<int>(OlwenCode::kOk);
}
