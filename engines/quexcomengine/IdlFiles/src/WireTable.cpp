#include "IdlFiles/WireTable.h"

namespace QuexWire
{

const WireArg* WireMethod::FindKey(int key) const
{
    for (int i = 0; i < argCount; ++i)
        if (args[i].key == key)
            return &args[i];
    return nullptr;
}

const WireMethod* WireInterface::FindWire(int wire) const
{
    for (int i = 0; i < methodCount; ++i)
        if (methods[i].wire == wire)
            return &methods[i];
    return nullptr;
}

const WireMethod* WireInterface::AtPosition(int position) const
{
    return position >= 0 && position < methodCount ? &methods[position] : nullptr;
}

const char* KindName(ArgKind kind)
{
    switch (kind)
    {
    case ArgKind::kInt:
        return "int";
    case ArgKind::kLong:
        return "long";
    case ArgKind::kBool:
        return "bool";
    case ArgKind::kDouble:
        return "double";
    case ArgKind::kString:
        return "string";
    case ArgKind::kBlock:
        return "block";
    case ArgKind::kInterface:
        return "interface";
    }
    return "?";
}

} // namespace QuexWire
