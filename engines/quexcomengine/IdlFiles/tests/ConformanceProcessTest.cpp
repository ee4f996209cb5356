// A fake desktop starts a fake engine process through object creation and drives its 20 wires;
// the engine's StartSolve drives all 102 + 14 + 1 wires of the desktop's three callbacks while
// the desktop waits (nested callbacks on the desktop's thread). Both sides check every key and
// value against the samples of the wire tables; the engine's last wire answers its own count of
// faults.
#include "IdlFiles/IQuexEngineConformance.h"
#include "IdlFiles/IQuexFileXferCBInterfaceConformance.h"
#include "IdlFiles/IQuexProgressCBInterfaceConformance.h"
#include "IdlFiles/IQuexSolutionCBInterfaceConformance.h"
#include "IdlFiles/QuexComInterfaces.h"

#include "OrvaneCOM/QuexProxyStubFactory.h"
#include "rpcbridge/IPvDesktop.h"
#include "rpcbridge/OrvaneCOM.h"
#include "rpcbridge/OrvaneCOMConfigurationManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

class PumpingDesktop : public IPvDesktop
{
public:
    void PumpOrvaneCOMMessages() override { OrvaneCOM::PumpMessages(); }
};

// Desktop-side callback objects, served on the test's thread (single-thread model).
template <template <class, class> class Stub, template <class> class Recorder>
class DesktopObject : public Recorder<Stub<OrvaneCOMSingleThreadModel, DesktopObject<Stub, Recorder>>>
{
};
using Progress = DesktopObject<QuexProgressCBInterfaceStub, QuexProgressCBInterfaceRecorder>;
using Solution = DesktopObject<QuexSolutionCBInterfaceStub, QuexSolutionCBInterfaceRecorder>;
using FileXfer = DesktopObject<QuexFileXferCBInterfaceStub, QuexFileXferCBInterfaceRecorder>;

void Report(const char* side, const QuexWire::WireCheck& check)
{
    for (const std::string& f : check.Failures())
        ADD_FAILURE() << side << ": " << f;
}

} // namespace

TEST(ConformanceProcessTest, FakeDesktopAndFakeEngineAgreeOnEveryWire)
{
    QuexCom::RegisterQuexComInterfaces();
    auto* config = OrvaneCOM::GetOrvaneCOMGlobalsInitializer()->GetCOMConfigurationManager();
    auto settings = config->Get();
    settings.callTimeoutMs = 15000; // no wait without an end
    settings.connectTimeoutMs = 15000;
    config->Set(settings);
    rpcbridge::EngineTable table;
    table.Add({"QUEXFAKEENGINE", "1.0", QX_FAKE_ENGINE});
    OrvaneCOM::SetEngineTable(table);
    PumpingDesktop desktop;
    IPvDesktop* previous = SetIPvDesktop(&desktop);

    auto* progress = new Progress();
    auto* solution = new Solution();
    auto* fileXfer = new FileXfer();
    ASSERT_EQ(OrvaneCOM::CreateObject(progress, 2, QuexProxyStubFactory::kFactoryName, 100), 0);
    ASSERT_EQ(OrvaneCOM::CreateObject(solution, 1, QuexProxyStubFactory::kFactoryName, 100), 0);
    ASSERT_EQ(OrvaneCOM::CreateObject(fileXfer, 3, QuexProxyStubFactory::kFactoryName, 100), 0);

    IOrvaneCOMUnknown* created = nullptr;
    ASSERT_EQ(OrvaneCOM::CoCreateInstance("QuexFakeEngine", "1.0",
                                          QuexComEngineProxyStubFactory::kFactoryName, 100, &created),
              0);
    auto* engine = dynamic_cast<QuexEngineProxy*>(created);
    ASSERT_NE(engine, nullptr);

    QuexWire::WireCheck answers;
    const QuexWire::InterfaceProvider provider = [&](int, int, const char* name) -> IOrvaneCOMUnknown*
    {
        if (std::strcmp(name, "progressCB") == 0)
            return progress;
        if (std::strcmp(name, "solutionCB") == 0)
            return solution;
        return fileXfer;
    };
    DriveIQuexEngine(*engine, answers, provider);
    Report("desktop driving the engine", answers);
    Report("desktop progress", progress->GetWireCheck());
    Report("desktop solution", solution->GetWireCheck());
    Report("desktop file transfer", fileXfer->GetWireCheck());
    EXPECT_EQ(progress->GetWireCheck().SeenWires(QuexWire::kIQuexProgressCBInterface).size(), 14u);
    EXPECT_EQ(solution->GetWireCheck().SeenWires(QuexWire::kIQuexSolutionCBInterface).size(), 102u);
    EXPECT_EQ(fileXfer->GetWireCheck().SeenWires(QuexWire::kIQuexFileXferCBInterface).size(), 1u);

    EXPECT_EQ(OrvaneCOM::ReleaseInstance(engine), 0);
    SetIPvDesktop(previous);
}
