#include "EngineApp/CQuexComEngineApp.h"

#include "IdlFiles/CQuexClientSolveLoop.h"
#include "IdlFiles/QuexComInterfaces.h"

#include "enginebase/EngineMessages.h"
#include "enginebase/SolveLoopStatus.h"

#include "OrvaneCOM/QuexProxyStubFactory.h"
#include "basekit/sys/Environment.h"
#include "rpcbridge/OrvaneCOM.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>

namespace
{
// A start of this build without the field solver's loop: says so and fails.
class CQuexUnavailableSolveLoop : public CQuexClientSolveLoop
{
public:
    using CQuexClientSolveLoop::CQuexClientSolveLoop;
    bool Solve() override
    {
        OrvaneMessage message(kErrorMessage, enginemsg::kSolvePrepareFailed, enginemsg::kEngineMessageKind);
        message.SetMessageText("The field solver's solve loop is not part of this build.");
        GetEngineMessageManager()->AddOrvaneMessage(message);
        SetStatus(solvestatus::kFailed);
        return false;
    }
};
} // namespace

void CQuexComEngineApp::ProcessCommandLine(int argc, char** argv)
{
    m_Arguments.clear();
    for (int i = 1; i < argc; ++i)
        m_Arguments.emplace_back(argv[i]);
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec && argc > 0)
        program = std::filesystem::absolute(argv[0], ec);
    m_ProgramPath = program.string();
    m_InstallationDir = program.parent_path().string();
    while (m_InstallationDir.size() > 1 && m_InstallationDir.back() == '/')
        m_InstallationDir.pop_back();
}

AString CQuexComEngineApp::GetVersionedProductExeName()
{
    return AString(kProductName) + kVersion;
}

AString CQuexComEngineApp::GetRegistryKey()
{
    return AString("Orvane\\") + kProductName + "\\" + kVersion;
}

CQuexEngine::SolveLoopFactory CQuexComEngineApp::ChooseSolveLoopFactory()
{
    if (sys::GetEnv(kLoopSetting).value_or("") == kProgressLoop)
    {
        const int steps = static_cast<int>(
            sys::GetEnvInteger("QX_ENGINE_TEST_LOOP_STEPS").value_or(CQuexProgressSolveLoop::kDefaultSteps));
        const int stepMs = static_cast<int>(sys::GetEnvInteger("QX_ENGINE_TEST_LOOP_STEP_MS")
                                                .value_or(CQuexProgressSolveLoop::kDefaultStepMs));
        return [steps, stepMs](const CQuexEngine::SolveLoopRecord& record,
                               const CQuexEngine::Callbacks& callbacks)
        { return std::make_shared<CQuexProgressSolveLoop>(record, callbacks, steps, stepMs); };
    }
    return [](const CQuexEngine::SolveLoopRecord& record, const CQuexEngine::Callbacks& callbacks)
    { return std::make_shared<CQuexUnavailableSolveLoop>(record, callbacks, "QuexDesign1", "Unavailable"); };
}

void CQuexComEngineApp::RegisterEngine()
{
    QuexCom::RegisterQuexComInterfaces();
    QuexComEngineProxyStubFactory::RegisterStubCreator(
        kEngineClassId, &OrvaneCOMInstanceCreator<CQuexEngine>::CreateInstance);
    CQuexEngine::SetSolveLoopFactory(ChooseSolveLoopFactory());
    SolveLoopThread::Options options;
    options.solverThreadCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    CQuexEngine::SetSolveThreadOptions(options);
}

int CQuexComEngineApp::Run(int argc, char** argv)
{
    ProcessCommandLine(argc, argv);
    if (m_Arguments.size() == 1 && (m_Arguments[0] == "-version" || m_Arguments[0] == "--version"))
    {
        std::printf("%s %s\n", kProductName, kVersion);
        return 0;
    }
    RegisterEngine();
    return OrvaneCOM::ServerMain(argc, argv);
}
