// libFuzzer target: the problem-file reader on arbitrary text.

#include "qx3d/QxProblemReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qx3d::QxProblem problem;
    std::string mesh;
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)qx3d::ReadProblemText(text, "", problem, mesh);
    return 0;
}
