#pragma once
// The body file: the kernel's bodies with their side tables, as one text.
//
//   QXBODIES 1
//   unit =mm 1
//   bodies 1
//   body 12 =WR90 255 128 0 0 =vacuum 0
//   faces 6
//   e 13 0 = 0
//   e 14 1 =Port1 1 =Kind =wave
//   ...
//   edges 12
//   ...
//   vertices 8
//   ...
//   brep 4711 9f3a0c11d2e45b67
//   <the kernel's own shape text, 4711 bytes>
//
// Lines end with "\n"; fields are separated by one blank. Texts are written as "=" followed by
// the text with every byte outside [A-Za-z0-9._~-] as %XX (so "=" alone is the empty text).
// A body line holds ID, name, colour (three 16-bit values), flag word, material and the text
// attributes (count, then key and value pairs); an entity line ("e") holds ID, whether the
// entity is named, the name and the attributes. Entities are listed in the kernel's order.
// The "brep" line gives the size of the shape section that follows it and a checksum
// (FNV-1a, 64 bits, hex) over every byte before the "brep" line and the shape section.
//
// The reader checks magic, revision, every count against the bytes left, the shape size
// against the bytes that follow and the checksum, before anyone parses the shape section: a
// truncated or altered file is refused with a message, never half read.

#include "basekit/AString.h"
#include "basekit/id/ID.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halvex
{

inline constexpr const char* kBodyFileMagic = "QXBODIES";
inline constexpr int kBodyFileRevision = 1;

using TextAttributes = std::vector<std::pair<AString, AString>>;

struct EntityRecord
{
    id::ID id = id::invalidID;
    bool named = false;
    AString name;
    TextAttributes attributes;

    bool operator==(const EntityRecord&) const = default;
};

struct BodyRecord
{
    id::ID id = id::invalidID;
    AString name;
    std::uint16_t color[3] = {0, 0, 0};
    std::uint32_t flags = 0;
    AString material;
    TextAttributes attributes;
    std::vector<EntityRecord> faces;
    std::vector<EntityRecord> edges;
    std::vector<EntityRecord> vertices;

    bool operator==(const BodyRecord&) const = default;
};

struct BodyFileHeader
{
    AString unitName;
    double unitFactor = 1.0;
    std::vector<BodyRecord> bodies;

    bool operator==(const BodyFileHeader&) const = default;
};

// The file text of the header and the shape section.
std::string WriteBodyFile(const BodyFileHeader& header, std::string_view shapeSection);

// Reads and checks a body file: on success fills header, points shapeSection into text and
// answers true; otherwise answers false with the reason in error and leaves header empty.
[[nodiscard]] bool ReadBodyFile(std::string_view text, BodyFileHeader& header, std::string_view& shapeSection,
                                AString& error);

// FNV-1a, 64 bits, continued from seed.
std::uint64_t BodyFileChecksum(std::string_view bytes, std::uint64_t seed = 14695981039346656037ull);

} // namespace halvex
