#include "basekit/value/ValueExchange.h"

namespace io
{
namespace
{

template <class Container> const CBlock_value* FindNamed(Container& c, const AString& key)
{
    return c.FindValue(key);
}

template <class Container, class V>
ReadError ExchangeOne(Container& c, bool reading, const AString& key, V& member, TExcRq required)
{
    if (!reading)
    {
        c.Add(key, member.GetValueText());
        return kNoError;
    }
    const CBlock_value* item = FindNamed(c, key);
    if (!item)
    {
        if (required)
            throw ReadError(kMissing);
        return kMissing;
    }
    AString text;
    if (!item->Query(text))
        return kBadValue;
    V read(member);
    if (!read.SetValueText(text, member.GetUnits()))
        return kBadValue;
    member = read;
    return kNoError;
}

template <class V>
ReadError ExchangeList(CBlock& block, bool reading, const AString& key, std::vector<V>& members,
                       Units::FullUnitType units, TExcRq required)
{
    if (!reading)
    {
        CBlock_func& func = block.AddFunc(key);
        for (const V& v : members)
            func.AddValue(v.GetValueText());
        return kNoError;
    }
    const CBlock_func* func = block.FindFunc(key);
    if (!func)
    {
        if (required)
            throw ReadError(kMissing);
        return kMissing;
    }
    CReadError result;
    members.clear();
    for (const CBlock_item& arg : *func)
    {
        const auto* value = dynamic_cast<const CBlock_value*>(&arg);
        if (!value || !value->GetName().empty())
            continue;
        AString text;
        V v(units);
        if (!value->Query(text) || !v.SetValueText(text, units))
        {
            result += kBadValue;
            continue;
        }
        members.push_back(v);
    }
    return result;
}

} // namespace

ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, Value& member, TExcRq required)
{
    return ExchangeOne(block, reading, key, member, required);
}

ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, FloatValue& member, TExcRq required)
{
    return ExchangeOne(block, reading, key, member, required);
}

ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, ComplexValue& member,
                         TExcRq required)
{
    return ExchangeOne(block, reading, key, member, required);
}

ReadError DoDataExchange(CBlock_func& func, bool reading, const AString& key, Value& member, TExcRq required)
{
    return ExchangeOne(func, reading, key, member, required);
}

ReadError DoDataExchange(CBlock_func& func, bool reading, const AString& key, FloatValue& member,
                         TExcRq required)
{
    return ExchangeOne(func, reading, key, member, required);
}

ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, std::vector<Value>& members,
                         Units::FullUnitType units, TExcRq required)
{
    return ExchangeList(block, reading, key, members, units, required);
}

ReadError DoDataExchange(CBlock& block, bool reading, const AString& key, std::vector<FloatValue>& members,
                         Units::FullUnitType units, TExcRq required)
{
    return ExchangeList(block, reading, key, members, units, required);
}

} // namespace io
