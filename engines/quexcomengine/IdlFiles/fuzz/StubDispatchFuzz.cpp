// Feeds arbitrary call packets to the generated stub dispatch of the engine's interfaces, as a
// peer's calls reach them: the first two bytes choose the interface and the wire, the rest is
// the packet text. Every answer must be a result code; a two-way reply must unpack.
#include "IdlFiles/IQuexEngineConformance.h"
#include "IdlFiles/IQuexPrimaryEngineCBInterfaceConformance.h"
#include "IdlFiles/IQuexProgressCBInterfaceConformance.h"
#include "IdlFiles/IQuexSolutionCBInterfaceConformance.h"

#include <cstddef>
#include <cstdint>

namespace
{
template <template <class, class> class Stub, template <class> class Recorder>
class Served : public Recorder<Stub<OrvaneCOMMultiThreadModel, Served<Stub, Recorder>>>
{
};

template <class Object> void Dispatch(unsigned wire, const AString& packet)
{
    Object object;
    object.GetWireCheck().SetExpectInterfaces(false);
    AString reply;
    const int r = object.Invoke(wire, reply, packet);
    if (r == OrvaneCOM::ZUL_OK && !reply.empty())
    {
        io::CBlock back;
        if (!OrvaneCOM::UnpackPacket(reply, back))
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const unsigned face = data[0] % 4;
    const unsigned wire = data[1] % 112;
    const AString packet(reinterpret_cast<const char*>(data + 2), size - 2);
    switch (face)
    {
    case 0:
        Dispatch<Served<QuexEngineStub, QuexEngineRecorder>>(wire, packet);
        break;
    case 1:
        Dispatch<Served<QuexSolutionCBInterfaceStub, QuexSolutionCBInterfaceRecorder>>(wire, packet);
        break;
    case 2:
        Dispatch<Served<QuexProgressCBInterfaceStub, QuexProgressCBInterfaceRecorder>>(wire, packet);
        break;
    default:
        Dispatch<Served<QuexPrimaryEngineCBInterfaceStub, QuexPrimaryEngineCBInterfaceRecorder>>(wire,
                                                                                                 packet);
        break;
    }
    return 0;
}
