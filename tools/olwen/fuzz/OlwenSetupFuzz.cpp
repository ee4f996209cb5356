// libFuzzer target: the geometry identifier table and the problem file's refinement settings
// on arbitrary text (the first zero byte, when there is one, separates the two).

#include "olwen/OlwenSetup.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('\0');
    olwen::COlwenSetup setup;
    (void)setup.ReadText(text.substr(0, split), split == std::string::npos ? "" : text.substr(split + 1),
                         "fuzz.gid");
    return 0;
}
