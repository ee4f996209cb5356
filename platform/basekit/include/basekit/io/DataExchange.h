#pragma once
// Keyed exchange of record fields with blocks, one call for both directions.
//
//   ReadError DoDataExchange(block, reading, key, member, required = 0)
//
// Writing (reading false) appends key=member to the block and returns kNoError (0).
// Reading looks the key up (ignoring case, first match; a miss clears the block's found flag):
//  - missing: returns kMissing (2) and leaves member; with required != 0 throws
//    io::ReadError(io::kMissing) instead;
//  - present but not convertible (see CScalar for the lenient conversions): returns
//    kBadValue (-1) and leaves member;
//  - otherwise stores the value and returns kNoError.
// Vectors are vector items (Key[n: a, b, ...]); reading one empties the member and appends
// every element that converts; an element that does not convert is skipped and the result is
// kBadValue. A function item's unnamed values are accepted in place of a vector item.
//
// DoDataExchangeEnum writes the member's name (names[member - first]; a number when the member
// is outside the table) and reads by exact name, then by name ignoring case, then by number in
// [first, first + count); anything else gives kBadEnum (-2) and leaves the member.
//
// The same overloads exist for the named arguments of a function item (CBlock_func). Other
// libraries add overloads for their own types next to those types.

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"

#include <string>
#include <type_traits>
#include <vector>

namespace io
{

// Exchange request: 0 optional, non-zero required (a missing key throws io::ReadError(2)).
using TExcRq = int;
inline constexpr TExcRq kExcOptional = 0;
inline constexpr TExcRq kExcRequired = 1;

#define BK_IO_DECLARE_EXCHANGE(Container, Type)                                                              \
    ReadError DoDataExchange(Container& block, bool reading, const AString& key, Type& member,               \
                             TExcRq required = kExcOptional);

#define BK_IO_DECLARE_EXCHANGE_ALL(Container)                                                                \
    BK_IO_DECLARE_EXCHANGE(Container, bool)                                                                  \
    BK_IO_DECLARE_EXCHANGE(Container, short)                                                                 \
    BK_IO_DECLARE_EXCHANGE(Container, unsigned short)                                                        \
    BK_IO_DECLARE_EXCHANGE(Container, int)                                                                   \
    BK_IO_DECLARE_EXCHANGE(Container, unsigned)                                                              \
    BK_IO_DECLARE_EXCHANGE(Container, long)                                                                  \
    BK_IO_DECLARE_EXCHANGE(Container, unsigned long)                                                         \
    BK_IO_DECLARE_EXCHANGE(Container, long long)                                                             \
    BK_IO_DECLARE_EXCHANGE(Container, unsigned long long)                                                    \
    BK_IO_DECLARE_EXCHANGE(Container, float)                                                                 \
    BK_IO_DECLARE_EXCHANGE(Container, double)                                                                \
    BK_IO_DECLARE_EXCHANGE(Container, AString)                                                               \
    BK_IO_DECLARE_EXCHANGE(Container, std::vector<bool>)                                                     \
    BK_IO_DECLARE_EXCHANGE(Container, std::vector<short>)                                                    \
    BK_IO_DECLARE_EXCHANGE(Container, std::vector<int>)                                                      \
    BK_IO_DECLARE_EXCHANGE(Container, std::vector<unsigned>)                                                 \
    BK_IO_DECLARE_EXCHANGE(Container, std::vector<long>)                                                     \
    BK_IO_DECLARE_EXCHANGE(Container, std::vector<unsigned long>)                                            \
    BK_IO_DECLARE_EXCHANGE(Container, std::vector<long long>)                                                \
    BK_IO_DECLARE_EXCHANGE(Container, std::vector<unsigned long long>)                                       \
    BK_IO_DECLARE_EXCHANGE(Container, std::vector<float>)                                                    \
    BK_IO_DECLARE_EXCHANGE(Container, std::vector<double>)                                                   \
    BK_IO_DECLARE_EXCHANGE(Container, std::vector<AString>)

BK_IO_DECLARE_EXCHANGE_ALL(CBlock)
BK_IO_DECLARE_EXCHANGE_ALL(CBlock_func)

#undef BK_IO_DECLARE_EXCHANGE_ALL
#undef BK_IO_DECLARE_EXCHANGE

// A whole sub-block under key: writing appends a copy of member named key; reading copies the
// first sub-block named key (ignoring case) into member, its name included.
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, CBlock& member,
                         TExcRq required = kExcOptional);
// A whole function item under key (same rules).
ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, CBlock_func& member,
                         TExcRq required = kExcOptional);
ReadError DoDataExchange(CBlock_func& func, bool reading, const AString& key, CBlock_func& member,
                         TExcRq required = kExcOptional);

// Enumerations.
ReadError DoDataExchangeEnum(CBlock& block, bool reading, const AString& key, int& member,
                             const std::vector<AString>& names, TExcRq required = kExcOptional,
                             int first = 0);
ReadError DoDataExchangeEnum(CBlock_func& func, bool reading, const AString& key, int& member,
                             const std::vector<AString>& names, TExcRq required = kExcOptional,
                             int first = 0);
// Table form: values first .. first + count - 1 are named names[0 .. count - 1].
ReadError DoDataExchangeEnum(CBlock& block, bool reading, const AString& key, int first, int count,
                             const char* const* names, int& member, TExcRq required = kExcOptional);
ReadError DoDataExchangeEnum(CBlock& block, bool reading, const AString& key, int first, int count,
                             const AString* names, int& member, TExcRq required = kExcOptional);
ReadError DoDataExchangeEnum(CBlock_func& func, bool reading, const AString& key, int first, int count,
                             const char* const* names, int& member, TExcRq required = kExcOptional);

// Enumeration members of enum type go through an int.
template <class E, class Container, class... Rest>
requires std::is_enum_v<E> &&
    (std::is_same_v<Container, CBlock> || std::is_same_v<Container, CBlock_func>)ReadError
    DoDataExchangeEnum(Container& block, bool reading, const AString& key, E& member,
                       const std::vector<AString>& names, Rest... rest)
{
    int v = static_cast<int>(member);
    ReadError r = DoDataExchangeEnum(block, reading, key, v, names, rest...);
    if (reading && r == kNoError)
        member = static_cast<E>(v);
    return r;
}
template <class E, class Names, class... Rest>
requires std::is_enum_v<E> ReadError DoDataExchangeEnum(CBlock& block, bool reading, const AString& key,
                                                        int first, int count, const Names* names, E& member,
                                                        Rest... rest)
{
    int v = static_cast<int>(member);
    ReadError r = DoDataExchangeEnum(block, reading, key, first, count, names, v, rest...);
    if (reading && r == kNoError)
        member = static_cast<E>(v);
    return r;
}

} // namespace io
