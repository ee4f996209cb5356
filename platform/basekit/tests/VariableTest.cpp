#include "basekit/value/Variable.h"
#include "basekit/value/DatasetManager.h"
#include "basekit/value/Value.h"
#include "basekit/value/VariableNameSpace.h"
#include "basekit/value/VariableValues.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace
{

Value V(const char* text, Units::FullUnitType units = Units::kNoUnits)
{
    return Value(text, units);
}

class MapServer : public IVariableServer
{
public:
    void Add(std::shared_ptr<Variable> v) { m_Vars.push_back(std::move(v)); }
    Variable* FindVariable(const AString& name) override
    {
        for (auto& v : m_Vars)
            if (val::CompareNoCase(v->GetName(), name) == 0)
                return v.get();
        return nullptr;
    }

private:
    std::vector<std::shared_ptr<Variable>> m_Vars;
};

TEST(VariableNameSpace, ResolvesIgnoringCaseThroughTheStack)
{
    EXPECT_EQ(VariableNameSpace::GetCurrent(), nullptr);
    VariableNameSpace outer;
    auto w = Variable::Create("$Width", "2mm", Units::kNoUnits);
    outer.AddVariable(w);
    EXPECT_EQ(VariableNameSpace::GetCurrent(), &outer);
    EXPECT_EQ(Value::ResolveVariable("$WIDTH"), w.get());
    {
        VariableNameSpace inner; // appended: sees the outer variables
        auto h = Variable::Create("h", "$width*2", Units::kNoUnits);
        ASSERT_TRUE(h->GetValue().IsValid());
        inner.AddVariable(h);
        EXPECT_EQ(Value::ResolveVariable("$width"), w.get());
        EXPECT_DOUBLE_EQ(V("H+$Width").GetValue(), 6e-3);
        {
            VariableNameSpace isolated(VariableNameSpace::kSearchIntrinsics,
                                       VariableNameSpace::kDontAppendToPreviousVNS);
            EXPECT_EQ(Value::ResolveVariable("$width"), nullptr);
            EXPECT_FALSE(V("$width").IsValid());
            EXPECT_NE(Value::ResolveVariable("Freq"), nullptr) << "intrinsics and constants stay visible";
            EXPECT_NE(Value::ResolveVariable("pi"), nullptr);
        }
        EXPECT_EQ(VariableNameSpace::GetCurrent(), &inner);
    }
    EXPECT_EQ(Value::ResolveVariable("h"), nullptr);
    // A value keeps the variable it was bound to after the name space ends.
    Value bound("$width*3", Units::kNoUnits);
    outer.RemoveVariable("$width");
    EXPECT_EQ(Value::ResolveVariable("$width"), nullptr);
    EXPECT_DOUBLE_EQ(bound.GetValue(), 6e-3);
}

TEST(VariableNameSpace, IntrinsicSearchDecidesWhetherAVariableMayHideAnIntrinsic)
{
    VariableNameSpace designVars(VariableNameSpace::kDontSearchIntrinsics);
    designVars.AddVariable(Variable::Create("Freq", "7", Units::kNoUnits));
    EXPECT_EQ(V("freq").GetValue(), 7.0);
    VariableNameSpace searching(VariableNameSpace::kSearchIntrinsics);
    EXPECT_EQ(Value::ResolveVariable("freq"), Value::GetIntrinsicVariable("Freq"));
}

TEST(VariableNameSpace, ServersScopesAndDatasets)
{
    MapServer server;
    server.Add(Variable::Create("fromServer", "5", Units::kNoUnits));
    DatasetManager datasets("dm");
    datasets.AddDataset("curve", {{0, 0}, {1, 10}});
    VariableNameSpace ns(1, 1, 0);
    EXPECT_EQ(ns.GetInitialSearchState(), 0);
    ns.AddVariableServer(&server);
    ns.AddDatasetServer(&datasets);
    EXPECT_DOUBLE_EQ(V("FromServer + pwl(CURVE, 0.5)").GetValue(), 10.0);
    {
        VariableNameSpace other(1, 0, 0);
        EXPECT_FALSE(V("fromServer").IsValid());
        {
            VariableNameSpaceScope again(ns);
            EXPECT_TRUE(V("fromServer").IsValid());
        }
        EXPECT_EQ(VariableNameSpace::GetCurrent(), &other);
    }
    // Name spaces are per thread.
    bool seenOnOtherThread = true;
    std::thread t([&] { seenOnOtherThread = Value::ResolveVariable("fromServer") != nullptr; });
    t.join();
    EXPECT_FALSE(seenOnOtherThread);
}

TEST(VariableValues, OrderedByNameIgnoringCaseWithAddGetSet)
{
    VariableValues values;
    auto b = Variable::Create("b", "1", Units::kNoUnits);
    values.AddVariableValue(b.get(), V("2mm"));
    values.AddVariableValue("A", V("3"));
    values.AddVariableValue("c", V("4"));
    std::vector<AString> names;
    for (const auto& [key, entry] : values.GetVariableValueMap())
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<AString>{"A", "b", "c"}));
    EXPECT_TRUE(values.DoesVariableExist("B"));
    EXPECT_TRUE(values.DoesVariableExist(b.get()));
    EXPECT_FALSE(values.DoesVariableExist("d"));
    Value out;
    ASSERT_TRUE(values.GetVariableValue("a", out));
    EXPECT_EQ(out.GetValueText(), "3");
    EXPECT_TRUE(values.SetVariableValue("a", V("5")));
    EXPECT_FALSE(values.SetVariableValue("zz", V("5")));
    EXPECT_EQ(values.FindVariableValue("A")->GetValueText(), "5");
    values.AddVariableValue("a", V("6"));
    EXPECT_EQ(values.Size(), 3u);
    EXPECT_EQ(values.FindEntry("a")->name, "A");
    EXPECT_TRUE(values.RemoveVariableValue("C"));
    EXPECT_EQ(values.Size(), 2u);
}

TEST(VariableValues, VariationKeysRoundTrip)
{
    VariableNameSpace ns;
    auto len = Variable::Create("len", "1mm", Units::kNoUnits);
    auto f = Variable::Create("$f", "1GHz", Units::kNoUnits);
    auto name = Variable::Create("mat", "\"copper\"", Units::kNoUnits);
    ns.AddVariable(len);
    ns.AddVariable(f);
    ns.AddVariable(name);
    VariableValues values;
    values.AddVariableValue(len.get(), V("2.5mm"));
    values.AddVariableValue(f.get(), V("$f*2"));
    values.AddVariableValue(name.get(), V("\"it's\""));
    AString key = values.GetVariationKey();
    EXPECT_EQ(key, "$f='$f*2' len='2.5mm' mat='\"it's\"'");

    VariableValues back;
    ASSERT_TRUE(VariableValues::ResolveVariationKey(back, key, &ns));
    EXPECT_EQ(back.GetVariationKey(), key);
    EXPECT_TRUE(back == values);
    EXPECT_EQ(back.FindEntry("len")->variable, len.get());
    EXPECT_DOUBLE_EQ(back.FindVariableValue("len")->GetValue(), 2.5e-3);

    // Without units, with renamed variables and a unit per variable.
    VariableValues numbers;
    numbers.AddVariableValue(len.get(), Value(2e-3, Units::kMm));
    EXPECT_EQ(numbers.GetVariationKey(false), "len='2'");
    std::map<AString, AString> rename{{"LEN", "L"}};
    std::map<AString, Units::FullUnitType> unitMap{{"len", Units::kUm}};
    EXPECT_EQ(numbers.GetVariationKey(true, &rename, &unitMap), "L='2000um'");
    EXPECT_EQ(VariableValues::BuildVariationKey({len.get(), f.get()}), "len='1mm' $f='1GHz'");

    // A bare number is read in the variable's unit.
    auto t = Variable::Create("t", "1mm", Units::kMm);
    ns.AddVariable(t);
    VariableValues fromBare;
    ASSERT_TRUE(VariableValues::ResolveVariationKey(fromBare, "t='3'", nullptr));
    EXPECT_DOUBLE_EQ(fromBare.FindVariableValue("t")->GetValue(), 3e-3);
}

TEST(VariableValues, MalformedAndUnknownKeys)
{
    std::vector<std::pair<AString, AString>> pairs;
    EXPECT_TRUE(VariableValues::ParseVariationKey("", pairs));
    EXPECT_TRUE(pairs.empty());
    for (const char* bad : {"a=1", "a='1", "='1'", "a b='1'", "a='1'b='2"})
    {
        pairs.clear();
        EXPECT_FALSE(VariableValues::ParseVariationKey(bad, pairs)) << bad;
    }
    pairs.clear();
    EXPECT_TRUE(VariableValues::ParseVariationKey("  a = '1'   b='x y'  ", pairs));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].second, "x y");

    VariableNameSpace ns;
    ns.AddVariable(Variable::Create("known", "1", Units::kNoUnits));
    VariableValues out;
    EXPECT_FALSE(VariableValues::ResolveVariationKey(out, "known='2' unknown='3'", &ns));
    EXPECT_EQ(out.Size(), 1u);
    VariableValues kept;
    EXPECT_FALSE(VariableValues::ResolveVariationKey(kept, "known='2' unknown='3'", &ns, true));
    EXPECT_EQ(kept.Size(), 2u);
    EXPECT_EQ(kept.FindEntry("unknown")->variable, nullptr);
}

TEST(VariableValues, KeyEqualityAndToleranceComparisons)
{
    EXPECT_TRUE(VariableValues::AreVariationKeysEqual("a='1GHz' b='2'", "B='2' a='1000MHz'"));
    EXPECT_FALSE(VariableValues::AreVariationKeysEqual("a='1GHz'", "a='1.1GHz'"));
    EXPECT_FALSE(VariableValues::AreVariationKeysEqual("a='1'", "a='1' b='2'"));
    MapServer server;
    server.Add(Variable::Create("d", "1mm", Units::kMm));
    EXPECT_TRUE(VariableValues::AreVariationKeysEqual("d='2'", "d='2mm'", &server, nullptr, false));

    VariableValues x;
    VariableValues y;
    x.AddVariableValue("a", Value(1.0, Units::kNoUnits));
    y.AddVariableValue("A", Value(1.0 + 1e-15, Units::kNoUnits));
    EXPECT_TRUE(x.AreAllVariableValuesEqual(y, {1e-14, 1e-14}, {0, 0}));
    EXPECT_FALSE(x.AreAllVariableValuesEqual(y, {0, 0}, {0, 0}));
    EXPECT_FALSE(x == y);
    x.AddVariableValue("z", Value(std::complex<double>(1, 1), Units::kNoUnits));
    y.AddVariableValue("z", Value(std::complex<double>(1, 1.001), Units::kNoUnits));
    EXPECT_FALSE(x.AreAllVariableValuesEqual(y, {1e-2, 1e-14}, {0, 0}))
        << "imaginary parts use the imaginary tolerance";
    EXPECT_TRUE(x.AreAllVariableValuesEqual(y, {1e-14, 1e-2}, {0, 0}));
    EXPECT_TRUE(x.AreAllVariableValuesEqual(y, {0, 0}, {1e-14, 0.01}));
}

TEST(VariableValues, CompareVariableValuesOrdersAMap)
{
    auto make = [](std::initializer_list<std::pair<const char*, double>> entries)
    {
        VariableValues v;
        for (const auto& [name, number] : entries)
            v.AddVariableValue(name, Value(number, Units::kNoUnits));
        return v;
    };
    std::map<VariableValues, int, VariableValuesLess> instances;
    instances[make({{"a", 1}, {"b", 2}})] = 1;
    instances[make({{"a", 1}, {"b", 3}})] = 2;
    instances[make({{"a", 1}})] = 3;
    instances[make({{"A", 1.0 + 1e-16}, {"B", 2}})] = 4; // same variation within tolerance
    EXPECT_EQ(instances.size(), 3u);
    EXPECT_EQ(instances.begin()->second, 3) << "fewer variables first";
    EXPECT_EQ(instances[make({{"a", 1}, {"b", 2}})], 4);
    EXPECT_LT(VariableValues::CompareVariableValues(make({{"a", 1}}), make({{"b", 0}})), 0);
    EXPECT_GT(VariableValues::CompareVariableValues(make({{"a", 2}}), make({{"a", 1}})), 0);
    VariableValues text;
    Value t;
    t.SetStringValueText("x");
    text.AddVariableValue("a", t);
    EXPECT_NE(VariableValues::CompareVariableValues(text, make({{"a", 0}})), 0);
}

TEST(VariableValuesContext, ValuesInForceTakePrecedenceInnermostFirst)
{
    VariableNameSpace ns;
    auto a = Variable::Create("a", "1", Units::kNoUnits);
    ns.AddVariable(a);
    auto b = Variable::Create("b", "a*10", Units::kNoUnits);
    ns.AddVariable(b);
    Value v("b + Freq", Units::kNoUnits);
    Value::SetIntrinsicValue(Value::GetIntrinsicSlot("Freq"), 1.0);
    EXPECT_EQ(v.GetValue(), 11.0);
    {
        VariableValues variation;
        variation.AddVariableValue(a.get(), V("2"));
        VariableValuesContext ctx(variation);
        EXPECT_EQ(v.GetValue(), 21.0);
        {
            VariableValues intrinsic;
            intrinsic.AddVariableValue(Value::GetIntrinsicVariable("Freq"), V("1e10"));
            intrinsic.AddVariableValue(a.get(), V("3"));
            VariableValuesContext inner(intrinsic);
            EXPECT_EQ(v.GetValue(), 30.0 + 1e10);
        }
        EXPECT_EQ(v.GetValue(), 21.0);
        // A context value that refers to its own variable is a cycle, reported as an error.
        VariableValues loop;
        loop.AddVariableValue(a.get(), V("a+1"));
        VariableValuesContext looping(loop);
        ValueErrorPostingDisabler quiet;
        EXPECT_FALSE(v.IsValid());
        EXPECT_EQ(v.GetValue(), 0.0);
    }
    EXPECT_FALSE(VariableValuesContext::IsAnyInForce());
    EXPECT_EQ(v.GetValue(), 11.0);
    Value::SetIntrinsicValue(Value::GetIntrinsicSlot("Freq"), 0.0);
}

TEST(VariableValues, ConvertToConstantsRestorerAndKeyServer)
{
    VariableNameSpace ns;
    auto a = Variable::Create("a", "2mm", Units::kNoUnits);
    ns.AddVariable(a);
    VariableValues values;
    values.AddVariableValue("b", V("a*3"));
    values.ConvertToConstants();
    EXPECT_TRUE(values.FindVariableValue("b")->IsConstant());
    EXPECT_DOUBLE_EQ(values.FindVariableValue("b")->GetValue(), 6e-3);
    {
        VariableValuesRestorer restore({a.get()});
        ASSERT_TRUE(a->SetValueText("5mm"));
        EXPECT_DOUBLE_EQ(a->GetValue().GetValue(), 5e-3);
    }
    EXPECT_EQ(a->GetValue().GetValueText(), "2mm");

    VariationKeyVariableServer server("x='1mm' y='2'");
    ASSERT_NE(server.FindVariable("X"), nullptr);
    EXPECT_DOUBLE_EQ(server.FindVariable("x")->GetValue().GetValue(), 1e-3);
    std::vector<Variable*> all;
    server.GetVariables(all);
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(server.FindVariable("z"), nullptr);
}

TEST(VariationKeyCompare, OrdersKeysByTheirPairs)
{
    EXPECT_TRUE(VariationKeyCompare("a='1mm' b='2'") == VariationKeyCompare("B='2' a='0.001meter'"));
    EXPECT_TRUE(VariationKeyCompare("a='1'") < VariationKeyCompare("a='2'"));
    EXPECT_TRUE(VariationKeyCompare("a='9'") < VariationKeyCompare("a='10'")) << "numbers compare as numbers";
    EXPECT_TRUE(VariationKeyCompare("a='1'") < VariationKeyCompare("a='1' b='1'"));
    std::map<VariationKeyCompare, int> m;
    m[VariationKeyCompare("a='1GHz'")] = 1;
    m[VariationKeyCompare("a='1000MHz'")] = 2;
    EXPECT_EQ(m.size(), 1u);
}

TEST(Variable, KindsUnitsAndEquality)
{
    auto v = Variable::Create("len", "3mm", Units::kNoUnits);
    EXPECT_EQ(v->GetUnits(), Units::kMm);
    EXPECT_EQ(v->GetUnitType(), Units::kLength);
    EXPECT_TRUE(v->OKtoDelete());
    Variable* freq = Value::GetIntrinsicVariable("freq");
    EXPECT_FALSE(freq->OKtoDelete());
    EXPECT_EQ(freq->GetUnitType(), Units::kFrequency);
    EXPECT_EQ(Value::GetConstantVariable("c0")->GetValue().GetValue(), 299792458.0);
    Variable same("LEN", "0.003meter", Units::kNoUnits);
    EXPECT_TRUE(*v == same);
    EXPECT_TRUE(v->SetValueText("4"));
    EXPECT_DOUBLE_EQ(v->GetValue().GetValue(), 4e-3) << "a bare number is read in the variable's unit";
    EXPECT_FALSE(*v == same);
    std::vector<Variable*> intrinsics = Value::GetIntrinsicVariables();
    EXPECT_GE(intrinsics.size(), 10u);
    for (const char* name :
         {val::kIntrinsicFreq, val::kIntrinsicPass, val::kIntrinsicTime, val::kIntrinsicPhase,
          val::kIntrinsicTheta, val::kIntrinsicPhi, val::kIntrinsicX, val::kIntrinsicY, val::kIntrinsicZ,
          val::kIntrinsicTemp, val::kIntrinsicT, val::kIntrinsicNormDist})
        EXPECT_NE(Value::GetIntrinsicVariable(name), nullptr) << name;
    EXPECT_EQ(Value::GetConstants().size(), 7u);
    EXPECT_TRUE(Value::GetPredefinedVariables().empty());
}

} // namespace
