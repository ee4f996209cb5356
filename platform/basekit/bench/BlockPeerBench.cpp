// Block text against a peer on the same content: a block tree of nested numeric blocks is
// written as block text and, item for item, as JSON (blocks as objects, values as members,
// vector and function items as arrays); each side reads its own text into a tree and frees it,
// and writes its tree back to text. The "limit" reads every number of the block text with
// std::from_chars and nothing else.
//
// Content (argument): 0 = short numbers (three decimals), 1 = numbers with 15 significant digits.
// Times are per pass over the whole content; "ratio" figures are ours / the peer's time, so
// below 1.0 means faster than the peer. "tree_x_text" is the heap a parsed tree holds,
// relative to its text size.

#include "basekit/io/CBlock.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <malloc.h>
#include <random>

#if __has_include(<rapidjson/document.h>)
#define QX_HAVE_RAPIDJSON 1
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#endif

namespace
{

constexpr size_t kTargetBytes = 16u << 20;

// Parts with ids, names and flags, 20 positions (function items of three numbers), a face list
// (integers) and a mesh of 200 numbers per part, until the text reaches kTargetBytes.
io::CBlock MakeContent(bool longNumbers)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> real(-1e3, 1e3);
    auto number = [&] { return longNumbers ? real(rng) : std::round(real(rng) * 1000.0) / 1000.0; };
    io::CBlock top("Project");
    top.Add("Version", "2024.1");
    size_t bytes = 0;
    for (int part = 0; bytes < kTargetBytes; ++part)
    {
        io::CBlock& p = top.AddBlock("Part" + std::to_string(part));
        p.Add("ID", part);
        p.Add("Name", "Part name " + std::to_string(part));
        p.Add("Visible", (part % 2) == 0);
        p.Add("Transparency", number());
        io::CBlock& geom = p.AddBlock("Geometry");
        for (int i = 0; i < 20; ++i)
            geom.AddFunc("Pos") << number() << number() << number();
        io::CBlock_vec& faces = geom.AddVec("Faces");
        for (int i = 0; i < 50; ++i)
            faces << part * 100 + i;
        io::CBlock_vec& mesh = geom.AddVec("Mesh");
        for (int i = 0; i < 200; ++i)
            mesh << number();
        io::CBlock_func& e = geom.AddFunc("Entry");
        e << part << "edge";
        e.Add("weight", number());
        e.AddFunc("Nested") << 1 << 2 << 3;
        bytes += p.BinarySize();
    }
    return top;
}

struct Content
{
    io::CBlock block;
    AString text;
    std::string json;
};

#ifdef QX_HAVE_RAPIDJSON
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void WriteJsonScalar(JsonWriter& w, const io::CScalar& s)
{
    switch (s.GetKind())
    {
    case io::CScalar::kBool:
        w.Bool(s.GetBool());
        break;
    case io::CScalar::kInt:
        w.Int64(s.GetInt());
        break;
    case io::CScalar::kUInt:
        w.Uint64(s.GetUInt());
        break;
    case io::CScalar::kDouble:
        w.Double(s.GetDouble());
        break;
    case io::CScalar::kString:
        w.String(s.GetString().c_str(), static_cast<rapidjson::SizeType>(s.GetString().size()));
        break;
    }
}

void WriteJsonItem(JsonWriter& w, const io::CBlock_item& item, bool named)
{
    if (named && !item.GetName().empty())
        w.Key(item.GetName().c_str(), static_cast<rapidjson::SizeType>(item.GetName().size()));
    if (const io::CBlock_value* v = item.AsValue())
        WriteJsonScalar(w, v->GetValue());
    else if (const io::CBlock_vec* vec = item.AsVec())
    {
        w.StartArray();
        for (const io::CScalar& s : vec->GetValues())
            WriteJsonScalar(w, s);
        w.EndArray();
    }
    else if (const io::CBlock_func* f = item.AsFunc())
    {
        w.StartArray();
        for (const io::CBlock_item& a : *f)
        {
            if (a.GetName().empty())
                WriteJsonItem(w, a, false);
            else
            {
                w.StartObject();
                WriteJsonItem(w, a, true);
                w.EndObject();
            }
        }
        w.EndArray();
    }
    else if (const io::CBlock* b = item.AsBlock())
    {
        w.StartObject();
        for (const io::CBlock_item& i : *b)
            WriteJsonItem(w, i, true);
        w.EndObject();
    }
}
#endif

const Content& GetContent(int kind)
{
    static Content contents[2];
    Content& c = contents[kind];
    if (c.text.empty())
    {
        c.block = MakeContent(kind == 1);
        c.text = c.block.ToText();
#ifdef QX_HAVE_RAPIDJSON
        rapidjson::StringBuffer buffer;
        JsonWriter w(buffer);
        w.StartObject();
        WriteJsonItem(w, c.block, true);
        w.EndObject();
        c.json.assign(buffer.GetString(), buffer.GetSize());
#endif
    }
    return c;
}

void SetFigures(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["text_MB"] = static_cast<double>(bytes) / 1e6;
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void BM_ReadOurs(benchmark::State& state)
{
    const Content& c = GetContent(static_cast<int>(state.range(0)));
    double treeBytes = 0;
    for (auto _ : state)
    {
        const size_t before = HeapInUse();
        {
            io::CBlock block;
            if (!io::CBlock::FromText(c.text, block))
                state.SkipWithError("the text does not read");
            treeBytes = static_cast<double>(HeapInUse() - before);
            benchmark::DoNotOptimize(block.Size());
        } // freeing the tree is part of the figure
    }
    SetFigures(state, c.text.size());
    state.counters["tree_x_text"] = treeBytes / static_cast<double>(c.text.size());
}

void BM_WriteOurs(benchmark::State& state)
{
    const Content& c = GetContent(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::string text;
        io::WriteBlockText(text, c.block);
        benchmark::DoNotOptimize(text.data());
    }
    SetFigures(state, c.text.size());
}

// Every number token of the block text through std::from_chars, nothing else.
void BM_ReadNumbersLimit(benchmark::State& state)
{
    const Content& c = GetContent(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        const char* p = c.text.data();
        const char* end = p + c.text.size();
        double sum = 0;
        while (p < end)
        {
            const char ch = *p;
            if ((ch >= '0' && ch <= '9') || ch == '-')
            {
                double d = 0;
                const auto r = std::from_chars(p, end, d);
                sum += d;
                p = r.ptr == p ? p + 1 : r.ptr;
            }
            else if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_' || ch == '\'')
            {
                // Skip words and quoted texts whole (names can hold digits).
                const char stop = ch == '\'' ? '\'' : 0;
                ++p;
                while (p < end && (stop ? *p != stop
                                        : ((*p >= '0' && *p <= '9') || (*p >= 'A' && *p <= 'Z') ||
                                           (*p >= 'a' && *p <= 'z') || *p == '_')))
                    ++p;
                if (stop)
                    ++p;
            }
            else
                ++p;
        }
        benchmark::DoNotOptimize(sum);
    }
    SetFigures(state, c.text.size());
}

#ifdef QX_HAVE_RAPIDJSON
void BM_ReadRapidJson(benchmark::State& state)
{
    const Content& c = GetContent(static_cast<int>(state.range(0)));
    double treeBytes = 0;
    for (auto _ : state)
    {
        const size_t before = HeapInUse();
        {
            rapidjson::Document d;
            d.Parse(c.json.data(), c.json.size());
            if (d.HasParseError())
                state.SkipWithError("the JSON does not read");
            treeBytes = static_cast<double>(HeapInUse() - before);
            benchmark::DoNotOptimize(d.MemberCount());
        }
    }
    SetFigures(state, c.json.size());
    state.counters["tree_x_text"] = treeBytes / static_cast<double>(c.json.size());
}

void BM_WriteRapidJson(benchmark::State& state)
{
    const Content& c = GetContent(static_cast<int>(state.range(0)));
    rapidjson::Document d;
    d.Parse(c.json.data(), c.json.size());
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        JsonWriter w(buffer);
        d.Accept(w);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    SetFigures(state, c.json.size());
}
#endif

// Ours against the peer in one figure: the time of ours over the peer's, per pass.
template <class Ours, class Peer> void Ratio(benchmark::State& state, Ours ours, Peer peer)
{
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0;
    double peerSeconds = 0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        peer();
        const auto t2 = Clock::now();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        peerSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = oursSeconds / peerSeconds;
}

#ifdef QX_HAVE_RAPIDJSON
void BM_ReadRatioToRapidJson(benchmark::State& state)
{
    const Content& c = GetContent(static_cast<int>(state.range(0)));
    Ratio(
        state,
        [&]
        {
            io::CBlock block;
            benchmark::DoNotOptimize(io::CBlock::FromText(c.text, block));
        },
        [&]
        {
            rapidjson::Document d;
            d.Parse(c.json.data(), c.json.size());
            benchmark::DoNotOptimize(d.HasParseError());
        });
}

void BM_WriteRatioToRapidJson(benchmark::State& state)
{
    const Content& c = GetContent(static_cast<int>(state.range(0)));
    rapidjson::Document d;
    d.Parse(c.json.data(), c.json.size());
    Ratio(
        state,
        [&]
        {
            std::string text;
            io::WriteBlockText(text, c.block);
            benchmark::DoNotOptimize(text.data());
        },
        [&]
        {
            rapidjson::StringBuffer buffer;
            JsonWriter w(buffer);
            d.Accept(w);
            benchmark::DoNotOptimize(buffer.GetString());
        });
}
#endif

} // namespace

BENCHMARK(BM_ReadOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadNumbersLimit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef QX_HAVE_RAPIDJSON
BENCHMARK(BM_ReadRapidJson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteRapidJson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadRatioToRapidJson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteRatioToRapidJson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
