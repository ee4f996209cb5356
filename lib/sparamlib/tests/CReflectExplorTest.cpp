// Interpolation methods: interval errors between a full-set and a reduced-set fit, the entry
// filter, the overall error of each method, and the integration rules underneath.

#include "sparamlib/CReflectExplor.h"

#include "basekit/diag/DebugLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

namespace
{
using Cplx = AComplex<double>;

// Owns the entry vectors of a fit and hands out the pointer list.
struct Entries
{
    std::vector<std::unique_ptr<sparam::ComplexVector>> store;
    CReflectExplor::EntryData data() const
    {
        CReflectExplor::EntryData d;
        for (const auto& e : store)
            d.push_back(e.get());
        return d;
    }
};

// A delay with a pole: smooth, but not a rational function, so fits through different sample
// sets differ measurably.
Cplx Response(double f)
{
    return Cplx(std::cos(3.0 * f), -std::sin(3.0 * f)) / Cplx(1.0, f / 2.0);
}

// count entries; entry e holds amplitude[e] * Resonator at every abscissa (amplitude 0: zero).
Entries MakeEntries(const TNT::Vector<double>& x, const std::vector<double>& amplitude)
{
    Entries out;
    for (double a : amplitude)
    {
        auto v = std::make_unique<sparam::ComplexVector>(x.size());
        for (int i = 0; i < x.size(); ++i)
            (*v)[i] = Response(x[i]) * a;
        out.store.push_back(std::move(v));
    }
    return out;
}

TNT::Vector<double> Grid(int n, double lo, double hi)
{
    TNT::Vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = lo + (hi - lo) * i / (n - 1);
    return x;
}

TNT::Vector<int> Map(std::initializer_list<int> v)
{
    TNT::Vector<int> m(static_cast<int>(v.size()));
    int i = 0;
    for (int k : v)
        m[i++] = k;
    return m;
}

// Exposes the overall-error rule with chosen samples and interval values.
template <class Base> struct OverallProbe : Base
{
    double overall(const std::vector<double>& samples, const std::vector<double>& combined)
    {
        this->m_SampleCount = static_cast<int>(samples.size());
        this->m_Samples = TNT::Vector<double>(static_cast<int>(samples.size()), samples.data());
        TNT::Vector<double> c(static_cast<int>(combined.size()), combined.data());
        return this->computeOverallError(c);
    }
};
} // namespace

TEST(ReflectExplor, InvalidArgumentsGiveStatus4)
{
    const TNT::Vector<double> x = Grid(5, 0.5, 1.5);
    Entries e = MakeEntries(x, {1.0});
    const TNT::Vector<int> reduced = Map({0, 1, 2, 3, 4, 0});
    CRatPolyMethod rat;
    EXPECT_EQ(rat.fit(4, x, e.data(), 5, &reduced), 4); // b > a
    EXPECT_EQ(rat.fit(6, x, e.data(), 3, nullptr), 4);  // fewer abscissae than a
    EXPECT_EQ(rat.fit(x, CReflectExplor::EntryData{}, 3, nullptr), 4);
    EXPECT_EQ(rat.fit(x, CReflectExplor::EntryData{nullptr}, 3, nullptr), 4);
    const TNT::Vector<int> bad = Map({0, 9});
    EXPECT_EQ(rat.fit(x, e.data(), 2, &bad), 4);
    CNevilleMethod nev;
    nev.setErrorMode(2);
    EXPECT_EQ(nev.fit(x, e.data(), 4, nullptr), 4);
    EXPECT_EQ(nev.getOverallError(), 0.0);
}

TEST(ReflectExplor, ResultsAreConsistentAndShrinkWithMoreSamples)
{
    // The reduced set misses the middle sample; the estimate must fall as samples are added.
    for (int kind = 0; kind < 2; ++kind)
    {
        double previous = 1e300;
        for (int n : {5, 7, 9})
        {
            const TNT::Vector<double> x = Grid(n, 0.6, 1.4);
            Entries e = MakeEntries(x, {1.0, 0.5});
            TNT::Vector<int> reduced(n - 1);
            for (int i = 0, k = 0; i < n; ++i)
                if (i != n / 2)
                    reduced[k++] = i;
            std::unique_ptr<CReflectExplor> m;
            if (kind == 0)
                m = std::make_unique<CRatPolyMethod>();
            else
                m = std::make_unique<CNevilleMethod>();
            ASSERT_EQ(m->fit(x, e.data(), n - 1, &reduced), 0) << kind;
            const TNT::Vector<double>& iv = m->getIntervalErrors();
            ASSERT_EQ(iv.size(), n - 1);
            int worst = 0;
            double sum = 0;
            for (int j = 0; j < iv.size(); ++j)
            {
                worst = iv[j] > iv[worst] ? j : worst;
                sum += iv[j];
            }
            EXPECT_DOUBLE_EQ(m->getNextSample(), (x[worst] + x[worst + 1]) / 2);
            EXPECT_DOUBLE_EQ(m->getWorstIntervalError(), iv[worst]);
            if (kind == 0)
            {
                EXPECT_NEAR(m->getOverallError(), sum / 0.8, 1e-15);
            }
            EXPECT_GT(m->getOverallError(), 0.0);
            EXPECT_LT(m->getOverallError(), previous * 0.1) << kind << " n " << n;
            previous = m->getOverallError();
            EXPECT_EQ(m->getSampleCount(), n);
            EXPECT_DOUBLE_EQ(m->getSample(n - 1), 1.4);
        }
    }
}

TEST(ReflectExplor, UnsortedSamplesThroughMapsAndDataLeftUntouched)
{
    // Storage order differs from frequency order; the full map picks a subset of it.
    TNT::Vector<double> x(6);
    const double f[] = {1.4, 0.6, 1.0, 0.8, 1.2, 9.0};
    for (int i = 0; i < 6; ++i)
        x[i] = f[i];
    Entries e = MakeEntries(x, {3.0});
    const sparam::ComplexVector before = *e.store[0];
    const TNT::Vector<int> full = Map({0, 1, 2, 3, 4});
    const TNT::Vector<int> reduced = Map({0, 1, 3, 4});
    CRatPolyMethod rat;
    rat.setDataScale(Cplx(7.3, 0.0));
    ASSERT_EQ(rat.fit(5, &full, x, e.data(), 4, &reduced), 0);
    EXPECT_EQ(*e.store[0], before);
    EXPECT_DOUBLE_EQ(rat.getSample(0), 0.6);
    EXPECT_DOUBLE_EQ(rat.getSample(4), 1.4);
    // Dropped sample at 1.0: proposal next to it.
    EXPECT_TRUE(rat.getNextSample() == 0.9 || rat.getNextSample() == 1.1) << rat.getNextSample();
    // The data scale divides the values, so it divides the absolute errors too.
    CRatPolyMethod unscaled;
    ASSERT_EQ(unscaled.fit(5, &full, x, e.data(), 4, &reduced), 0);
    EXPECT_NEAR(unscaled.getWorstIntervalError() / rat.getWorstIntervalError(), 7.3, 1e-6);
}

TEST(ReflectExplor, IdenticalFitsGiveZeroErrorsAndTheFirstInterval)
{
    // Real constant data (one term of the fraction): full and reduced fits coincide.
    const TNT::Vector<double> x = Grid(4, 1.0, 2.5);
    Entries e;
    e.store.push_back(std::make_unique<sparam::ComplexVector>(4, Cplx(0.3, 0.0)));
    const TNT::Vector<int> reduced = Map({0, 3});
    CRatPolyMethod rat;
    ASSERT_EQ(rat.fit(x, e.data(), 2, &reduced), 0);
    EXPECT_NEAR(rat.getWorstIntervalError(), 0.0, 1e-12);
    EXPECT_NEAR(rat.getOverallError(), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(rat.getNextSample(), 1.25);
}

TEST(ReflectExplor, RelativeErrorModeDividesByTheMagnitude)
{
    const TNT::Vector<double> x = Grid(7, 0.6, 1.4);
    const TNT::Vector<int> reduced = Map({0, 1, 2, 4, 5, 6});
    Entries small = MakeEntries(x, {0.001});
    Entries large = MakeEntries(x, {1000.0});
    CRatPolyMethod a, b;
    a.setErrorMode(1);
    b.setErrorMode(1);
    ASSERT_EQ(a.fit(x, small.data(), 6, &reduced), 0);
    ASSERT_EQ(b.fit(x, large.data(), 6, &reduced), 0);
    EXPECT_NEAR(a.getOverallError() / b.getOverallError(), 1.0, 1e-3);
}

TEST(ReflectExplor, FilterNeedsTenEntriesWithoutSubset)
{
    const TNT::Vector<double> x = Grid(5, 0.6, 1.4);
    const TNT::Vector<int> reduced = Map({0, 1, 3, 4});
    struct Case
    {
        int entries;
        bool traced;
        size_t kept;
    };
    for (const Case& c : {Case{9, false, 0u}, Case{10, true, 10u}})
    {
        std::vector<double> amp(static_cast<size_t>(c.entries));
        for (size_t i = 0; i < amp.size(); ++i)
            amp[i] = 1.0 + static_cast<double>(i);
        Entries e = MakeEntries(x, amp);
        std::ostringstream log;
        diag::DebugLogScope scope(log, "CReflectExplor*"); // the category holds "::"
        CRatPolyMethod rat;
        ASSERT_EQ(rat.fit(x, e.data(), 4, &reduced), 0);
        EXPECT_EQ(rat.getKeptEntries().size(), c.kept) << c.entries;
        EXPECT_EQ(log.str().find("entries being kept = 100") != std::string::npos, c.traced) << log.str();
        // The worst entry (largest amplitude) decides the interval errors.
        CRatPolyMethod alone;
        Entries last = MakeEntries(x, {amp.back()});
        ASSERT_EQ(alone.fit(x, last.data(), 4, &reduced), 0);
        EXPECT_NEAR(rat.getWorstIntervalError(), alone.getWorstIntervalError(), 1e-12);
    }
}

TEST(ReflectExplor, FilterDropsSmallEntriesAndKeepsEntryZeroWhenAllVanish)
{
    const TNT::Vector<double> x = Grid(5, 0.6, 1.4);
    const TNT::Vector<int> reduced = Map({0, 1, 3, 4});
    {
        std::vector<double> amp(12, 0.001);
        amp[7] = 1.0;
        Entries e = MakeEntries(x, amp);
        CRatPolyMethod rat;
        rat.setFilterThreshold(0.1);
        ASSERT_EQ(rat.fit(x, e.data(), 4, &reduced), 0);
        EXPECT_EQ(rat.getKeptEntries(), std::vector<int>{7});
    }
    {
        Entries e;
        for (int i = 0; i < 10; ++i)
            e.store.push_back(std::make_unique<sparam::ComplexVector>(5, Cplx(-0.5, 0.0)));
        CRatPolyMethod rat;
        ASSERT_EQ(rat.fit(x, e.data(), 4, &reduced), 0);
        EXPECT_EQ(rat.getKeptEntries(), std::vector<int>{0});
    }
}

TEST(ReflectExplor, EntrySubsetLimitsTheFilter)
{
    const TNT::Vector<double> x = Grid(5, 0.6, 1.4);
    const TNT::Vector<int> reduced = Map({0, 1, 3, 4});
    struct Case
    {
        double amp2, amp5;
        std::vector<int> kept;
    };
    const Case cases[] = {{1.0, 0.6, {2, 5}}, {1.0, 0.4, {2}}, {0.3, 1.0, {5}}};
    const std::vector<int> subset{2, 5};
    for (const Case& c : cases)
    {
        std::vector<double> amp(6, 100.0); // large entries outside the subset never count
        amp[2] = c.amp2;
        amp[5] = c.amp5;
        Entries e = MakeEntries(x, amp);
        CRatPolyMethod rat;
        rat.setEntrySubset(&subset);
        rat.setFilterThreshold(0.5);
        ASSERT_EQ(rat.fit(x, e.data(), 4, &reduced), 0);
        EXPECT_EQ(rat.getKeptEntries(), c.kept) << c.amp2 << " " << c.amp5;
    }
}

TEST(ReflectExplor, OverallErrorRules)
{
    OverallProbe<CRatPolyMethod> rat;
    EXPECT_DOUBLE_EQ(rat.overall({1.0, 2.0, 4.0}, {0.3, 0.1}), 0.4 / 3.0);

    OverallProbe<CNevilleMethod> nev;
    // Widths 1 and 2: per unit width 0.3 and 0.05.
    EXPECT_DOUBLE_EQ(nev.overall({1.0, 2.0, 4.0}, {0.3, 0.1}), 0.3);
    EXPECT_DOUBLE_EQ(nev.overall({1.0, 2.0, 4.0}, {0.1, 0.4}), 0.2);
    // A zero-width first interval stops the normalisation at once.
    EXPECT_DOUBLE_EQ(nev.overall({1.0, 1.0, 2.0}, {0.1, 0.4}), 0.4);
    nev.setNormaliseByWidth(false);
    EXPECT_DOUBLE_EQ(nev.overall({1.0, 2.0, 4.0}, {0.1, 0.4}), 0.4);
}

TEST(ReflectExplor, IntegrationRules)
{
    double r = 0;
    EXPECT_TRUE(CReflectExplor::rombergOpenIntegrate([](double x) { return x * x; }, 0.0, 1.0, r));
    EXPECT_NEAR(r, 1.0 / 3.0, 1e-6);
    EXPECT_TRUE(CReflectExplor::rombergOpenIntegrate([](double x) { return std::sqrt(x); }, 0.0, 1.0, r));
    EXPECT_NEAR(r, 2.0 / 3.0, 1e-3);
    EXPECT_TRUE(CReflectExplor::rombergOpenIntegrate([](double) { return 0.0; }, 0.0, 1.0, r));
    EXPECT_EQ(r, 0.0);

    EXPECT_TRUE(CReflectExplor::simpsonIntegrate([](double x) { return std::exp(x); }, 0.0, 1.0, 0.1, 4, r));
    EXPECT_NEAR(r, std::exp(1.0) - 1.0, 1e-2);
    // One level can never pass the convergence test.
    EXPECT_FALSE(CReflectExplor::simpsonIntegrate([](double x) { return x; }, 0.0, 1.0, 0.1, 1, r));

    const auto nan = [](double) { return std::nan(""); };
    EXPECT_FALSE(CReflectExplor::rombergOpenIntegrate(nan, 0.0, 1.0, r));
    EXPECT_FALSE(CReflectExplor::simpsonIntegrate(nan, 0.0, 1.0, 0.1, 4, r));

    const double h[] = {1.0, 0.5, 0.25};
    const double s[] = {3.0, 2.0, 1.5}; // 1 + h + h^2 ... s = 1 + 2h at h -> 0 gives 1
    double value = 0, err = 0;
    EXPECT_TRUE(CReflectExplor::polyExtrapolate(h, s, 3, 0.0, value, err));
    EXPECT_NEAR(value, 1.0, 1e-14);
    const double same[] = {1.0, 1.0};
    EXPECT_FALSE(CReflectExplor::polyExtrapolate(same, s, 2, 0.0, value, err));
}

TEST(ReflectExplor, NonFiniteDataFailsTheIntegration)
{
    const TNT::Vector<double> x = Grid(5, 0.6, 1.4);
    Entries e = MakeEntries(x, {1.0});
    (*e.store[0])[2] = Cplx(std::nan(""), 0.0);
    const TNT::Vector<int> reduced = Map({0, 1, 3, 4});
    // The Neville kernel carries the NaN into its values (the continued fraction leaves such a
    // sample out, like a zero).
    CNevilleMethod nev;
    EXPECT_EQ(nev.fit(x, e.data(), 4, &reduced), 5);
    EXPECT_EQ(nev.getOverallError(), 0.0);
    EXPECT_TRUE(nev.getIntervalErrors().empty());
    CRatPolyMethod rat;
    EXPECT_EQ(rat.fit(x, e.data(), 4, &reduced), 0);
}
