// The field solver's result stream: the writer and the reader of the product modal solution
// agree point for point and on the interpolation basis; the interpolation keys of each "freq"
// block act as the solve loop expects; damaged streams are refused.
#include "sparamlib/CQuexModalSolution.h"

#include "NetworkTestHelpers.h"
#include "basekit/diag/Assert.h"
#include "basekit/io/TokenStream.h"
#include "sparamlib/CQuexInterpolator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_helpers;

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kKinds = CQuexInterpolator::kAddSMatrix | CQuexInterpolator::kAddZpi |
                       CQuexInterpolator::kAddZpv | CQuexInterpolator::kAddGamma;

ComplexMatrix TrueS(double f)
{
    const Complex j(0.0, 1.0);
    ComplexMatrix S(2, 2);
    S[0][0] = Complex(0.5) / (Complex(1.0) + j * Complex(f / 1.3e9));
    S[1][1] = Complex(0.4) / (Complex(1.0) + j * Complex(f / 1.7e9));
    S[0][1] = S[1][0] = Complex(0.8) / (Complex(1.0) + j * Complex(f / 2.5e9 + 1e-3));
    return S;
}

std::unique_ptr<CQuexModalData> MakePoint(CQuexModalSolution& owner, double f)
{
    auto point = std::make_unique<CQuexModalData>(&owner, f);
    ComplexMatrix S = TrueS(f);
    point->SetSMatrix(&S);
    ComplexVector z(2, Complex(50.0 + f * 1e-9 / 3.0)), g(2, Complex(0.0, 2.0 * kPi * f / 3e8));
    point->SetZpi(&z);
    point->SetZpv(&z);
    point->SetGammaVector(&g);
    return point;
}

std::unique_ptr<CQuexModalSolution> NewSolution()
{
    return std::make_unique<CQuexModalSolution>(std::vector<AString>{"P1", "P2"}, std::vector<int>{1, 1});
}

// The solver's side: a header with the first points and a basis holding them, then one
// "freq" block per frequency with the given keys.
std::string WriteStream(const std::vector<double>& headerFrequencies, bool withBasis,
                        const std::vector<std::pair<double, CQuexModalSolution::StreamPointKeys>>& blocks)
{
    auto solver = NewSolution();
    CQuexInterpolator* basis = nullptr;
    if (withBasis)
    {
        basis = new CQuexInterpolator(2, 1e-4, 6, 11, 1e9, 2e9, 0, 1, 20, 0, true, false, 0.001, -1);
        solver->SetInterpolator(basis);
    }
    else
        solver->SetSolutionType(CNetworkDataSolution::kSolutionNone);
    for (double f : headerFrequencies)
    {
        CQuexModalData* p = MakePoint(*solver, f).release();
        EXPECT_TRUE(solver->InsertData(p));
        if (basis)
        {
            EXPECT_TRUE(basis->AddDataPoint(p, kKinds, true, false));
        }
    }
    io::CToken_ostring out;
    EXPECT_TRUE(solver->WriteStreamSolution(out));
    for (const auto& [f, keys] : blocks)
    {
        auto point = MakePoint(*solver, f);
        EXPECT_TRUE(CQuexModalSolution::WriteStreamPoint(out, *point, keys));
    }
    return out.str();
}

int Read(CQuexModalSolution& s, const std::string& text, int kinds = kKinds)
{
    io::CToken_istring in(text);
    return s.ReadFromStream(in, kinds, nullptr, nullptr, nullptr, false, false);
}
} // namespace

TEST(QuexModalSolutionStream, WriterThenReaderGivesBackPointsBasisAndSequence)
{
    const CQuexModalSolution::StreamPointKeys plain;
    const std::string text =
        WriteStream({1e9, 1.5e9, 2e9}, true, {{1.25e9, plain}, {1.75e9, plain}, {1.1e9, plain}});
    auto s = NewSolution();
    ASSERT_EQ(Read(*s, text), 0);
    ASSERT_EQ(s->GetNumSolvedFrequencies(), 6u);
    for (auto it = s->FrequencyMapBegin(); it != s->FrequencyMapEnd(); ++it)
    {
        const double f = it->first;
        auto expected = MakePoint(*s, f);
        EXPECT_EQ(*it->second->GetSMatrix(false), *expected->GetSMatrix(false)) << f; // bit-exact
        auto* q = static_cast<CQuexModalData*>(it->second.get());
        EXPECT_EQ((*q->GetZpi())[1], (*expected->GetZpi())[1]) << f;
    }
    ASSERT_NE(s->GetInterpolator(), nullptr);
    EXPECT_EQ(s->GetInterpolator()->GetFreqSequence(),
              (std::vector<double>{1e9, 1.5e9, 2e9, 1.25e9, 1.75e9, 1.1e9}));
    EXPECT_EQ(s->GetInterpolator()->GetNumSamples(), 11);
    EXPECT_EQ(s->GetInterpolator()->GetErrorTolerance(), 1e-4);
    EXPECT_EQ(s->GetSolutionType(), CNetworkDataSolution::kQuexInterpolatingSweep);
    EXPECT_EQ(s->GetLastSolvedFreq(), 1.1e9); // the last block's, not the highest
}

TEST(QuexModalSolutionStream, FreqBlocksMergeAddAndApplyTheirKeys)
{
    // A block at a solved frequency merges into that point; a new one drops an interpolated twin.
    CQuexModalSolution::StreamPointKeys keys;
    std::string text = WriteStream({1e9, 1.5e9, 2e9}, true, {{1.5e9, keys}});
    auto s = NewSolution();
    ASSERT_EQ(Read(*s, text), 0);
    EXPECT_EQ(s->GetNumSolvedFrequencies(), 3u);

    // dataKinds 0: nothing added to the basis, the keys still apply.
    keys.updateInterpProperties = true;
    keys.maxBasisSize = 2; // below the 3 points already added: ignored
    keys.errorTolerance = 1e-3;
    keys.numSamples = 21;
    text = WriteStream({1e9, 1.5e9, 2e9}, true, {{1.2e9, keys}});
    auto zero = NewSolution();
    {
        diag::AssertionCapture capture;
        ASSERT_EQ(Read(*zero, text, 0), 0);
    }
    EXPECT_EQ(zero->GetInterpolator()->GetFreqSequence().size(), 3u);
    EXPECT_EQ(zero->GetInterpolator()->GetErrorTolerance(), 1e-3);
    EXPECT_EQ(zero->GetInterpolator()->GetNumSamples(), 21);
    EXPECT_EQ(zero->GetInterpolator()->GetMaxBasisSize(), 6);
    EXPECT_EQ(zero->GetNumSolvedFrequencies(), 4u);

    // ForceSubrangeSplit splits the sub-range at the point without changing the settings.
    CQuexModalSolution::StreamPointKeys split;
    split.forceSubrangeSplit = true;
    auto plainRead = NewSolution(), splitRead = NewSolution();
    ASSERT_EQ(Read(*plainRead, WriteStream({1e9, 2e9}, true, {{1.5e9, {}}})), 0);
    ASSERT_EQ(Read(*splitRead, WriteStream({1e9, 2e9}, true, {{1.5e9, split}})), 0);
    EXPECT_EQ(splitRead->GetInterpolator()->GetNumRanges(), plainRead->GetInterpolator()->GetNumRanges() + 1);
    EXPECT_EQ(splitRead->GetInterpolator()->GetErrorTolerance(), 1e-4);
}

TEST(QuexModalSolutionStream, HeaderOnlyCasesAndDamagedStreams)
{
    // No solved point in the header: the freq blocks are not read.
    auto empty = NewSolution();
    ASSERT_EQ(Read(*empty, WriteStream({}, true, {{1.5e9, {}}})), 0);
    EXPECT_EQ(empty->GetNumSolvedFrequencies(), 0u);

    // No basis and type "None": a discrete sweep.
    auto discrete = NewSolution();
    ASSERT_EQ(Read(*discrete, WriteStream({1e9, 2e9}, false, {{1.5e9, {}}})), 0);
    EXPECT_EQ(discrete->GetSolutionType(), CNetworkDataSolution::kDiscreteSweep);
    EXPECT_EQ(discrete->GetInterpolator(), nullptr);
    EXPECT_EQ(discrete->GetNumSolvedFrequencies(), 3u);

    // A stream that ends inside a block, or holds no block: -2.
    const std::string good = WriteStream({1e9, 2e9}, true, {{1.5e9, {}}});
    for (const std::string& bad : {good.substr(0, good.size() - 20), good.substr(0, good.size() / 3),
                                   std::string("not a block"), std::string()})
    {
        auto s = NewSolution();
        EXPECT_EQ(Read(*s, bad), -2) << bad.size();
    }
}
