#include "basekit/io/CBlock.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/Streamio.h"
#include "basekit/io/TokenStream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace io
{

namespace
{

// ASCII case-insensitive equality (the one rule of AString's no-case containers).
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return AStringEqualNoCase{}(a, b);
}

std::string_view TrimBlanks(std::string_view s)
{
    const char* blanks = " \t\r\n\f\v";
    const size_t b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos)
        return {};
    const size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// The number (or bool) a string value stands for, when its whole trimmed text is one.
bool ParseStringScalar(const AString& text, CScalar& out)
{
    return CScalar::ParseToken(TrimBlanks(text), out) && !out.IsString();
}

constexpr double kTwo63 = 9223372036854775808.0;  // 2^63
constexpr double kTwo64 = 18446744073709551616.0; // 2^64

} // namespace

// ---------------------------------------------------------------------------------------------
// CScalar

bool CScalar::ParseToken(std::string_view token, CScalar& out)
{
    if (token.empty())
        return false;
    const char c0 = token[0];
    if (c0 == 't' || c0 == 'T' || c0 == 'f' || c0 == 'F')
    {
        if (EqualNoCase(token, "true"))
        {
            out.Set(true);
            return true;
        }
        if (EqualNoCase(token, "false"))
        {
            out.Set(false);
            return true;
        }
    }
    const char* p = token.data();
    const char* end = p + token.size();
    const char* digits = p;
    if (*digits == '+' || *digits == '-')
        ++digits;
    const char* q = digits;
    while (q != end && *q >= '0' && *q <= '9')
        ++q;
    if (q == end && digits != end && end - digits <= 18)
    {
        // Plain integer that cannot overflow.
        int64_t iv = 0;
        for (const char* d = digits; d != end; ++d)
            iv = iv * 10 + (*d - '0');
        if (*p == '-')
        {
            if (iv == 0)
                out.Set(-0.0); // keeps the sign of "-0"
            else
                out.Set(-iv);
        }
        else
            out.Set(iv);
        return true;
    }
    if (q == end && digits != end)
    {
        const char* ip = (*p == '+') ? p + 1 : p;
        int64_t iv = 0;
        auto res = std::from_chars(ip, end, iv);
        if (res.ptr == end && res.ec == std::errc())
        {
            if (iv == 0 && *p == '-')
                out.Set(-0.0); // keeps the sign of "-0"
            else
                out.Set(iv);
            return true;
        }
        if (res.ptr == end && res.ec == std::errc::result_out_of_range && *p != '-')
        {
            uint64_t uv = 0;
            auto ures = std::from_chars(digits, end, uv);
            if (ures.ptr == end && ures.ec == std::errc())
            {
                out.Set(uv);
                return true;
            }
        }
    }
    double d = 0;
    if (ParseDouble(token, d))
    {
        out.Set(d);
        return true;
    }
    return false;
}

bool CScalar::ToBool(bool& out) const
{
    switch (GetKind())
    {
    case kBool:
        out = GetBool();
        return true;
    case kInt:
        out = GetInt() != 0;
        return true;
    case kUInt:
        out = true;
        return true;
    case kDouble:
        return false;
    case kString:
    {
        CScalar parsed;
        if (!ParseStringScalar(GetString(), parsed) || parsed.IsDouble())
            return false;
        return parsed.ToBool(out);
    }
    }
    return false;
}

bool CScalar::ToInt64(int64_t& out) const
{
    switch (GetKind())
    {
    case kBool:
        out = GetBool() ? 1 : 0;
        return true;
    case kInt:
        out = GetInt();
        return true;
    case kUInt:
        return false;
    case kDouble:
    {
        const double d = GetDouble();
        if (!(d >= -kTwo63 && d < kTwo63) || std::trunc(d) != d)
            return false;
        out = static_cast<int64_t>(d);
        return true;
    }
    case kString:
    {
        CScalar parsed;
        return ParseStringScalar(GetString(), parsed) && parsed.IsNumber() && parsed.ToInt64(out);
    }
    }
    return false;
}

bool CScalar::ToUInt64(uint64_t& out) const
{
    switch (GetKind())
    {
    case kBool:
        out = GetBool() ? 1 : 0;
        return true;
    case kInt:
        if (GetInt() < 0)
            return false;
        out = static_cast<uint64_t>(GetInt());
        return true;
    case kUInt:
        out = GetUInt();
        return true;
    case kDouble:
    {
        const double d = GetDouble();
        if (!(d >= 0 && d < kTwo64) || std::trunc(d) != d)
            return false;
        out = static_cast<uint64_t>(d);
        return true;
    }
    case kString:
    {
        CScalar parsed;
        return ParseStringScalar(GetString(), parsed) && parsed.IsNumber() && parsed.ToUInt64(out);
    }
    }
    return false;
}

bool CScalar::ToDouble(double& out) const
{
    switch (GetKind())
    {
    case kBool:
        out = GetBool() ? 1.0 : 0.0;
        return true;
    case kInt:
        out = static_cast<double>(GetInt());
        return true;
    case kUInt:
        out = static_cast<double>(GetUInt());
        return true;
    case kDouble:
        out = GetDouble();
        return true;
    case kString:
    {
        CScalar parsed;
        return ParseStringScalar(GetString(), parsed) && !parsed.IsBool() && parsed.ToDouble(out);
    }
    }
    return false;
}

AString CScalar::ToText() const
{
    if (IsString())
        return GetString();
    std::string s;
    WriteScalarText(s, *this);
    return AString(std::move(s));
}

const AString& CScalar::EmptyText()
{
    static const AString empty;
    return empty;
}

bool CScalar::IsEqual(const CScalar& other) const
{
    if (GetKind() != other.GetKind())
        return false;
    switch (GetKind())
    {
    case kBool:
        return GetBool() == other.GetBool();
    case kInt:
        return GetInt() == other.GetInt();
    case kUInt:
        return GetUInt() == other.GetUInt();
    case kDouble:
    {
        const double a = GetDouble();
        const double b = other.GetDouble();
        if (std::isnan(a) || std::isnan(b))
            return std::isnan(a) && std::isnan(b);
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
    case kString:
        return GetString() == other.GetString();
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// CBlock_item

bool CBlock_item::HasName(std::string_view name) const
{
    return EqualNoCase(m_Name, name);
}

CBlock_value* CBlock_item::AsValue()
{
    return IsValue() ? static_cast<CBlock_value*>(this) : nullptr;
}
const CBlock_value* CBlock_item::AsValue() const
{
    return IsValue() ? static_cast<const CBlock_value*>(this) : nullptr;
}
CBlock_func* CBlock_item::AsFunc()
{
    return IsFunc() ? static_cast<CBlock_func*>(this) : nullptr;
}
const CBlock_func* CBlock_item::AsFunc() const
{
    return IsFunc() ? static_cast<const CBlock_func*>(this) : nullptr;
}
CBlock_vec* CBlock_item::AsVec()
{
    return IsVec() ? static_cast<CBlock_vec*>(this) : nullptr;
}
const CBlock_vec* CBlock_item::AsVec() const
{
    return IsVec() ? static_cast<const CBlock_vec*>(this) : nullptr;
}
CBlock* CBlock_item::AsBlock()
{
    return IsBlock() ? static_cast<CBlock*>(this) : nullptr;
}
const CBlock* CBlock_item::AsBlock() const
{
    return IsBlock() ? static_cast<const CBlock*>(this) : nullptr;
}

AString CBlock_item::ItemText(DoubleFormat format) const
{
    std::string s;
    WriteItemText(s, *this, 0, format);
    if (!IsBlock() && !s.empty() && s.back() == '\n')
        s.pop_back();
    return AString(std::move(s));
}

bool CBlock_value::IsEqual(const CBlock_item& other) const
{
    const CBlock_value* o = other.AsValue();
    return o && GetName() == o->GetName() && m_Value.IsEqual(o->m_Value);
}

bool CBlock_vec::IsEqual(const CBlock_item& other) const
{
    const CBlock_vec* o = other.AsVec();
    if (!o || GetName() != o->GetName() || m_Values.size() != o->m_Values.size())
        return false;
    for (size_t i = 0; i < m_Values.size(); ++i)
    {
        if (!m_Values[i].IsEqual(o->m_Values[i]))
            return false;
    }
    return true;
}

namespace
{

bool ItemsEqual(const CBlockItemList& a, const CBlockItemList& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (!a[i]->IsEqual(*b[i]))
            return false;
    }
    return true;
}

CBlockItemList CloneItems(const CBlockItemList& items)
{
    CBlockItemList out;
    out.reserve(items.size());
    for (const CBlockItemPtr& item : items)
        out.emplace_back(item->Clone());
    return out;
}

template <class T> T* FindIn(const CBlockItemList& items, std::string_view name, ItemKind kind, bool anyKind)
{
    for (const CBlockItemPtr& item : items)
    {
        if ((anyKind || item->Kind() == kind) && item->HasName(name))
            return static_cast<T*>(item.get());
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CBlock_func

CBlock_func::CBlock_func(const CBlock_func& other)
    : CBlock_item(other), m_Args(CloneItems(other.m_Args)), m_ReadPos(other.m_ReadPos), m_Found(other.m_Found)
{
}

CBlock_func& CBlock_func::operator=(const CBlock_func& other)
{
    if (this != &other)
    {
        CBlock_item::operator=(other);
        m_Args = CloneItems(other.m_Args);
        m_ReadPos = other.m_ReadPos;
        m_Found = other.m_Found;
    }
    return *this;
}

bool CBlock_func::IsEqual(const CBlock_item& other) const
{
    const CBlock_func* o = other.AsFunc();
    return o && GetName() == o->GetName() && ItemsEqual(m_Args, o->m_Args);
}

void CBlock_func::Clear()
{
    m_Args.clear();
    m_ReadPos = 0;
    m_Found = true;
}

CBlock_value& CBlock_func::AppendValue(AString name, CScalar value)
{
    if (m_Args.capacity() == 0)
        m_Args.reserve(4); // most functions hold a few arguments: one allocation instead of three
    auto item = std::make_shared<CBlock_value>(std::move(name), std::move(value));
    CBlock_value& ref = *item;
    m_Args.push_back(std::move(item));
    return ref;
}

CBlock_func& CBlock_func::AddFunc(const AString& name)
{
    auto item = std::make_shared<CBlock_func>(name);
    CBlock_func& ref = *item;
    m_Args.push_back(std::move(item));
    return ref;
}

CBlock_vec& CBlock_func::AddVec(const AString& name)
{
    auto item = std::make_shared<CBlock_vec>(name);
    CBlock_vec& ref = *item;
    m_Args.push_back(std::move(item));
    return ref;
}

CBlock_item* CBlock_func::Append(CBlockItemPtr item)
{
    if (!BK_ASSERT_MSG(item && !item->IsBlock(), "function arguments are values, functions or vectors"))
        return nullptr;
    m_Args.push_back(std::move(item));
    return m_Args.back().get();
}

const CBlock_item* CBlock_func::FindItem(std::string_view name) const
{
    const CBlock_item* r = FindIn<const CBlock_item>(m_Args, name, ItemKind::kValue, true);
    if (!r)
        m_Found = false;
    return r;
}
CBlock_item* CBlock_func::FindItem(std::string_view name)
{
    return const_cast<CBlock_item*>(std::as_const(*this).FindItem(name));
}
const CBlock_value* CBlock_func::FindValue(std::string_view name) const
{
    const CBlock_value* r = FindIn<const CBlock_value>(m_Args, name, ItemKind::kValue, false);
    if (!r)
        m_Found = false;
    return r;
}
CBlock_value* CBlock_func::FindValue(std::string_view name)
{
    return const_cast<CBlock_value*>(std::as_const(*this).FindValue(name));
}
const CBlock_func* CBlock_func::FindFunc(std::string_view name) const
{
    const CBlock_func* r = FindIn<const CBlock_func>(m_Args, name, ItemKind::kFunc, false);
    if (!r)
        m_Found = false;
    return r;
}
CBlock_func* CBlock_func::FindFunc(std::string_view name)
{
    return const_cast<CBlock_func*>(std::as_const(*this).FindFunc(name));
}
const CBlock_vec* CBlock_func::FindVec(std::string_view name) const
{
    const CBlock_vec* r = FindIn<const CBlock_vec>(m_Args, name, ItemKind::kVec, false);
    if (!r)
        m_Found = false;
    return r;
}
CBlock_vec* CBlock_func::FindVec(std::string_view name)
{
    return const_cast<CBlock_vec*>(std::as_const(*this).FindVec(name));
}

const CBlock_value* CBlock_func::UnamedValueOf(const CBlock_item& item)
{
    const CBlock_value* v = item.AsValue();
    return (v && v->GetName().empty()) ? v : nullptr;
}

size_t CBlock_func::NumUnamedValues() const
{
    size_t n = 0;
    for (const CBlockItemPtr& a : m_Args)
    {
        if (UnamedValueOf(*a))
            ++n;
    }
    return n;
}

const CBlock_value* CBlock_func::UnamedValue(size_t index) const
{
    for (const CBlockItemPtr& a : m_Args)
    {
        if (const CBlock_value* v = UnamedValueOf(*a))
        {
            if (index == 0)
                return v;
            --index;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// CBlock

CBlock::CBlock(const CBlock& other)
    : CBlock_item(other), CStreamio_object(other), m_Items(CloneItems(other.m_Items)),
      m_Errors(other.m_Errors), m_Found(other.m_Found)
{
}

CBlock& CBlock::operator=(const CBlock& other)
{
    if (this != &other)
    {
        CBlock_item::operator=(other);
        m_Items = CloneItems(other.m_Items);
        m_Errors = other.m_Errors;
        m_Found = other.m_Found;
    }
    return *this;
}

CBlock::CBlock(CBlock&&) noexcept = default;
CBlock& CBlock::operator=(CBlock&&) noexcept = default;
CBlock::~CBlock() = default;

bool CBlock::IsEqual(const CBlock_item& other) const
{
    const CBlock* o = other.AsBlock();
    return o && GetName() == o->GetName() && ItemsEqual(m_Items, o->m_Items);
}

void CBlock::Clear()
{
    m_Items.clear();
    m_Errors.clear();
    m_Found = true;
}

CBlock_value& CBlock::AppendValue(AString name, CScalar value)
{
    auto item = std::make_shared<CBlock_value>(std::move(name), std::move(value));
    CBlock_value& ref = *item;
    m_Items.push_back(std::move(item));
    return ref;
}

CBlock& CBlock::AddBlock(const AString& name)
{
    return AddBlock(CBlock(name));
}

CBlock& CBlock::AddBlock(CBlock block)
{
    auto item = std::make_shared<CBlock>(std::move(block));
    CBlock& ref = *item;
    m_Items.push_back(std::move(item));
    return ref;
}

CBlock_func& CBlock::AddFunc(const AString& name)
{
    return AddFunc(CBlock_func(name));
}

CBlock_func& CBlock::AddFunc(CBlock_func func)
{
    auto item = std::make_shared<CBlock_func>(std::move(func));
    CBlock_func& ref = *item;
    m_Items.push_back(std::move(item));
    return ref;
}

CBlock_vec& CBlock::AddVec(const AString& name)
{
    return AddVec(CBlock_vec(name));
}

CBlock_vec& CBlock::AddVec(CBlock_vec vec)
{
    auto item = std::make_shared<CBlock_vec>(std::move(vec));
    CBlock_vec& ref = *item;
    m_Items.push_back(std::move(item));
    return ref;
}

CBlock_item& CBlock::Append(CBlockItemPtr item)
{
    if (!BK_ASSERT_MSG(item != nullptr, "item != nullptr"))
        item = std::make_shared<CBlock_value>();
    m_Items.push_back(std::move(item));
    return *m_Items.back();
}

template <class T> T* CBlock::FindKind(std::string_view name, ItemKind kind) const
{
    T* r = FindIn<T>(m_Items, name, kind, false);
    if (!r)
        m_Found = false;
    return r;
}

const CBlock_item* CBlock::FindItem(std::string_view name) const
{
    const CBlock_item* r = FindIn<const CBlock_item>(m_Items, name, ItemKind::kValue, true);
    if (!r)
        m_Found = false;
    return r;
}
CBlock_item* CBlock::FindItem(std::string_view name)
{
    return const_cast<CBlock_item*>(std::as_const(*this).FindItem(name));
}
CBlockItemPtr CBlock::FindItemPtr(std::string_view name) const
{
    for (const CBlockItemPtr& item : m_Items)
    {
        if (item->HasName(name))
            return item;
    }
    m_Found = false;
    return nullptr;
}
const CBlock_value* CBlock::FindValue(std::string_view name) const
{
    return FindKind<const CBlock_value>(name, ItemKind::kValue);
}
CBlock_value* CBlock::FindValue(std::string_view name)
{
    return FindKind<CBlock_value>(name, ItemKind::kValue);
}
const CBlock* CBlock::FindBlock(std::string_view name) const
{
    return FindKind<const CBlock>(name, ItemKind::kBlock);
}
CBlock* CBlock::FindBlock(std::string_view name)
{
    return FindKind<CBlock>(name, ItemKind::kBlock);
}
const CBlock_func* CBlock::FindFunc(std::string_view name) const
{
    return FindKind<const CBlock_func>(name, ItemKind::kFunc);
}
CBlock_func* CBlock::FindFunc(std::string_view name)
{
    return FindKind<CBlock_func>(name, ItemKind::kFunc);
}
const CBlock_vec* CBlock::FindVec(std::string_view name) const
{
    return FindKind<const CBlock_vec>(name, ItemKind::kVec);
}
CBlock_vec* CBlock::FindVec(std::string_view name)
{
    return FindKind<CBlock_vec>(name, ItemKind::kVec);
}

CBlock_value* CBlock::FindValueNoFlag(std::string_view name)
{
    return FindIn<CBlock_value>(m_Items, name, ItemKind::kValue, false);
}

std::vector<const CBlock_item*> CBlock::FindAll(std::string_view name) const
{
    std::vector<const CBlock_item*> out;
    for (const CBlockItemPtr& item : m_Items)
    {
        if (item->HasName(name))
            out.push_back(item.get());
    }
    return out;
}

bool CBlock::Contains(std::string_view name) const
{
    return FindIn<const CBlock_item>(m_Items, name, ItemKind::kValue, true) != nullptr;
}

bool CBlock::Remove(std::string_view name)
{
    for (auto it = m_Items.begin(); it != m_Items.end(); ++it)
    {
        if ((*it)->HasName(name))
        {
            m_Items.erase(it);
            return true;
        }
    }
    return false;
}

size_t CBlock::RemoveAll(std::string_view name)
{
    const size_t before = m_Items.size();
    std::erase_if(m_Items, [&](const CBlockItemPtr& item) { return item->HasName(name); });
    return before - m_Items.size();
}

bool CBlock::Error(bool clear) const
{
    const bool any = !m_Errors.empty();
    if (clear)
        m_Errors.clear();
    return any;
}

AString CBlock::GetErrorText() const
{
    AString out;
    for (const AString& e : m_Errors)
    {
        if (!out.empty())
            out += '\n';
        out += e;
    }
    return out;
}

namespace
{
void CountFunc(const CBlock_func& func, CBlockSize& size, bool recursive);

void CountItem(const CBlock_item& item, CBlockSize& size, bool recursive)
{
    switch (item.Kind())
    {
    case ItemKind::kValue:
        ++size.values;
        break;
    case ItemKind::kVec:
        ++size.vecs;
        size.elements += item.AsVec()->Size();
        break;
    case ItemKind::kFunc:
        ++size.funcs;
        if (recursive)
            CountFunc(*item.AsFunc(), size, recursive);
        break;
    case ItemKind::kBlock:
        ++size.blocks;
        if (recursive)
        {
            for (const CBlock_item& sub : *item.AsBlock())
                CountItem(sub, size, recursive);
        }
        break;
    }
}

void CountFunc(const CBlock_func& func, CBlockSize& size, bool recursive)
{
    for (const CBlock_item& arg : func)
        CountItem(arg, size, recursive);
}
} // namespace

CBlockSize CBlock::SizeOf(bool recursive) const
{
    CBlockSize size;
    for (const CBlock_item& item : *this)
        CountItem(item, size, recursive);
    return size;
}

AString CBlock::ToText(DoubleFormat format) const
{
    std::string s;
    WriteBlockText(s, *this, 0, format);
    return AString(std::move(s));
}

bool CBlock::FromText(std::string_view text, CBlock& out, AString* err, const CBlockParseLimits& limits)
{
    size_t pos = 0;
    bool ok = ParseBlockText(text, pos, out, limits);
    if (ok)
    {
        while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
            ++pos;
        if (pos != text.size())
        {
            const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + pos, '\n'));
            out.AddError(AString("line ") + std::to_string(line) + ": unexpected text after $end '" +
                         out.GetName() + "'");
            ok = false;
        }
    }
    if (!ok && err)
        *err = out.m_Errors.empty() ? AString("unreadable block text") : out.m_Errors.front();
    return ok;
}

bool CBlock::read(CAbstract_istream& in)
{
    return in.ReadBlock(*this);
}

bool CBlock::write(CAbstract_ostream& out) const
{
    out.WriteBlock(*this);
    return out.good();
}

bool CBlock::Unpack(const AString& text)
{
    CBlock parsed;
    const bool ok = FromText(text, parsed);
    *this = std::move(parsed);
    return ok;
}

size_t CBlock::BinarySize() const
{
    std::string s;
    WriteBlockText(s, *this, 0, DoubleFormat{});
    return s.size();
}

CBlock& CBlock::operator<<(const CBlock_item& item)
{
    Append(item);
    return *this;
}

CBlock& CBlock::operator<<(CBlockItemPtr item)
{
    if (item)
        Append(std::move(item));
    return *this;
}

CBlock& CBlock::operator<<(const CStreamio_item_object& object)
{
    if (CBlockItemPtr item = object.BlockItem())
        Append(std::move(item));
    return *this;
}

const CBlock& CBlock::operator>>(CBlock& sub) const
{
    if (const CBlock* found = FindBlock(sub.GetName()))
    {
        if (found != &sub)
            sub = *found;
    }
    return *this;
}

const CBlock& CBlock::operator>>(CBlock_func& func) const
{
    if (const CBlock_func* found = FindFunc(func.GetName()))
    {
        if (found != &func)
            func = *found;
    }
    return *this;
}

const CBlock& CBlock::operator>>(CStreamio_item_object& object) const
{
    if (CBlockItemPtr item = FindItemPtr(object.GetItemName()))
        object.BlockItem(*item);
    return *this;
}

} // namespace io
