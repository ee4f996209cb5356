#pragma once
// The installation's engine table: which program serves an engine class of a version.
//
//   $begin 'EngineTable'
//   	$begin 'Engine'
//   		ClassName='QUEXCOMENGINE'
//   		Version='14.0'
//   		Program='bin/QuexComEngine'     (relative paths are taken from the table's folder)
//   	$end 'Engine'
//   $end 'EngineTable'
//
// Engines are started with an argument vector (never through a shell).

#include "basekit/AString.h"

#include <optional>
#include <vector>

namespace io
{
class CBlock;
}

namespace rpcbridge
{

struct EngineEntry
{
    AString className;
    AString version;
    AString program; // absolute path
};

class EngineTable
{
public:
    void Add(EngineEntry entry);
    // The entry of className (exact, ignoring ASCII case) and version (exact), if any.
    std::optional<EngineEntry> Find(const AString& className, const AString& version) const;
    // Reads the table block; relative programs are resolved against baseDir. False (and a
    // message in err) when the block is malformed.
    bool FromBlock(const io::CBlock& block, const AString& baseDir, AString* err = nullptr);
    bool Load(const AString& path, AString* err = nullptr);

private:
    std::vector<EngineEntry> m_Entries;
};

} // namespace rpcbridge
