#include "basekit/io/DataExchange.h"

#include <string_view>
#include <utility>

namespace io
{

namespace
{

const CBlockItemList& ItemsOf(const CBlock& block)
{
    return block.GetItems();
}
const CBlockItemList& ItemsOf(const CBlock_func& func)
{
    return func.GetArgs();
}

// True when some item (of any kind) has that name; does not touch the found flag.
template <class C> bool HasItemNamed(const C& c, std::string_view key)
{
    for (const CBlockItemPtr& item : ItemsOf(c))
    {
        if (item->HasName(key))
            return true;
    }
    return false;
}

// First item named key of the given kind, nullptr otherwise; no found-flag change.
template <class C> const CBlock_item* FindOfKind(const C& c, std::string_view key, ItemKind kind)
{
    for (const CBlockItemPtr& item : ItemsOf(c))
    {
        if (item->Kind() == kind && item->HasName(key))
            return item.get();
    }
    return nullptr;
}

// The result for a key without a usable item: kBadValue when an item of another kind has the
// name, otherwise kMissing (found flag cleared; thrown when required).
template <class C> ReadError NotUsable(const C& c, std::string_view key, TExcRq required)
{
    if (HasItemNamed(c, key))
        return kBadValue;
    c.ResetFound(false);
    if (required)
        throw kMissing;
    return kMissing;
}

template <class C, class T>
ReadError ExchangeScalar(C& c, bool reading, const AString& key, T& member, TExcRq required)
{
    if (!reading)
    {
        c.Add(key, member);
        return kNoError;
    }
    const CBlock_item* item = FindOfKind(c, key, ItemKind::kValue);
    if (!item)
        return NotUsable(c, key, required);
    T value{};
    if (!item->AsValue()->Query(value))
        return kBadValue;
    member = std::move(value);
    return kNoError;
}

template <class C, class T>
ReadError ExchangeVector(C& c, bool reading, const AString& key, std::vector<T>& member, TExcRq required)
{
    if (!reading)
    {
        CBlock_vec& vec = c.AddVec(key);
        vec.Reserve(member.size());
        for (const auto& v : member)
            vec.Add(static_cast<T>(v));
        return kNoError;
    }
    std::vector<T> values;
    bool all = true;
    if (const CBlock_item* item = FindOfKind(c, key, ItemKind::kVec))
        all = item->AsVec()->QueryAll(values);
    else if (const CBlock_item* fitem = FindOfKind(c, key, ItemKind::kFunc))
    {
        for (const CBlock_item& arg : *fitem->AsFunc())
        {
            const CBlock_value* v = arg.AsValue();
            if (!v || !v->GetName().empty())
                continue;
            T t{};
            if (v->Query(t))
                values.push_back(t);
            else
                all = false;
        }
    }
    else
        return NotUsable(c, key, required);
    member = std::move(values);
    return all ? kNoError : kBadValue;
}

// ASCII case-insensitive equality (the one rule of AString's no-case containers).
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return AStringEqualNoCase{}(a, b);
}

template <class C, class NameAt>
ReadError ExchangeEnum(C& c, bool reading, const AString& key, int& member, int first, int count,
                       NameAt nameAt, TExcRq required)
{
    if (count < 0)
        count = 0;
    const auto inRange = [&](int64_t v) { return v >= first && v < static_cast<int64_t>(first) + count; };
    if (!reading)
    {
        if (inRange(member))
            c.Add(key, AString(nameAt(member - first)));
        else
            c.Add(key, member);
        return kNoError;
    }
    const CBlock_item* item = FindOfKind(c, key, ItemKind::kValue);
    if (!item)
        return NotUsable(c, key, required);
    const CScalar& value = item->AsValue()->GetValue();
    if (value.IsString())
    {
        const AString& text = value.GetString();
        for (int i = 0; i < count; ++i)
        {
            if (text == nameAt(i))
            {
                member = first + i;
                return kNoError;
            }
        }
        for (int i = 0; i < count; ++i)
        {
            if (EqualNoCase(text, nameAt(i)))
            {
                member = first + i;
                return kNoError;
            }
        }
    }
    int64_t number = 0;
    if (!value.IsBool() && value.ToInt64(number) && inRange(number))
    {
        member = static_cast<int>(number);
        return kNoError;
    }
    return kBadEnum;
}

template <class C>
ReadError ExchangeSubBlock(C& c, bool reading, const AString& key, CBlock& member, TExcRq required)
{
    if (!reading)
    {
        CBlock copy(member);
        copy.SetName(key);
        c.AddBlock(std::move(copy));
        return kNoError;
    }
    const CBlock_item* item = FindOfKind(c, key, ItemKind::kBlock);
    if (!item)
        return NotUsable(c, key, required);
    if (item != &member)
        member = *item->AsBlock();
    return kNoError;
}

template <class C>
ReadError ExchangeFunc(C& c, bool reading, const AString& key, CBlock_func& member, TExcRq required)
{
    if (!reading)
    {
        CBlock_func copy(member);
        copy.SetName(key);
        c.Append(CBlockItemPtr(std::make_shared<CBlock_func>(std::move(copy))));
        return kNoError;
    }
    const CBlock_item* item = FindOfKind(c, key, ItemKind::kFunc);
    if (!item)
        return NotUsable(c, key, required);
    if (item != &member)
        member = *item->AsFunc();
    return kNoError;
}

} // namespace

#define BK_IO_DEFINE_EXCHANGE(Container, Type, Impl)                                                         \
    ReadError DoDataExchange(Container& block, bool reading, const AString& key, Type& member,               \
                             TExcRq required)                                                                \
    {                                                                                                        \
        return Impl(block, reading, key, member, required);                                                  \
    }

#define BK_IO_DEFINE_EXCHANGE_ALL(Container)                                                                 \
    BK_IO_DEFINE_EXCHANGE(Container, bool, ExchangeScalar)                                                   \
    BK_IO_DEFINE_EXCHANGE(Container, short, ExchangeScalar)                                                  \
    BK_IO_DEFINE_EXCHANGE(Container, unsigned short, ExchangeScalar)                                         \
    BK_IO_DEFINE_EXCHANGE(Container, int, ExchangeScalar)                                                    \
    BK_IO_DEFINE_EXCHANGE(Container, unsigned, ExchangeScalar)                                               \
    BK_IO_DEFINE_EXCHANGE(Container, long, ExchangeScalar)                                                   \
    BK_IO_DEFINE_EXCHANGE(Container, unsigned long, ExchangeScalar)                                          \
    BK_IO_DEFINE_EXCHANGE(Container, long long, ExchangeScalar)                                              \
    BK_IO_DEFINE_EXCHANGE(Container, unsigned long long, ExchangeScalar)                                     \
    BK_IO_DEFINE_EXCHANGE(Container, float, ExchangeScalar)                                                  \
    BK_IO_DEFINE_EXCHANGE(Container, double, ExchangeScalar)                                                 \
    BK_IO_DEFINE_EXCHANGE(Container, AString, ExchangeScalar)                                                \
    BK_IO_DEFINE_EXCHANGE(Container, std::vector<bool>, ExchangeVector)                                      \
    BK_IO_DEFINE_EXCHANGE(Container, std::vector<short>, ExchangeVector)                                     \
    BK_IO_DEFINE_EXCHANGE(Container, std::vector<int>, ExchangeVector)                                       \
    BK_IO_DEFINE_EXCHANGE(Container, std::vector<unsigned>, ExchangeVector)                                  \
    BK_IO_DEFINE_EXCHANGE(Container, std::vector<long>, ExchangeVector)                                      \
    BK_IO_DEFINE_EXCHANGE(Container, std::vector<unsigned long>, ExchangeVector)                             \
    BK_IO_DEFINE_EXCHANGE(Container, std::vector<long long>, ExchangeVector)                                 \
    BK_IO_DEFINE_EXCHANGE(Container, std::vector<unsigned long long>, ExchangeVector)                        \
    BK_IO_DEFINE_EXCHANGE(Container, std::vector<float>, ExchangeVector)                                     \
    BK_IO_DEFINE_EXCHANGE(Container, std::vector<double>, ExchangeVector)                                    \
    BK_IO_DEFINE_EXCHANGE(Container, std::vector<AString>, ExchangeVector)

BK_IO_DEFINE_EXCHANGE_ALL(CBlock)
BK_IO_DEFINE_EXCHANGE_ALL(CBlock_func)

#undef BK_IO_DEFINE_EXCHANGE_ALL
#undef BK_IO_DEFINE_EXCHANGE

ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, CBlock& member, TExcRq required)
{
    return ExchangeSubBlock(block, reading, key, member, required);
}

ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, CBlock_func& member,
                         TExcRq required)
{
    return ExchangeFunc(block, reading, key, member, required);
}

ReadError DoDataExchange(CBlock_func& func, bool reading, const AString& key, CBlock_func& member,
                         TExcRq required)
{
    return ExchangeFunc(func, reading, key, member, required);
}

ReadError DoDataExchangeEnum(CBlock& block, bool reading, const AString& key, int& member,
                             const std::vector<AString>& names, TExcRq required, int first)
{
    return ExchangeEnum(
        block, reading, key, member, first, static_cast<int>(names.size()),
        [&](int i) -> std::string_view { return names[static_cast<size_t>(i)]; }, required);
}

ReadError DoDataExchangeEnum(CBlock_func& func, bool reading, const AString& key, int& member,
                             const std::vector<AString>& names, TExcRq required, int first)
{
    return ExchangeEnum(
        func, reading, key, member, first, static_cast<int>(names.size()),
        [&](int i) -> std::string_view { return names[static_cast<size_t>(i)]; }, required);
}

namespace
{
std::string_view NameOf(const char* const* names, int i)
{
    return (names && names[i]) ? std::string_view(names[i]) : std::string_view();
}
} // namespace

ReadError DoDataExchangeEnum(CBlock& block, bool reading, const AString& key, int first, int count,
                             const char* const* names, int& member, TExcRq required)
{
    return ExchangeEnum(
        block, reading, key, member, first, count, [&](int i) { return NameOf(names, i); }, required);
}

ReadError DoDataExchangeEnum(CBlock& block, bool reading, const AString& key, int first, int count,
                             const AString* names, int& member, TExcRq required)
{
    return ExchangeEnum(
        block, reading, key, member, first, count,
        [&](int i) -> std::string_view { return names ? std::string_view(names[i]) : std::string_view(); },
        required);
}

ReadError DoDataExchangeEnum(CBlock_func& func, bool reading, const AString& key, int first, int count,
                             const char* const* names, int& member, TExcRq required)
{
    return ExchangeEnum(
        func, reading, key, member, first, count, [&](int i) { return NameOf(names, i); }, required);
}

} // namespace io
