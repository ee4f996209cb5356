#pragma once
// Identifiers of records and the numeric kinds under which commands carry their
// command information.

#include <cstdint>

namespace id
{

using ID = std::int32_t;

// "No identifier". Every lookup treats it as not found; negative IDs are never handed out.
inline constexpr ID invalidID = -1;
// The first identifier an ID server hands out. 0 is left unused, so a zero-initialised
// member never collides with a real record, and 0 can stand for "none" in maps of IDs.
inline constexpr ID initialID = 1;
// The largest identifier an ID server hands out.
inline constexpr ID maxID = INT32_MAX;

inline constexpr bool IsValid(ID value)
{
    return value >= 0;
}

// Kinds of command information (IOrvaneCommand::GetInfo / AddInfo).
inline constexpr int kDesignInfo = 1;         // the design's command information
inline constexpr int kBoundaryInfo = 3;       // boundary edits
inline constexpr int kSolveSetupInfo = 4;     // solve-setup edits
inline constexpr int kGeometryInfo = 10;      // model (geometry) edits
inline constexpr int kDataLinkInfo = 45500;   // data-link edits
inline constexpr int kDomainInfo = 49001;     // domain edits
inline constexpr int kProjectDataset = 57301; // project dataset edits
inline constexpr int kDesignDataset = 57302;  // design dataset edits

} // namespace id
