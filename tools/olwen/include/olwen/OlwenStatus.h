#pragma once
// The result of every mesher step and the program's exit codes.

#include <string>

namespace olwen
{
// Exit status of the program, one per kind of failure.
enum class OlwenCode
{
    kOk = 0,
    kUsage = 1,       // bad command line
    kBadInput = 2,    // missing or malformed input file (setup, geometry, refinement file)
    kMeshFailure = 3, // the geometry could not be meshed
    kFileError = 4,   // the mesh or log could not be written
};

struct [[nodiscard]] OlwenStatus
{
    OlwenCode code = OlwenCode::kOk;
    std::string message;
    int faceId = -1; // the face identifier a meshing failure is about, -1 none

    bool Ok() const { return code == OlwenCode::kOk; }
    static OlwenStatus Success() { return {}; }
    static OlwenStatus Error(OlwenCode c, std::string text) { return {c, std::move(text)}; }
};
} // namespace olwen
