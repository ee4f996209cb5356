#include "basekit/value/VariableValues.h"

#include "basekit/diag/Assert.h"
#include "basekit/value/ValueDetail.h"
#include "basekit/value/VariableNameSpace.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{

thread_local val::detail::PointerStack<const VariableValues, val::detail::kMaxStackedScopes> t_Contexts;

bool NearlyEqual(double a, double b, double rel, double abs)
{
    if (a == b)
        return true;
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    double diff = std::fabs(a - b);
    return diff <= std::max(abs, rel * std::max(std::fabs(a), std::fabs(b)));
}

bool IsText(const Value& v)
{
    return v.GetParameterType() == val::kTextStringParam;
}

// Evaluates silently; nullopt when the value does not evaluate.
std::optional<val::Number> Evaluate(const Value& v)
{
    val::EvalContext ctx;
    val::Number n = v.EvaluateNumber(ctx);
    if (ctx.failed)
        return std::nullopt;
    return n;
}

int CompareValues(const Value& a, const Value& b, const VariableValues::Tolerance& rel,
                  const VariableValues::Tolerance& abs)
{
    const bool ta = IsText(a);
    const bool tb = IsText(b);
    if (ta != tb)
        return ta ? 1 : -1;
    if (!ta)
    {
        auto na = Evaluate(a);
        auto nb = Evaluate(b);
        if (na && nb)
        {
            if (!NearlyEqual(na->re, nb->re, rel.real(), abs.real()))
                return na->re < nb->re ? -1 : 1;
            if (!NearlyEqual(na->im, nb->im, rel.imag(), abs.imag()))
                return na->im < nb->im ? -1 : 1;
            return 0;
        }
        if (na.has_value() != nb.has_value())
            return na ? -1 : 1;
    }
    int c = a.GetValueText().compare(b.GetValueText());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void SkipBlanks(const std::string& s, size_t& i)
{
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
        ++i;
}

AString Trimmed(const std::string& s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return AString(s.substr(b, e - b));
}

Variable* FindIn(IVariableServer* server, const AString& name)
{
    return server ? server->FindVariable(name) : nullptr;
}

bool ResolvePairs(VariableValues& out, const std::vector<std::pair<AString, AString>>& pairs,
                  bool keepUnresolved, const std::function<Variable*(const AString&)>& resolve)
{
    bool ok = true;
    for (const auto& [name, text] : pairs)
    {
        Variable* variable = resolve(name);
        if (variable)
        {
            Units::FullUnitType units = variable->GetUnits();
            Value value(units);
            if (value.SetValueText(text, units))
            {
                out.AddVariableValue(variable, value);
                continue;
            }
            ok = false;
            if (!keepUnresolved)
                continue;
            Value textValue(units);
            textValue.SetStringValueText(text);
            out.AddVariableValue(variable, textValue);
            continue;
        }
        ok = false;
        if (keepUnresolved)
        {
            Value value(Units::kNoUnits);
            if (!value.SetValueText(text, Units::kNoUnits))
                value.SetStringValueText(text);
            out.AddVariableValue(name, value);
        }
    }
    return ok;
}

bool KeyPairsEqual(const AString& a, const AString& b,
                   const std::function<Variable*(const AString&)>& resolve)
{
    std::vector<std::pair<AString, AString>> pa;
    std::vector<std::pair<AString, AString>> pb;
    if (!VariableValues::ParseVariationKey(a, pa) || !VariableValues::ParseVariationKey(b, pb))
        return a == b;
    if (pa.size() != pb.size())
        return false;
    std::map<std::string, AString, val::LessNoCase> mb;
    for (const auto& p : pb)
        mb[p.first] = p.second;
    if (mb.size() != pb.size())
        return false;
    for (const auto& [name, text] : pa)
    {
        auto it = mb.find(name);
        if (it == mb.end())
            return false;
        if (text == it->second)
            continue;
        Variable* variable = resolve ? resolve(name) : nullptr;
        Units::FullUnitType units = variable ? variable->GetUnits() : Units::kNoUnits;
        Value va(units);
        Value vb(units);
        if (!va.SetValueText(text, units) || !vb.SetValueText(it->second, units))
            return false;
        if (CompareValues(va, vb, {1e-14, 1e-14}, {0.0, 0.0}) != 0)
            return false;
    }
    return true;
}

} // namespace

namespace val::detail
{
std::atomic<int> g_ContextCount{0};

int ThreadContextDepth()
{
    return t_Contexts.size;
}
} // namespace val::detail

void VariableValues::AddVariableValue(Variable* variable, const Value& value)
{
    if (!variable)
        return;
    Entry& e = m_Map[variable->GetName()];
    e.name = variable->GetName();
    e.variable = variable;
    e.keep = variable->weak_from_this().lock();
    e.value = value;
}

void VariableValues::AddVariableValue(const AString& name, const Value& value)
{
    if (name.empty())
        return;
    Entry& e = m_Map[name];
    if (e.name.empty())
        e.name = name;
    e.value = value;
}

bool VariableValues::SetVariableValue(const Variable* variable, const Value& value)
{
    return variable && SetVariableValue(variable->GetName(), value);
}

bool VariableValues::SetVariableValue(const AString& name, const Value& value)
{
    auto it = m_Map.find(name);
    if (it == m_Map.end())
        return false;
    it->second.value = value;
    return true;
}

bool VariableValues::GetVariableValue(const Variable* variable, Value& out) const
{
    return variable && GetVariableValue(variable->GetName(), out);
}

bool VariableValues::GetVariableValue(const AString& name, Value& out) const
{
    const Value* v = FindVariableValue(name);
    if (!v)
        return false;
    out = *v;
    return true;
}

const Value* VariableValues::FindVariableValue(const AString& name) const
{
    auto it = m_Map.find(name);
    return it == m_Map.end() ? nullptr : &it->second.value;
}

const VariableValues::Entry* VariableValues::FindEntry(const AString& name) const
{
    auto it = m_Map.find(name);
    return it == m_Map.end() ? nullptr : &it->second;
}

bool VariableValues::DoesVariableExist(const Variable* variable) const
{
    return variable && DoesVariableExist(variable->GetName());
}

bool VariableValues::DoesVariableExist(const AString& name) const
{
    return m_Map.find(name) != m_Map.end();
}

bool VariableValues::RemoveVariableValue(const AString& name)
{
    return m_Map.erase(name) > 0;
}

void VariableValues::ConvertToConstants()
{
    for (auto& [key, e] : m_Map)
    {
        if (IsText(e.value) || e.value.IsEmpty())
            continue;
        auto n = Evaluate(e.value);
        if (n)
            e.value = Value(std::complex<double>(n->re, n->im), e.value.GetUnits());
    }
}

AString VariableValues::GetVariationKey(bool withUnits, const std::map<AString, AString>* nameMap,
                                        const std::map<AString, Units::FullUnitType>* unitMap) const
{
    AString key;
    for (const auto& [k, e] : m_Map)
    {
        AString name = e.name;
        if (nameMap)
            for (const auto& [from, to] : *nameMap)
                if (val::CompareNoCase(from, name) == 0)
                {
                    name = to;
                    break;
                }
        AString text;
        bool done = false;
        if (unitMap && e.value.IsConstant() && !IsText(e.value))
            for (const auto& [which, unit] : *unitMap)
                if (val::CompareNoCase(which, e.name) == 0)
                {
                    Value v(e.value.GetComplexValue(), unit);
                    text = withUnits ? v.GetValueText() : v.GetValueTextWithoutUnits();
                    done = true;
                    break;
                }
        if (!done)
            text = withUnits ? e.value.GetValueText() : e.value.GetValueTextWithoutUnits();
        if (!key.empty())
            key += " ";
        key += name + "='" + text + "'";
    }
    return key;
}

AString VariableValues::BuildVariationKey(const std::vector<Variable*>& variables,
                                          const std::map<AString, AString>* nameMap,
                                          const std::map<AString, Units::FullUnitType>* unitMap)
{
    AString key;
    for (Variable* v : variables)
    {
        if (!v)
            continue;
        VariableValues one;
        one.AddVariableValue(v, v->GetValue());
        AString part = one.GetVariationKey(true, nameMap, unitMap);
        if (!key.empty())
            key += " ";
        key += part;
    }
    return key;
}

bool VariableValues::ParseVariationKey(const AString& key, std::vector<std::pair<AString, AString>>& out)
{
    const std::string& s = key;
    size_t i = 0;
    for (;;)
    {
        SkipBlanks(s, i);
        if (i >= s.size())
            return true;
        size_t eq = s.find('=', i);
        if (eq == std::string::npos)
            return false;
        AString name = Trimmed(s.substr(i, eq - i));
        if (name.empty() || name.find('\'') != std::string::npos || name.find(' ') != std::string::npos)
            return false;
        i = eq + 1;
        SkipBlanks(s, i);
        if (i >= s.size() || s[i] != '\'')
            return false;
        size_t start = ++i;
        size_t close = std::string::npos;
        for (size_t j = start; j < s.size(); ++j)
            if (s[j] == '\'' && (j + 1 == s.size() || s[j + 1] == ' ' || s[j + 1] == '\t'))
            {
                close = j;
                break;
            }
        if (close == std::string::npos)
            return false;
        out.emplace_back(name, AString(s.substr(start, close - start)));
        i = close + 1;
    }
}

bool VariableValues::ResolveVariationKey(VariableValues& out, const AString& key,
                                         const VariableNameSpace* nameSpace, bool keepUnresolved)
{
    std::vector<std::pair<AString, AString>> pairs;
    bool parsed = ParseVariationKey(key, pairs);
    std::unique_ptr<VariableNameSpaceScope> scope;
    if (nameSpace && VariableNameSpace::GetCurrent() != nameSpace)
        scope = std::make_unique<VariableNameSpaceScope>(const_cast<VariableNameSpace&>(*nameSpace));
    bool ok = ResolvePairs(out, pairs, keepUnresolved,
                           [](const AString& name) { return VariableNameSpace::ResolveInCurrent(name); });
    return parsed && ok;
}

bool VariableValues::ResolveVariationKey(const AString& key, IVariableServer* first, VariableValues& out,
                                         IVariableServer* second, bool keepUnresolved)
{
    std::vector<std::pair<AString, AString>> pairs;
    bool parsed = ParseVariationKey(key, pairs);
    bool ok = ResolvePairs(out, pairs, keepUnresolved,
                           [first, second](const AString& name)
                           {
                               Variable* v = FindIn(first, name);
                               if (!v)
                                   v = FindIn(second, name);
                               if (!v)
                                   v = VariableNameSpace::ResolveInCurrent(name);
                               return v;
                           });
    return parsed && ok;
}

bool VariableValues::AreVariationKeysEqual(const AString& a, const AString& b)
{
    return KeyPairsEqual(a, b, [](const AString& name) { return VariableNameSpace::ResolveInCurrent(name); });
}

bool VariableValues::AreVariationKeysEqual(const AString& a, const AString& b, IVariableServer* first,
                                           IVariableServer* second, bool)
{
    return KeyPairsEqual(a, b,
                         [first, second](const AString& name)
                         {
                             Variable* v = FindIn(first, name);
                             if (!v)
                                 v = FindIn(second, name);
                             if (!v)
                                 v = VariableNameSpace::ResolveInCurrent(name);
                             return v;
                         });
}

bool VariableValues::AreAllVariableValuesEqual(const VariableValues& other, Tolerance relTol,
                                               Tolerance absTol) const
{
    return CompareVariableValues(*this, other, relTol, absTol) == 0;
}

int VariableValues::CompareVariableValues(const VariableValues& a, const VariableValues& b, Tolerance relTol,
                                          Tolerance absTol)
{
    if (a.m_Map.size() != b.m_Map.size())
        return a.m_Map.size() < b.m_Map.size() ? -1 : 1;
    auto ia = a.m_Map.begin();
    auto ib = b.m_Map.begin();
    for (; ia != a.m_Map.end(); ++ia, ++ib)
    {
        int c = val::CompareNoCase(ia->first, ib->first);
        if (c != 0)
            return c;
    }
    for (ia = a.m_Map.begin(), ib = b.m_Map.begin(); ia != a.m_Map.end(); ++ia, ++ib)
    {
        int c = CompareValues(ia->second.value, ib->second.value, relTol, absTol);
        if (c != 0)
            return c;
    }
    return 0;
}

bool VariableValues::operator==(const VariableValues& other) const
{
    if (m_Map.size() != other.m_Map.size())
        return false;
    for (auto ia = m_Map.begin(), ib = other.m_Map.begin(); ia != m_Map.end(); ++ia, ++ib)
        if (val::CompareNoCase(ia->first, ib->first) != 0 || !(ia->second.value == ib->second.value))
            return false;
    return true;
}

VariationKeyCompare::VariationKeyCompare(const AString& key) : m_Key(key)
{
    if (!VariableValues::ParseVariationKey(key, m_Pairs))
        m_Pairs.clear();
    std::stable_sort(m_Pairs.begin(), m_Pairs.end(),
                     [](const auto& x, const auto& y) { return val::CompareNoCase(x.first, y.first) < 0; });
}

namespace
{
std::optional<double> ConstantNumber(const AString& text)
{
    val::ParseResult r = val::ParseExpression(text);
    if (!r.ok() || !r.root->IsConstant())
        return std::nullopt;
    val::EvalContext ctx;
    val::Number n = r.root->Evaluate(ctx);
    if (ctx.failed || n.im != 0.0)
        return std::nullopt;
    return n.re;
}
} // namespace

int VariationKeyCompare::Compare(const VariationKeyCompare& other) const
{
    if (m_Pairs.empty() && other.m_Pairs.empty())
    {
        int c = m_Key.compare(other.m_Key);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    size_t n = std::min(m_Pairs.size(), other.m_Pairs.size());
    for (size_t i = 0; i < n; ++i)
    {
        int c = val::CompareNoCase(m_Pairs[i].first, other.m_Pairs[i].first);
        if (c != 0)
            return c;
        const AString& ta = m_Pairs[i].second;
        const AString& tb = other.m_Pairs[i].second;
        if (ta == tb)
            continue;
        auto na = ConstantNumber(ta);
        auto nb = ConstantNumber(tb);
        if (na && nb)
        {
            if (NearlyEqual(*na, *nb, 1e-14, 0.0))
                continue;
            return *na < *nb ? -1 : 1;
        }
        c = ta.compare(tb);
        return c < 0 ? -1 : 1;
    }
    if (m_Pairs.size() == other.m_Pairs.size())
        return 0;
    return m_Pairs.size() < other.m_Pairs.size() ? -1 : 1;
}

VariableValuesContext::VariableValuesContext(const VariableValues& values) : m_Values(values)
{
    Push();
}

void VariableValuesContext::Push()
{
    if (!BK_ASSERT_MSG(t_Contexts.Push(&m_Values), "too many variable values contexts in force"))
        return;
    val::detail::g_ContextCount.fetch_add(1, std::memory_order_relaxed);
}

VariableValuesContext::VariableValuesContext(const VariableValues* values)
{
    if (values)
        m_Values = *values;
    Push();
}

VariableValuesContext::~VariableValuesContext()
{
    if (t_Contexts.Remove(&m_Values))
        val::detail::g_ContextCount.fetch_sub(1, std::memory_order_relaxed);
}

const Value* VariableValuesContext::FindInCurrent(const AString& name)
{
    if (val::detail::ContextDepth() == 0)
        return nullptr;
    for (int i = t_Contexts.size - 1; i >= 0; --i)
        if (const Value* v = t_Contexts.items[i]->FindVariableValue(name))
            return v;
    return nullptr;
}

bool VariableValuesContext::IsAnyInForce()
{
    return val::detail::ContextDepth() > 0;
}

VariationKeyVariableServer::VariationKeyVariableServer(const AString& key)
{
    std::vector<std::pair<AString, AString>> pairs;
    VariableValues::ParseVariationKey(key, pairs);
    for (const auto& [name, text] : pairs)
    {
        Value value(Units::kNoUnits);
        if (!value.SetValueText(text, Units::kNoUnits))
            value.SetStringValueText(text);
        m_Variables.push_back(Variable::Create(name, value));
    }
}

Variable* VariationKeyVariableServer::FindVariable(const AString& name)
{
    for (const auto& v : m_Variables)
        if (val::CompareNoCase(v->GetName(), name) == 0)
            return v.get();
    return nullptr;
}

void VariationKeyVariableServer::GetVariables(std::vector<Variable*>& out)
{
    for (const auto& v : m_Variables)
        out.push_back(v.get());
}

VariableValuesRestorer::VariableValuesRestorer(const std::vector<Variable*>& variables)
{
    for (Variable* v : variables)
        if (v)
            m_Saved.emplace_back(v, v->GetValue());
}

VariableValuesRestorer::~VariableValuesRestorer()
{
    for (auto& [v, value] : m_Saved)
        v->SetValueBase(value);
}
