// Fuzzes the reading of a "GeometryCore" block: any text is read or refused, and a model
// that reads regenerates and validates, without a crash, a hang or a leaked body.

#include "geometrycore/CGeometryManager.h"
#include "halvex/NativeKernel.h"

#include "basekit/io/CBlock.h"
#include "basekit/msg/RecordingMessageManager.h"

#include <cstddef>
#include <cstdint>

namespace
{

// Models larger than this are read but not regenerated (keeps each run short).
constexpr size_t kMaxPartsToRegenerate = 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static RecordingMessageManager messages;
    MessageManagerScope scope(messages);
    io::CBlock parent;
    if (!io::CBlock::FromText(std::string_view(reinterpret_cast<const char*>(data), size), parent))
    {
        return 0;
    }
    auto* manager = dynamic_cast<CGeometryManager*>(CGeometryManager::CreateGeometryManager(true, 0, -1));
    if (!manager)
    {
        __builtin_trap();
    }
    manager->Initialize(nullptr, Units::kMm, id::invalidID);
    INativeKernelFactory* factory = manager->GetKernelFactory();
    const long bodies = factory->GetLiveBodyCount();
    if (manager->ReadFromBlock(parent) != io::kBadValue &&
        manager->GetOperationsManager()->GetParts().size() <= kMaxPartsToRegenerate)
    {
        // A history that does not regenerate or validate is a finding of the input, not of the
        // code: the target looks for crashes, leaks and hangs only.
        [[maybe_unused]] const bool regenerated = manager->RegenerateMainInstance(nullptr);
        manager->ValidateModel(nullptr, false, false);
        io::CBlock written("Design");
        (void)manager->WriteToBlock(written);
    }
    CGeometryManager::ReleaseGeometryManager(manager);
    if (factory->GetLiveBodyCount() != bodies)
    {
        __builtin_trap();
    }
    messages.Clear();
    return 0;
}
