// The fake engine of the conformance test: started by object creation, it serves an engine
// object that checks every argument of the 20 engine wires against the sample values; its
// StartSolve drives every wire of the three callbacks it is given, and its last wire answers
// the number of faults the engine saw (0 when every key and kind matched).
#include "IdlFiles/IQuexEngineConformance.h"
#include "IdlFiles/IQuexFileXferCBInterfaceConformance.h"
#include "IdlFiles/IQuexProgressCBInterfaceConformance.h"
#include "IdlFiles/IQuexSolutionCBInterfaceConformance.h"
#include "IdlFiles/QuexComInterfaces.h"

#include "OrvaneCOM/QuexProxyStubFactory.h"

#include <cstdio>

namespace
{

constexpr int kLastWire = 20;

class CFakeEngine : public QuexEngineRecorder<QuexEngineStub<OrvaneCOMMultiThreadModel, CFakeEngine>>,
                    public OrvaneCOMInstanceCreator<CFakeEngine>
{
public:
    void Received(int wire, int key, IOrvaneCOMUnknown* object) override
    {
        if (wire == 1)
            m_Callbacks[key - 2] = object; // keys 2, 3, 4: progress, solution, file transfer
    }

    int Result(int wire) override
    {
        if (wire == 1)
            return DriveCallbacks();
        if (wire == kLastWire)
            return Faults();
        return 0;
    }

private:
    int DriveCallbacks()
    {
        auto* progress = dynamic_cast<IQuexProgressCBInterface*>(m_Callbacks[0]);
        auto* solution = dynamic_cast<IQuexSolutionCBInterface*>(m_Callbacks[1]);
        auto* fileXfer = dynamic_cast<IQuexFileXferCBInterface*>(m_Callbacks[2]);
        if (!progress || !solution || !fileXfer)
            return 1;
        const QuexWire::InterfaceProvider none = [](int, int, const char*) -> IOrvaneCOMUnknown*
        { return nullptr; };
        DriveIQuexProgressCBInterface(*progress, m_Answers, none);
        DriveIQuexSolutionCBInterface(*solution, m_Answers, none);
        DriveIQuexFileXferCBInterface(*fileXfer, m_Answers, none);
        return 0;
    }

    int Faults()
    {
        int faults = 0;
        for (const auto* check : {&GetWireCheck(), &m_Answers})
            for (const std::string& f : check->Failures())
            {
                std::fprintf(stderr, "quexfakeengine: %s\n", f.c_str());
                ++faults;
            }
        const int seen = static_cast<int>(GetWireCheck().SeenWires(QuexWire::kIQuexEngine).size());
        return faults + (kLastWire - seen) * 1000;
    }

    IOrvaneCOMUnknown* m_Callbacks[3] = {nullptr, nullptr, nullptr};
    QuexWire::WireCheck m_Answers;
};

} // namespace

int main(int argc, char** argv)
{
    QuexCom::RegisterQuexComInterfaces();
    QuexComEngineProxyStubFactory::RegisterStubCreator(
        1, &OrvaneCOMInstanceCreator<CFakeEngine>::CreateInstance);
    return OrvaneCOM::ServerMain(argc, argv);
}
