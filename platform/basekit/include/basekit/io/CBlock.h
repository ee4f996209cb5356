#pragma once
// Blocks: the named, ordered item lists that project files, solve requests and RPC messages are
// made of, and their text form.
//
//   $begin 'DrivenSetup1'
//   	ID=3
//   	Frequency='1GHz'
//   	'Name with blanks'=10
//   	VariableDeltasForDerivatives(0.1, 0.2)
//   	Entry(1, 'a', key=2, Nested(3))
//   	Faces[2: 12, 14]
//   	$begin 'Sweeps'
//   		NextUniqueID=4
//   	$end 'Sweeps'
//   $end 'DrivenSetup1'
//
// Items: named values (CBlock_value), function items with unnamed, named and nested arguments
// (CBlock_func), vector items carrying their count (CBlock_vec) and sub-blocks (CBlock). Names
// may repeat; lookups ignore case and answer the first match. Text rules:
//  - block names are always single-quoted; other names are bare when they are identifiers
//    ([A-Za-z_][A-Za-z0-9_]*) and quoted otherwise; an unnamed value is written as its value;
//  - strings are single-quoted with \' and \\ escapes; raw newlines may stand inside quotes; a
//    backslash before any other character is kept as it is;
//  - numbers are bare: integers as integers, doubles with %.15g by default (the writer's
//    DoubleFormat otherwise), "inf", "-inf", "nan"; true/false are bare;
//  - any whitespace separates tokens (one-line texts parse), "\r\n" is accepted; the writer puts
//    one item per line, one tab per depth and "\n" line ends.
// A double that prints without '.' or exponent (3.0 -> "3") reads back as an integer item; the
// lenient conversions below make that invisible to readers. With the scientific flag every
// double keeps its kind, and Pack(0x1000, 16) / Pack(0, 17) read back bit-exact.
//
// A block is a value type (copies are deep). It is not safe for concurrent use from several
// threads, lookups included: they update the found flag.
//
// The reader is iterative and linear in the input. It refuses, with "line N: ..." messages
// recorded on the block: nesting deeper than CBlockParseLimits::maxDepth (1000), quoted texts
// longer than maxStringLength (64 MiB), unterminated quotes, $end names that do not match, a
// missing $end, truncated input, unknown words and control bytes outside quotes.

#include "basekit/AString.h"
#include "basekit/io/DoubleFormat.h"
#include "basekit/io/ReadError.h"
#include "basekit/io/StreamioObject.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace io
{

class CBlock_item;
class CBlock_value;
class CBlock_func;
class CBlock_vec;
class CBlock;
class CStreamio_item_object;

// Shared handle on a block item (items inside blocks are held this way too).
template <class T> using CBlock_ptr = std::shared_ptr<T>;
using CBlockPtr = CBlock_ptr<CBlock>;
using CBlockFuncPtr = CBlock_ptr<CBlock_func>;
using CBlockVecPtr = CBlock_ptr<CBlock_vec>;
using CBlockItemPtr = CBlock_ptr<CBlock_item>;

// Types a scalar can be built from and read into.
template <class T>
concept BlockIntegerType = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                           !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> &&
                           !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;
template <class T>
concept BlockScalarType = std::is_same_v<T, bool> || BlockIntegerType<T> || std::is_floating_point_v<T> ||
    std::is_same_v<T, AString> || std::is_same_v<T, std::string>;
template <class T>
concept BlockScalarArg = BlockScalarType<std::decay_t<T>> || std::is_convertible_v<T, const char*> ||
    std::is_same_v<std::decay_t<T>, std::string_view>;

// ---------------------------------------------------------------------------------------------
// CScalar: one bool, integer, double or string, with the lenient reads of block values:
//  - an integer reads as any integer type (when in range), as double, and as bool (non-zero);
//  - a double reads as double/float, and as an integer only when integral and in range;
//  - a bool reads as bool and as an integer or double 0/1;
//  - a string reads as a number or bool only when its whole trimmed text parses
//    ("true"/"false" in any case for bool);
//  - everything reads as text (integers in decimal, doubles %.15g, bools "true"/"false").
// Integers above INT64_MAX are held unsigned (IsInteger() is still true).
class CScalar
{
public:
    enum Kind : uint8_t
    {
        kBool,
        kInt,
        kUInt, // only for values above INT64_MAX
        kDouble,
        kString,
    };

    // The kinds as one variant (for code that wants one; a scalar itself stores its value in
    // 16 bytes: the kind and one machine word, texts on the heap).
    using Variant = std::variant<bool, int64_t, uint64_t, double, AString>;

    CScalar() { m_U.i = 0; }
    template <BlockScalarArg T> CScalar(const T& v) // NOLINT(google-explicit-constructor)
    {
        Assign(v);
    }
    CScalar(const CScalar& other) { CopyFrom(other); }
    CScalar(CScalar&& other) noexcept : m_Kind(other.m_Kind), m_U(other.m_U) { other.m_Kind = kInt; }
    CScalar& operator=(const CScalar& other)
    {
        if (this != &other)
        {
            CScalar copy(other);
            Swap(copy);
        }
        return *this;
    }
    CScalar& operator=(CScalar&& other) noexcept
    {
        Swap(other);
        return *this;
    }
    ~CScalar()
    {
        if (m_Kind == kString)
            delete m_U.s;
    }

    Kind GetKind() const { return m_Kind; }
    bool IsBool() const { return GetKind() == kBool; }
    bool IsInteger() const { return GetKind() == kInt || GetKind() == kUInt; }
    bool IsDouble() const { return GetKind() == kDouble; }
    bool IsNumber() const { return IsInteger() || IsDouble(); }
    bool IsString() const { return GetKind() == kString; }

    template <BlockScalarArg T> void Set(const T& v)
    {
        CScalar value(v); // v may be this scalar's own text
        Swap(value);
    }
    template <BlockScalarArg T> static Variant ToVariant(const T& v)
    {
        const CScalar s(v);
        switch (s.GetKind())
        {
        case kBool:
            return Variant(std::in_place_index<kBool>, s.GetBool());
        case kInt:
            return Variant(std::in_place_index<kInt>, s.GetInt());
        case kUInt:
            return Variant(std::in_place_index<kUInt>, s.GetUInt());
        case kDouble:
            return Variant(std::in_place_index<kDouble>, s.GetDouble());
        case kString:
            break;
        }
        return Variant(std::in_place_index<kString>, s.GetString());
    }
    void SetString(AString&& text)
    {
        CScalar value;
        value.m_U.s = new AString(std::move(text));
        value.m_Kind = kString;
        Swap(value);
    }

    // Raw access; the caller checks the kind first (a text of another kind reads as empty).
    bool GetBool() const { return m_U.b; }
    int64_t GetInt() const { return m_U.i; }
    uint64_t GetUInt() const { return m_U.u; }
    double GetDouble() const { return m_U.d; }
    const AString& GetString() const { return m_Kind == kString ? *m_U.s : EmptyText(); }

    // Lenient conversions (see above). False leaves out unchanged.
    bool ToBool(bool& out) const;
    bool ToInt64(int64_t& out) const;
    bool ToUInt64(uint64_t& out) const;
    bool ToDouble(double& out) const;
    AString ToText() const;

    template <BlockScalarType T> bool Query(T& out) const
    {
        if constexpr (std::is_same_v<T, bool>)
            return ToBool(out);
        else if constexpr (BlockIntegerType<T> && std::is_signed_v<T>)
        {
            int64_t v = 0;
            if (!ToInt64(v) || v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                v > static_cast<int64_t>(std::numeric_limits<T>::max()))
                return false;
            out = static_cast<T>(v);
            return true;
        }
        else if constexpr (BlockIntegerType<T>)
        {
            uint64_t v = 0;
            if (!ToUInt64(v) || v > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                return false;
            out = static_cast<T>(v);
            return true;
        }
        else if constexpr (std::is_floating_point_v<T>)
        {
            double v = 0;
            if (!ToDouble(v))
                return false;
            out = static_cast<T>(v);
            return true;
        }
        else
        {
            out = ToText();
            return true;
        }
    }

    // Same kind and value (doubles compared bitwise after treating every NaN alike).
    bool IsEqual(const CScalar& other) const;

    // Parses one bare token: true/false, an integer, a double, inf/-inf/nan. False for any
    // other word.
    static bool ParseToken(std::string_view token, CScalar& out);

private:
    template <BlockScalarArg T> void Assign(const T& v)
    {
        using D = std::decay_t<T>;
        if constexpr (std::is_same_v<D, bool>)
        {
            m_U.i = 0;
            m_U.b = v;
            m_Kind = kBool;
        }
        else if constexpr (BlockIntegerType<D>)
        {
            if constexpr (std::is_unsigned_v<D>)
            {
                if (static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                {
                    m_U.u = static_cast<uint64_t>(v);
                    m_Kind = kUInt;
                    return;
                }
            }
            m_U.i = static_cast<int64_t>(v);
            m_Kind = kInt;
        }
        else if constexpr (std::is_floating_point_v<D>)
        {
            m_U.d = static_cast<double>(v);
            m_Kind = kDouble;
        }
        else if constexpr (std::is_same_v<D, AString> || std::is_same_v<D, std::string> ||
                           std::is_same_v<D, std::string_view>)
        {
            m_U.s = new AString(v);
            m_Kind = kString;
        }
        else
        {
            m_U.s = new AString(static_cast<const char*>(v));
            m_Kind = kString;
        }
    }
    void CopyFrom(const CScalar& other)
    {
        if (other.m_Kind == kString)
            m_U.s = new AString(*other.m_U.s);
        else
            m_U = other.m_U;
        m_Kind = other.m_Kind;
    }
    void Swap(CScalar& other) noexcept
    {
        std::swap(m_Kind, other.m_Kind);
        std::swap(m_U, other.m_U);
    }
    static const AString& EmptyText();

    Kind m_Kind = kInt;
    union Word
    {
        bool b;
        int64_t i;
        uint64_t u;
        double d;
        AString* s;
    } m_U;
};

// ---------------------------------------------------------------------------------------------
enum class ItemKind : uint8_t
{
    kValue,
    kFunc,
    kVec,
    kBlock,
};

class CBlock_item
{
public:
    explicit CBlock_item(AString name = {}) : m_Name(std::move(name)) {}
    virtual ~CBlock_item() = default;

    const AString& GetName() const { return m_Name; }
    void SetName(const AString& name) { m_Name = name; }
    // True when the name equals name ignoring ASCII case.
    bool HasName(std::string_view name) const;

    virtual ItemKind Kind() const = 0;
    virtual std::unique_ptr<CBlock_item> Clone() const = 0;
    // Deep comparison: names (exactly), kinds and contents.
    virtual bool IsEqual(const CBlock_item& other) const = 0;

    bool IsValue() const { return Kind() == ItemKind::kValue; }
    bool IsFunc() const { return Kind() == ItemKind::kFunc; }
    bool IsVec() const { return Kind() == ItemKind::kVec; }
    bool IsBlock() const { return Kind() == ItemKind::kBlock; }
    CBlock_value* AsValue();
    const CBlock_value* AsValue() const;
    CBlock_func* AsFunc();
    const CBlock_func* AsFunc() const;
    CBlock_vec* AsVec();
    const CBlock_vec* AsVec() const;
    CBlock* AsBlock();
    const CBlock* AsBlock() const;

    // The item as it is written inside a block at depth 0 (blocks: their whole text; other
    // items: one line, without line end).
    AString ItemText(DoubleFormat format = {}) const;

protected:
    CBlock_item(const CBlock_item&) = default;
    CBlock_item(CBlock_item&&) noexcept = default;
    CBlock_item& operator=(const CBlock_item&) = default;
    CBlock_item& operator=(CBlock_item&&) noexcept = default;

private:
    AString m_Name;
};

// ---------------------------------------------------------------------------------------------
// A named scalar (an unnamed one inside functions and vectors-of-values positions).
class CBlock_value : public CBlock_item
{
public:
    CBlock_value() = default;
    CBlock_value(AString name, CScalar value) : CBlock_item(std::move(name)), m_Value(std::move(value)) {}

    ItemKind Kind() const override { return ItemKind::kValue; }
    std::unique_ptr<CBlock_item> Clone() const override { return std::make_unique<CBlock_value>(*this); }
    bool IsEqual(const CBlock_item& other) const override;

    const CScalar& GetValue() const { return m_Value; }
    CScalar& GetValue() { return m_Value; }
    template <BlockScalarArg T> void SetValue(const T& v) { m_Value.Set(v); }

    bool IsBool() const { return m_Value.IsBool(); }
    bool IsInteger() const { return m_Value.IsInteger(); }
    bool IsDouble() const { return m_Value.IsDouble(); }
    bool IsNumber() const { return m_Value.IsNumber(); }
    bool IsString() const { return m_Value.IsString(); }

    template <BlockScalarType T> bool Query(T& out) const { return m_Value.Query(out); }
    AString ToText() const { return m_Value.ToText(); }

private:
    CScalar m_Value;
};

// ---------------------------------------------------------------------------------------------
// A vector item: a name and scalars in order, written Name[count: v1, v2, ...].
class CBlock_vec : public CBlock_item
{
public:
    explicit CBlock_vec(AString name = {}) : CBlock_item(std::move(name)) {}

    ItemKind Kind() const override { return ItemKind::kVec; }
    std::unique_ptr<CBlock_item> Clone() const override { return std::make_unique<CBlock_vec>(*this); }
    bool IsEqual(const CBlock_item& other) const override;

    size_t Size() const { return m_Values.size(); }
    bool Empty() const { return m_Values.empty(); }
    void Clear() { m_Values.clear(); }
    void Reserve(size_t n) { m_Values.reserve(n); }
    const std::vector<CScalar>& GetValues() const { return m_Values; }
    std::vector<CScalar>& GetValues() { return m_Values; }
    const CScalar& operator[](size_t i) const { return m_Values[i]; }
    const CScalar& Get(size_t i) const { return m_Values[i]; }

    template <BlockScalarArg T> CBlock_vec& Add(const T& v)
    {
        m_Values.emplace_back(v);
        return *this;
    }
    void Add(CScalar v) { m_Values.push_back(std::move(v)); }
    template <BlockScalarArg T> CBlock_vec& operator<<(const T& v) { return Add(v); }

    // Element i converted to T; false when i is out of range or it does not convert.
    template <BlockScalarType T> bool Query(size_t i, T& out) const
    {
        return i < m_Values.size() && m_Values[i].Query(out);
    }
    // Clears out and appends every element that converts, in order; true when all did.
    template <BlockScalarType T> bool QueryAll(std::vector<T>& out) const
    {
        out.clear();
        out.reserve(m_Values.size());
        bool all = true;
        for (const CScalar& s : m_Values)
        {
            T v{};
            if (s.Query(v))
                out.push_back(v);
            else
                all = false;
        }
        return all;
    }

private:
    std::vector<CScalar> m_Values;
};

// ---------------------------------------------------------------------------------------------
// Iterator over held items that yields references to the items.
template <class Item, class BaseIt> class CBlockItemIterator
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::remove_const_t<Item>;
    using difference_type = std::ptrdiff_t;
    using pointer = Item*;
    using reference = Item&;

    CBlockItemIterator() = default;
    explicit CBlockItemIterator(BaseIt it) : m_It(it) {}
    reference operator*() const { return **m_It; }
    pointer operator->() const { return m_It->get(); }
    CBlockItemIterator& operator++()
    {
        ++m_It;
        return *this;
    }
    CBlockItemIterator operator++(int)
    {
        CBlockItemIterator t = *this;
        ++m_It;
        return t;
    }
    CBlockItemIterator& operator--()
    {
        --m_It;
        return *this;
    }
    CBlockItemIterator& operator+=(difference_type n)
    {
        m_It += n;
        return *this;
    }
    CBlockItemIterator operator+(difference_type n) const { return CBlockItemIterator(m_It + n); }
    difference_type operator-(const CBlockItemIterator& o) const { return m_It - o.m_It; }
    reference operator[](difference_type n) const { return *m_It[n]; }
    bool operator==(const CBlockItemIterator& o) const { return m_It == o.m_It; }
    auto operator<=>(const CBlockItemIterator& o) const { return m_It <=> o.m_It; }
    // The shared handle of the current item.
    const CBlockItemPtr& Ptr() const { return *m_It; }

private:
    BaseIt m_It{};
};

using CBlockItemList = std::vector<CBlockItemPtr>;

// ---------------------------------------------------------------------------------------------
// Items of a function item: unnamed values in position order, named values, nested functions and
// vectors. Named lookups ignore case and answer the first match. A sticky found flag is
// cleared by every lookup or sequential read that fails (Found, ResetFound).
class CBlock_func : public CBlock_item
{
public:
    explicit CBlock_func(AString name = {}) : CBlock_item(std::move(name)) {}
    CBlock_func(const CBlock_func& other);
    CBlock_func& operator=(const CBlock_func& other);
    CBlock_func(CBlock_func&&) noexcept = default;
    CBlock_func& operator=(CBlock_func&&) noexcept = default;

    ItemKind Kind() const override { return ItemKind::kFunc; }
    std::unique_ptr<CBlock_item> Clone() const override { return std::make_unique<CBlock_func>(*this); }
    bool IsEqual(const CBlock_item& other) const override;

    // All arguments in order.
    size_t Size() const { return m_Args.size(); }
    bool Empty() const { return m_Args.empty(); }
    const CBlockItemList& GetArgs() const { return m_Args; }
    const CBlock_item& GetArg(size_t i) const { return *m_Args[i]; }
    CBlock_item& GetArg(size_t i) { return *m_Args[i]; }
    void Clear();
    using const_iterator = CBlockItemIterator<const CBlock_item, CBlockItemList::const_iterator>;
    using iterator = CBlockItemIterator<CBlock_item, CBlockItemList::iterator>;
    const_iterator begin() const { return const_iterator(m_Args.begin()); }
    const_iterator end() const { return const_iterator(m_Args.end()); }
    iterator begin() { return iterator(m_Args.begin()); }
    iterator end() { return iterator(m_Args.end()); }

    // Appending.
    template <BlockScalarArg T> CBlock_value& AddValue(const T& v) // an unnamed argument
    {
        return AppendValue(AString(), CScalar(v));
    }
    template <BlockScalarArg T> CBlock_value& Add(const AString& name, const T& v) // a named argument
    {
        return AppendValue(name, CScalar(v));
    }
    // A named (or, with an empty name, unnamed) argument holding value.
    CBlock_value& AddScalar(AString name, CScalar value)
    {
        return AppendValue(std::move(name), std::move(value));
    }
    CBlock_func& AddFunc(const AString& name);
    CBlock_vec& AddVec(const AString& name);
    // Appends item (a sub-block cannot be an argument: reported and ignored, nullptr).
    CBlock_item* Append(CBlockItemPtr item);
    CBlock_item* Append(const CBlock_item& item) { return Append(CBlockItemPtr(item.Clone())); }
    template <BlockScalarArg T> CBlock_func& operator<<(const T& v)
    {
        AddValue(v);
        return *this;
    }
    CBlock_func& operator<<(const CBlock_item& item)
    {
        Append(item);
        return *this;
    }

    // Named lookups.
    const CBlock_item* FindItem(std::string_view name) const;
    CBlock_item* FindItem(std::string_view name);
    const CBlock_value* FindValue(std::string_view name) const;
    CBlock_value* FindValue(std::string_view name);
    const CBlock_func* FindFunc(std::string_view name) const;
    CBlock_func* FindFunc(std::string_view name);
    const CBlock_vec* FindVec(std::string_view name) const;
    CBlock_vec* FindVec(std::string_view name);
    template <BlockScalarType T> bool Query(std::string_view name, T& out) const
    {
        const CBlock_value* v = FindValue(name);
        return v && v->Query(out);
    }

    // Unnamed values.
    size_t NumUnamedValues() const;
    // The index-th unnamed value converted to T; false (and found flag cleared) otherwise.
    template <BlockScalarType T> bool QueryUnamedValue(size_t index, T& out) const
    {
        const CBlock_value* v = UnamedValue(index);
        if (v && v->Query(out))
            return true;
        m_Found = false;
        return false;
    }
    // Clears out and appends every unnamed value that converts to T, in order; an unnamed value
    // that does not convert is skipped and clears the found flag. Returns how many were taken.
    template <BlockScalarType T> size_t QueryUnamedValues(std::vector<T>& out) const
    {
        out.clear();
        for (const CBlockItemPtr& a : m_Args)
        {
            const CBlock_value* v = UnamedValueOf(*a);
            if (!v)
                continue;
            T t{};
            if (v->Query(t))
                out.push_back(t);
            else
                m_Found = false;
        }
        return out.size();
    }
    // Sequential read of the unnamed values: each >> takes the next one; running out or a
    // value that does not convert clears the found flag (the position moves on either way).
    template <BlockScalarType T> const CBlock_func& operator>>(T& out) const
    {
        const CBlock_value* v = UnamedValue(m_ReadPos++);
        if (!v || !v->Query(out))
            m_Found = false;
        return *this;
    }
    void Rewind() const { m_ReadPos = 0; }

    bool Found() const { return m_Found; }
    void ResetFound(bool found = true) const { m_Found = found; }

private:
    CBlock_value& AppendValue(AString name, CScalar value);
    const CBlock_value* UnamedValue(size_t index) const;
    static const CBlock_value* UnamedValueOf(const CBlock_item& item);

    CBlockItemList m_Args;
    mutable size_t m_ReadPos = 0;
    mutable bool m_Found = true;
};

// ---------------------------------------------------------------------------------------------
// Counts of a block's content (SizeOf).
struct CBlockSize
{
    size_t blocks = 0;   // sub-blocks
    size_t values = 0;   // named and unnamed values (function arguments included)
    size_t funcs = 0;    // function items
    size_t vecs = 0;     // vector items
    size_t elements = 0; // vector elements
    size_t Sum() const { return blocks + values + funcs + vecs + elements; }
    bool operator==(const CBlockSize&) const = default;
};

// Limits of the reader.
struct CBlockParseLimits
{
    int maxDepth = 1000;                // nesting of blocks and function items
    size_t maxStringLength = 64u << 20; // bytes of one quoted text or name
};

// A named block: an ordered list of items.
class CBlock : public CBlock_item, public CStreamio_object
{
public:
    explicit CBlock(AString name = {}) : CBlock_item(std::move(name)) {}
    explicit CBlock(const char* name) : CBlock_item(AString(name)) {}
    CBlock(const CBlock& other);
    CBlock& operator=(const CBlock& other);
    CBlock(CBlock&&) noexcept;
    CBlock& operator=(CBlock&&) noexcept;
    ~CBlock() override;

    ItemKind Kind() const override { return ItemKind::kBlock; }
    std::unique_ptr<CBlock_item> Clone() const override { return std::make_unique<CBlock>(*this); }
    // Names and items compared deeply (errors and the found flag are not compared).
    bool IsEqual(const CBlock_item& other) const override;
    bool operator==(const CBlock& other) const { return IsEqual(other); }

    // Items.
    size_t Size() const { return m_Items.size(); }
    bool Empty() const { return m_Items.empty(); }
    // Removes items and errors and sets the found flag; keeps the name.
    void Clear();
    const CBlockItemList& GetItems() const { return m_Items; }
    const CBlock_item& GetItem(size_t i) const { return *m_Items[i]; }
    CBlock_item& GetItem(size_t i) { return *m_Items[i]; }
    using const_iterator = CBlockItemIterator<const CBlock_item, CBlockItemList::const_iterator>;
    using iterator = CBlockItemIterator<CBlock_item, CBlockItemList::iterator>;
    const_iterator begin() const { return const_iterator(m_Items.begin()); }
    const_iterator end() const { return const_iterator(m_Items.end()); }
    iterator begin() { return iterator(m_Items.begin()); }
    iterator end() { return iterator(m_Items.end()); }

    // Appending (at the end; names may repeat).
    template <BlockScalarArg T> CBlock_value& Add(const AString& name, const T& v)
    {
        return AppendValue(name, CScalar(v));
    }
    CBlock_value& AddValue(const AString& name, CScalar v) { return AppendValue(name, std::move(v)); }
    CBlock_value& AddScalar(AString name, CScalar v) { return AppendValue(std::move(name), std::move(v)); }
    CBlock& AddBlock(const AString& name);
    CBlock& AddBlock(CBlock block);
    CBlock_func& AddFunc(const AString& name);
    CBlock_func& AddFunc(CBlock_func func);
    CBlock_vec& AddVec(const AString& name);
    CBlock_vec& AddVec(CBlock_vec vec);
    CBlock_item& Append(CBlockItemPtr item);
    CBlock_item& Append(std::unique_ptr<CBlock_item> item) { return Append(CBlockItemPtr(std::move(item))); }
    CBlock_item& Append(const CBlock_item& item) { return Append(CBlockItemPtr(item.Clone())); }
    // Replaces the first value named name (any value kind) or appends one.
    template <BlockScalarArg T> CBlock_value& Set(const AString& name, const T& v)
    {
        if (CBlock_value* existing = FindValueNoFlag(name))
        {
            existing->SetValue(v);
            return *existing;
        }
        return Add(name, v);
    }

    // Lookups: name ignoring case, first match of the asked kind; a miss clears the found flag.
    const CBlock_item* FindItem(std::string_view name) const;
    CBlock_item* FindItem(std::string_view name);
    CBlockItemPtr FindItemPtr(std::string_view name) const;
    const CBlock_value* FindValue(std::string_view name) const;
    CBlock_value* FindValue(std::string_view name);
    const CBlock* FindBlock(std::string_view name) const;
    CBlock* FindBlock(std::string_view name);
    const CBlock_func* FindFunc(std::string_view name) const;
    CBlock_func* FindFunc(std::string_view name);
    const CBlock_vec* FindVec(std::string_view name) const;
    CBlock_vec* FindVec(std::string_view name);
    // Every item with that name (any kind), in order. Does not touch the found flag.
    std::vector<const CBlock_item*> FindAll(std::string_view name) const;
    bool Contains(std::string_view name) const;
    // The named value converted to T: false when missing (found flag cleared) or when it does
    // not convert (found flag kept).
    template <BlockScalarType T> bool Query(std::string_view name, T& out) const
    {
        const CBlock_value* v = FindValue(name);
        return v && v->Query(out);
    }
    // Removes the first item with that name; false when there is none.
    bool Remove(std::string_view name);
    // Removes every item with that name; returns how many.
    size_t RemoveAll(std::string_view name);

    // Sticky found flag: true until a lookup misses.
    bool Found() const { return m_Found; }
    void ResetFound(bool found = true) const { m_Found = found; }

    // Errors recorded while parsing (and by AddError): "line N: ...". Error(true) also forgets
    // them.
    bool Error(bool clear = false) const;
    const std::vector<AString>& GetErrors() const { return m_Errors; }
    // All errors, one per line.
    AString GetErrorText() const;
    void AddError(const AString& text) { m_Errors.push_back(text); }

    // Content counts; nested blocks and function arguments counted when recursive.
    CBlockSize SizeOf(bool recursive = true) const;

    // Text.
    AString ToText(DoubleFormat format = {}) const;
    AString ToText(int flags, int precision) const { return ToText(DoubleFormat{flags, precision}); }
    // Parses text (one block, blank text around it allowed) into out, replacing out's name and
    // items. On failure out keeps what was read before the fault, the errors are recorded on
    // out and *err (when given) receives the first one.
    static bool FromText(std::string_view text, CBlock& out, AString* err = nullptr,
                         const CBlockParseLimits& limits = {});

    // CStreamio_object: write/read the block text; Unpack replaces name and content.
    bool read(CAbstract_istream& in) override;
    bool write(CAbstract_ostream& out) const override;
    bool Unpack(const AString& text) override;
    size_t BinarySize() const override;
    using CStreamio_object::Pack;

    // Stream-style access.
    // block << item: appends a copy; block << record: appends the record's block item.
    CBlock& operator<<(const CBlock_item& item);
    CBlock& operator<<(CBlockItemPtr item);
    CBlock& operator<<(const CStreamio_item_object& object);
    // block >> sub: sub receives a copy of the first sub-block named like sub (found flag
    // cleared and sub left as it was when there is none).
    const CBlock& operator>>(CBlock& sub) const;
    // block >> func: the same for a function item named like func.
    const CBlock& operator>>(CBlock_func& func) const;
    // block >> record: the record reads the item named GetItemName() (found flag cleared
    // when missing).
    const CBlock& operator>>(CStreamio_item_object& object) const;

private:
    CBlock_value& AppendValue(AString name, CScalar value);
    CBlock_value* FindValueNoFlag(std::string_view name);
    template <class T> T* FindKind(std::string_view name, ItemKind kind) const;

    CBlockItemList m_Items;
    mutable std::vector<AString> m_Errors;
    mutable bool m_Found = true;
};

// ---------------------------------------------------------------------------------------------
// Named-value manipulators: block >> CNamed_value_manip<T>(name, ref) reads a value (found flag
// cleared when missing; ref unchanged when it does not convert); block << CNamed_value_manip
// appends it.
template <BlockScalarType T> class CNamed_value_manip
{
public:
    CNamed_value_manip(AString name, T& ref) : m_Name(std::move(name)), m_Ref(ref) {}
    const AString& GetName() const { return m_Name; }
    T& Ref() const { return m_Ref; }

private:
    AString m_Name;
    T& m_Ref;
};

template <BlockScalarType T> CNamed_value_manip<T> NamedValue(AString name, T& ref)
{
    return CNamed_value_manip<T>(std::move(name), ref);
}

template <BlockScalarType T> const CBlock& operator>>(const CBlock& block, const CNamed_value_manip<T>& m)
{
    block.Query(m.GetName(), m.Ref());
    return block;
}

template <BlockScalarType T> CBlock& operator<<(CBlock& block, const CNamed_value_manip<T>& m)
{
    block.Add(m.GetName(), m.Ref());
    return block;
}

// ---------------------------------------------------------------------------------------------
// Block text without streams (the token streams use these too).

// True when name is written bare ([A-Za-z_][A-Za-z0-9_]*).
bool IsBareName(std::string_view name);
// Appends text single-quoted with \' and \\ escapes.
void AppendQuoted(std::string& out, std::string_view text);
// Appends the block text of block at the given depth (tabs), ending with "\n".
void WriteBlockText(std::string& out, const CBlock& block, int depth = 0, DoubleFormat format = {});
// Appends one item as written inside a block at depth (blocks: their text; other items: a line
// with its "\n").
void WriteItemText(std::string& out, const CBlock_item& item, int depth = 0, DoubleFormat format = {});
// Appends the text of a scalar (number, true/false or quoted string).
void WriteScalarText(std::string& out, const CScalar& value, DoubleFormat format = {});

// Reads one block starting at text[pos] (blanks before it skipped); on success pos is just
// after its $end name. Errors are recorded on out (line numbers count from text's start).
bool ParseBlockText(std::string_view text, size_t& pos, CBlock& out, const CBlockParseLimits& limits = {});
// Reads one item (as written inside a block, sub-blocks included) starting at text[pos].
bool ParseItemText(std::string_view text, size_t& pos, CBlockItemPtr& out, AString* err = nullptr,
                   const CBlockParseLimits& limits = {});

} // namespace io

// The token streams that read and write blocks.
#include "basekit/io/TokenStream.h"
