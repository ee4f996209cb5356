#include "sparamlib/CReflectExplor.h"

#include "basekit/diag/DebugLog.h"
#include "sparamlib/Interpolator.h"

#include <algorithm>
#include <cmath>

namespace
{
using Cplx = AComplex<double>;

// Index of the first element with the largest absolute value (-1 when empty).
int FindMaxAbs(const TNT::Vector<double>& v, double& value)
{
    int best = -1;
    value = 0;
    for (int i = 0; i < v.size(); ++i)
    {
        if (best < 0 || std::fabs(v[i]) > value)
        {
            best = i;
            value = std::fabs(v[i]);
        }
    }
    return best;
}

// Trapezoid levels of one integration in progress.
class TrapezoidRule
{
public:
    TrapezoidRule(const CReflectExplor::Integrand& f, double lo, double hi) : m_F(f), m_Lo(lo), m_Hi(hi) {}
    double step(int n)
    {
        if (n <= 1)
        {
            m_Value = (m_Hi - m_Lo) * (m_F(m_Lo) + m_F(m_Hi)) / 2;
            return m_Value;
        }
        const long k = 1L << (n - 2);
        const double delta = (m_Hi - m_Lo) / static_cast<double>(k);
        double sum = 0;
        for (long i = 0; i < k; ++i)
            sum += m_F(m_Lo + (static_cast<double>(i) + 0.5) * delta);
        m_Value = (m_Value + delta * sum) / 2;
        return m_Value;
    }

private:
    const CReflectExplor::Integrand& m_F;
    double m_Lo, m_Hi;
    double m_Value = 0;
};

// Midpoint levels (tripling the points) of one integration in progress.
class MidpointRule
{
public:
    MidpointRule(const CReflectExplor::Integrand& f, double lo, double hi) : m_F(f), m_Lo(lo), m_Hi(hi) {}
    double step(int n)
    {
        const double width = m_Hi - m_Lo;
        if (n <= 1)
        {
            m_Value = width * m_F((m_Lo + m_Hi) / 2);
            return m_Value;
        }
        long k = 1;
        for (int i = 2; i < n; ++i)
            k *= 3;
        const double delta = width / (3.0 * static_cast<double>(k));
        double x = m_Lo + delta / 2;
        double sum = 0;
        for (long i = 0; i < k; ++i)
        {
            sum += m_F(x);
            x += 2 * delta;
            sum += m_F(x);
            x += delta;
        }
        m_Value = (m_Value + width * sum / static_cast<double>(k)) / 3;
        return m_Value;
    }

private:
    const CReflectExplor::Integrand& m_F;
    double m_Lo, m_Hi;
    double m_Value = 0;
};

bool ValidMap(const TNT::Vector<int>* map, int count, int limit)
{
    if (!map)
        return count <= limit;
    if (map->size() < count)
        return false;
    for (int i = 0; i < count; ++i)
    {
        if ((*map)[i] < 0 || (*map)[i] >= limit)
            return false;
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------
// CReflectExplor
// ---------------------------------------------------------------------------------------
CReflectExplor::~CReflectExplor() = default;

int CReflectExplor::fit(int a, const TNT::Vector<int>* fullMap, const TNT::Vector<double>& abscissae,
                        const EntryData& data, int b, const TNT::Vector<int>* reducedMap)
{
    return doFit(a, fullMap, abscissae, data, b, reducedMap);
}

int CReflectExplor::fit(int a, const TNT::Vector<double>& abscissae, const EntryData& data, int b,
                        const TNT::Vector<int>* reducedMap)
{
    return doFit(a, nullptr, abscissae, data, b, reducedMap);
}

int CReflectExplor::fit(const TNT::Vector<double>& abscissae, const EntryData& data, int b,
                        const TNT::Vector<int>* reducedMap)
{
    return doFit(abscissae.size(), nullptr, abscissae, data, b, reducedMap);
}

// ---------------------------------------------------------------------------------------
// CKernelPairs
// ---------------------------------------------------------------------------------------
template <class Kernel> CKernelPairs<Kernel>::CKernelPairs() = default;
template <class Kernel> CKernelPairs<Kernel>::~CKernelPairs() = default;

template <class Kernel> int CKernelPairs<Kernel>::Create(int entryCount, int a, int b)
{
    m_Full.clear();
    m_Reduced.clear();
    if (entryCount <= 0)
        return 4;
    for (int i = 0; i < entryCount; ++i)
    {
        m_Full.push_back(std::make_unique<Kernel>(a));
        m_Reduced.push_back(std::make_unique<Kernel>(b));
    }
    return 0;
}

template <class Kernel>
void CKernelPairs<Kernel>::Fit(int entry, int a, const TNT::Vector<int>* fullMap, int b,
                               const TNT::Vector<int>* reducedMap, const TNT::Vector<double>& abscissae,
                               const sparam::ComplexVector& values)
{
    Full(entry).fit(a, abscissae, values, fullMap);
    Reduced(entry).fit(b, abscissae, values, reducedMap);
}

template class CKernelPairs<JordanInterp>;
template class CKernelPairs<NevilleInterp>;

double CReflectExplor::getSample(int i) const
{
    return i >= 0 && i < m_Samples.size() ? m_Samples[i] : 0.0;
}

bool CReflectExplor::simpsonIntegrate(const Integrand& f, double lo, double hi, double eps, int maxLevels,
                                      double& result)
{
    TrapezoidRule trap(f, lo, hi);
    double prevS = -1e30, prevT = -1e30, s = 0;
    for (int n = 1; n <= maxLevels; ++n)
    {
        const double t = trap.step(n);
        if (!std::isfinite(t))
        {
            result = t;
            return false;
        }
        s = (4 * t - prevT) / 3;
        if (std::fabs(s - prevS) < eps * std::max(std::fabs(prevS), 0.001))
        {
            result = s;
            return true;
        }
        prevS = s;
        prevT = t;
    }
    result = s;
    return false;
}

bool CReflectExplor::polyExtrapolate(const double* h, const double* s, int n, double t, double& value,
                                     double& error)
{
    value = 0;
    error = 0;
    if (n < 1)
        return false;
    std::vector<double> c(s, s + n), d(s, s + n);
    int ns = 0;
    double dif = std::fabs(t - h[0]);
    for (int i = 1; i < n; ++i)
    {
        const double dift = std::fabs(t - h[i]);
        if (dift < dif)
        {
            ns = i;
            dif = dift;
        }
    }
    double y = s[ns];
    for (int m = 1; m < n; ++m)
    {
        for (int i = 0; i < n - m; ++i)
        {
            const double ho = h[i] - t;
            const double hp = h[i + m] - t;
            const double w = c[static_cast<size_t>(i + 1)] - d[static_cast<size_t>(i)];
            double den = ho - hp;
            if (den == 0.0)
                return false;
            den = w / den;
            d[static_cast<size_t>(i)] = hp * den;
            c[static_cast<size_t>(i)] = ho * den;
        }
        if (2 * ns < n - m)
            error = c[static_cast<size_t>(ns)];
        else
        {
            --ns;
            error = d[static_cast<size_t>(ns)];
        }
        y += error;
    }
    value = y;
    return true;
}

bool CReflectExplor::rombergOpenIntegrate(const Integrand& f, double lo, double hi, double& result)
{
    constexpr int kMaxLevels = 14;
    constexpr int kPoints = 5;
    double h[kMaxLevels + 1];
    double s[kMaxLevels + 1];
    MidpointRule mid(f, lo, hi);
    h[0] = 1.0;
    double value = 0;
    for (int n = 1; n <= kMaxLevels; ++n)
    {
        s[n - 1] = mid.step(n);
        // A non-finite integrand never converges: give up at once instead of refining 14 levels.
        if (!std::isfinite(s[n - 1]))
        {
            result = 0;
            return false;
        }
        if (n >= kPoints)
        {
            double err = 0;
            if (!polyExtrapolate(&h[n - kPoints], &s[n - kPoints], kPoints, 0.0, value, err))
            {
                result = 0;
                return false;
            }
            if (std::fabs(err) < 0.001 * std::max(std::fabs(value), 0.001))
            {
                result = value;
                return true;
            }
        }
        h[n] = h[n - 1] / 9.0;
    }
    result = value;
    return false;
}

int CReflectExplor::setSamples(int a, const TNT::Vector<int>* fullMap, const TNT::Vector<double>& abscissae)
{
    m_SampleCount = a;
    if (abscissae.size() < a)
        return 4;
    m_Samples.newsize(a);
    for (int i = 0; i < a; ++i)
        m_Samples[i] = abscissae[fullMap ? (*fullMap)[i] : i];
    std::sort(m_Samples.begin(), m_Samples.end());
    return 0;
}

int CReflectExplor::computeEntryMeasures(int n, std::vector<double>& measure)
{
    if (m_ErrorMode != 0 && m_ErrorMode != 1)
        return 4;
    const bool relative = m_ErrorMode == 1;
    size_t next = 0;
    for (int j = 0; j < n; ++j)
    {
        if (m_EntrySubset)
        {
            while (next < m_EntrySubset->size() && (*m_EntrySubset)[next] < j)
                ++next;
            if (next >= m_EntrySubset->size() || (*m_EntrySubset)[next] != j)
            {
                measure[static_cast<size_t>(j)] = 0;
                continue;
            }
            ++next;
        }
        const Integrand err = [this, j](double x) { return evalError(x, j); };
        const Integrand mag = [this, j](double x) { return evalMagnitude(x, j); };
        double c = 0;
        bool failed = false;
        for (int i = 0; i + 1 < m_SampleCount && !failed; ++i)
        {
            double t = 0, v = 1;
            if (!simpsonIntegrate(err, m_Samples[i], m_Samples[i + 1], 0.1, 4, t))
                failed = true;
            else if (relative && t != 0.0)
            {
                if (!simpsonIntegrate(mag, m_Samples[i], m_Samples[i + 1], 0.1, 4, v) || v == 0.0)
                    failed = true;
            }
            if (!failed)
                c = std::max(c, t / v);
        }
        if (failed)
        {
            c = 0;
            m_KeptEntries.push_back(j);
        }
        measure[static_cast<size_t>(j)] = c;
    }
    return 0;
}

int CReflectExplor::setFilter(int n)
{
    if (!m_EntrySubset && n <= 9)
        return 0;
    if (n <= 0)
        return 4;
    std::vector<double> measure(static_cast<size_t>(n), 0.0);
    m_KeptEntries.clear();
    if (const int rc = computeEntryMeasures(n, measure))
        return rc;
    int topIndex = -1;
    double top = 0;
    for (int i = 0; i < n; ++i)
    {
        if (topIndex < 0 || std::fabs(measure[static_cast<size_t>(i)]) > top)
        {
            topIndex = i;
            top = std::fabs(measure[static_cast<size_t>(i)]);
        }
    }
    if (top != 0.0)
    {
        for (int i = 0; i < n; ++i)
        {
            if (!(m_FilterThreshold > measure[static_cast<size_t>(i)] / top))
                m_KeptEntries.push_back(i);
        }
    }
    else if (m_KeptEntries.empty())
        m_KeptEntries.push_back(0);
    DEBUG_LOG("CReflectExplor::setFilter", 1, "%%%% entries being kept = %g\n",
              static_cast<double>(m_KeptEntries.size()) * 100.0 / n);
    return 0;
}

int CReflectExplor::computeIntervalErrors(const std::vector<int>& entries,
                                          std::vector<TNT::Vector<double>>& values)
{
    if (m_ErrorMode != 0 && m_ErrorMode != 1)
        return 4;
    const int intervals = m_SampleCount - 1;
    values.assign(entries.size(), TNT::Vector<double>(intervals, 0.0));
    for (size_t e = 0; e < entries.size(); ++e)
    {
        const int k = entries[e];
        const Integrand err = [this, k](double x) { return evalError(x, k); };
        const Integrand mag = [this, k](double x) { return evalMagnitude(x, k); };
        for (int j = 0; j < intervals; ++j)
        {
            double ev = 0, m = 1;
            if (!rombergOpenIntegrate(err, m_Samples[j], m_Samples[j + 1], ev))
                return 5;
            if (m_ErrorMode == 1 && ev != 0.0)
            {
                if (!rombergOpenIntegrate(mag, m_Samples[j], m_Samples[j + 1], m) || m == 0.0)
                    return 5;
            }
            values[e][j] = ev / m;
        }
    }
    return 0;
}

int CReflectExplor::doFit(int a, const TNT::Vector<int>* fullMap, const TNT::Vector<double>& abscissae,
                          const EntryData& data, int b, const TNT::Vector<int>* reducedMap)
{
    if (a < b || b < 0 || a < 2)
        return 4;
    if (!ValidMap(fullMap, a, abscissae.size()) || !ValidMap(reducedMap, b, abscissae.size()))
        return 4;
    if (const int rc = setSamples(a, fullMap, abscissae))
        return rc;
    const int entryCount = static_cast<int>(data.size());
    if (const int rc = createKernels(entryCount, a, b))
        return rc;
    // Every sample a kernel reads must exist in every entry vector.
    int highest = 0;
    for (int i = 0; i < a; ++i)
        highest = std::max(highest, fullMap ? (*fullMap)[i] : i);
    for (int i = 0; i < b; ++i)
        highest = std::max(highest, reducedMap ? (*reducedMap)[i] : i);
    for (const sparam::ComplexVector* v : data)
    {
        if (!v || v->size() <= highest)
            return 4;
    }

    const Cplx inverse = m_DataScale.Abs() == 0.0 ? Cplx::DivisionByZero() : Cplx(1.0, 0.0) / m_DataScale;
    sparam::ComplexVector scaled;
    for (int i = 0; i < entryCount; ++i)
    {
        const sparam::ComplexVector& src = *data[static_cast<size_t>(i)];
        scaled = src;
        for (auto& z : scaled)
            z = z * inverse;
        fitKernels(i, a, fullMap, b, reducedMap, abscissae, scaled);
    }
    m_EntryCount = entryCount;

    if (const int rc = setFilter(entryCount))
        return rc;

    std::vector<int> kept = m_KeptEntries;
    if (kept.empty())
    {
        kept.resize(static_cast<size_t>(entryCount));
        for (int i = 0; i < entryCount; ++i)
            kept[static_cast<size_t>(i)] = i;
    }
    std::vector<TNT::Vector<double>> values;
    if (const int rc = computeIntervalErrors(kept, values))
        return rc;

    const int intervals = m_SampleCount - 1;
    TNT::Vector<double> combined(intervals, 0.0);
    for (int j = 0; j < intervals; ++j)
    {
        double m = 0;
        for (size_t e = 0; e < values.size(); ++e)
            m = e == 0 ? values[e][j] : std::max(m, values[e][j]);
        combined[j] = m;
    }

    double worst = 0;
    const int w = FindMaxAbs(combined, worst);
    m_WorstIntervalError = worst;
    m_NextSample = (m_Samples[w] + m_Samples[w + 1]) / 2;
    m_IntervalErrors = combined;
    m_OverallError = computeOverallError(combined);
    return 0;
}

// ---------------------------------------------------------------------------------------
// CRatPolyMethod
// ---------------------------------------------------------------------------------------
CRatPolyMethod::CRatPolyMethod() = default;
CRatPolyMethod::~CRatPolyMethod() = default;

double CRatPolyMethod::evalError(double x, int entry)
{
    if (entry < 0 || entry >= m_EntryCount)
        return 0.0;
    const Cplx s(0.0, x);
    return (m_Kernels.Full(entry).evaluate(s) - m_Kernels.Reduced(entry).evaluate(s)).Abs();
}

double CRatPolyMethod::evalMagnitude(double x, int entry)
{
    if (entry < 0 || entry >= m_EntryCount)
        return 0.0;
    return m_Kernels.Full(entry).evaluate(Cplx(0.0, x)).Abs();
}

int CRatPolyMethod::createKernels(int entryCount, int a, int b)
{
    m_EntryCount = 0;
    return m_Kernels.Create(entryCount, a, b);
}

void CRatPolyMethod::fitKernels(int entry, int a, const TNT::Vector<int>* fullMap, int b,
                                const TNT::Vector<int>* reducedMap, const TNT::Vector<double>& abscissae,
                                const sparam::ComplexVector& values)
{
    m_Kernels.Fit(entry, a, fullMap, b, reducedMap, abscissae, values);
}

double CRatPolyMethod::computeOverallError(TNT::Vector<double>& combined)
{
    double sum = 0;
    for (double v : combined)
        sum += v;
    const double span = m_Samples[m_SampleCount - 1] - m_Samples[0];
    return span > 0.0 ? sum / span : sum;
}

// ---------------------------------------------------------------------------------------
// CNevilleMethod
// ---------------------------------------------------------------------------------------
CNevilleMethod::CNevilleMethod() = default;
CNevilleMethod::~CNevilleMethod() = default;

double CNevilleMethod::evalError(double x, int entry)
{
    if (entry < 0 || entry >= m_EntryCount)
        return 0.0;
    return (m_Kernels.Full(entry).evaluate(x) - m_Kernels.Reduced(entry).evaluate(x)).Abs();
}

double CNevilleMethod::evalMagnitude(double x, int entry)
{
    if (entry < 0 || entry >= m_EntryCount)
        return 0.0;
    return m_Kernels.Full(entry).evaluate(x).Abs();
}

int CNevilleMethod::createKernels(int entryCount, int a, int b)
{
    m_EntryCount = 0;
    return m_Kernels.Create(entryCount, a, b);
}

void CNevilleMethod::fitKernels(int entry, int a, const TNT::Vector<int>* fullMap, int b,
                                const TNT::Vector<int>* reducedMap, const TNT::Vector<double>& abscissae,
                                const sparam::ComplexVector& values)
{
    m_Kernels.Fit(entry, a, fullMap, b, reducedMap, abscissae, values);
}

double CNevilleMethod::computeOverallError(TNT::Vector<double>& combined)
{
    if (m_NormaliseByWidth)
    {
        for (int j = 0; j < combined.size(); ++j)
        {
            const double width = std::fabs(m_Samples[j + 1] - m_Samples[j]);
            if (width < 1e-30)
                break;
            combined[j] /= width;
        }
    }
    double top = 0;
    FindMaxAbs(combined, top);
    return top;
}
