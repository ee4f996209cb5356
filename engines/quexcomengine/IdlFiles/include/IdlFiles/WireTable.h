#pragma once
// The wire tables of the engine's RPC interfaces, as the generator writes them from the
// tables in IdlFiles/wires: per method its wire number, its declared position, whether it is
// one-way, and per argument its key (the argument position), kind and direction. The proxies,
// the stub dispatch and the conformance tests are generated from the same tables.

#include <cstddef>

namespace QuexWire
{

// Kinds of argument values. int and long are both 32-bit signed and read alike.
enum class ArgKind
{
    kInt,
    kLong,
    kBool,
    kDouble,
    kString,
    kBlock,     // travels as the text of its packing
    kInterface, // travels as a marshalled sub-block (none for null)
};

enum class ArgDir
{
    kIn,
    kOut,
    kInOut,
};

struct WireArg
{
    int key;
    ArgKind kind;
    ArgDir dir;
    const char* name;
};

struct WireMethod
{
    int wire;
    int position;
    const char* name;
    bool oneWay;
    const WireArg* args;
    int argCount;

    const WireArg* FindKey(int key) const;
};

struct WireInterface
{
    const char* name;
    const char* factoryName;
    int interfaceID;
    const WireMethod* methods;
    int methodCount;

    // Null when no method has that wire number (or position).
    const WireMethod* FindWire(int wire) const;
    const WireMethod* AtPosition(int position) const;
};

const char* KindName(ArgKind kind);

} // namespace QuexWire
