#pragma once
// The application object of the engine program: its identity, its command line and
// installation folder, and what it serves: the engine object (class identifier 1 of
// "QuexComEngineProxyStubFactory") whose starts run the loops chosen here.
//
// Solve loops: with "QX_ENGINE_SOLVE_LOOP=progress" in the environment every start runs the
// frame's check loop (CQuexProgressSolveLoop; steps and step time from
// "QX_ENGINE_TEST_LOOP_STEPS" and "QX_ENGINE_TEST_LOOP_STEP_MS"); otherwise a start ends with
// the message that the field solver's loop is not part of this build (status failed).

#include "IdlFiles/CQuexEngine.h"

#include "basekit/AString.h"

#include <vector>

class CQuexComEngineApp
{
public:
    static constexpr const char* kProductName = "QUEXCOMENGINE";
    static constexpr const char* kEngineClassName = "QuexComEngine";
    static constexpr int kMajorVersion = 14;
    static constexpr const char* kVersion = "14.0";
    static constexpr int kEngineClassId = 1;
    static constexpr const char* kLoopSetting = "QX_ENGINE_SOLVE_LOOP";
    static constexpr const char* kProgressLoop = "progress";

    // Records the program's path (the running executable) and its folder, and the arguments.
    void ProcessCommandLine(int argc, char** argv);
    const AString& GetProgramPath() const { return m_ProgramPath; }
    // The folder of the program without a trailing "/".
    const AString& GetInstallationDir() const { return m_InstallationDir; }
    const std::vector<AString>& GetArguments() const { return m_Arguments; }
    // "QUEXCOMENGINE14.0".
    static AString GetVersionedProductExeName();
    // "Orvane\QUEXCOMENGINE\14.0".
    static AString GetRegistryKey();

    // Registers the interfaces, the engine creator and the loop factory of the process.
    static void RegisterEngine();
    // The loop factory chosen by the environment (see above).
    static CQuexEngine::SolveLoopFactory ChooseSolveLoopFactory();

    // The program: "-version" prints name and version; otherwise serves the engine over the RPC
    // layer until the client lets go. Answers the exit code.
    [[nodiscard]] int Run(int argc, char** argv);

private:
    AString m_ProgramPath;
    AString m_InstallationDir;
    std::vector<AString> m_Arguments;
};
