#include "sparamlib/Interpolator.h"

#include "basekit/diag/DebugLog.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace
{
constexpr double kTiny = 1e-30;
using Cplx = AComplex<double>;

int MapIndex(const TNT::Vector<int>* map, int i)
{
    return map ? (*map)[i] : i;
}
} // namespace

// ---------------------------------------------------------------------------------------
// JordanInterp
// ---------------------------------------------------------------------------------------
JordanInterp::JordanInterp(int capacity)
    : m_LinearCoeffs(capacity > 0 ? capacity : 0, 0.0), m_ConstCoeffs(capacity > 0 ? capacity : 0, 0.0),
      m_TermAbscissae(capacity > 0 ? capacity : 0, 0.0)
{
}

JordanInterp::JordanInterp(int n, const TNT::Vector<double>& abscissae, const sparam::ComplexVector& values)
    : JordanInterp(n)
{
    fit(n, abscissae, values, nullptr);
}

double JordanInterp::getTermAbscissa(int k) const
{
    return k >= 0 && k < m_TermCount ? m_TermAbscissae[k] : 0.0;
}

double JordanInterp::getLinearCoeff(int k) const
{
    return k >= 0 && k < m_TermCount ? m_LinearCoeffs[k] : 0.0;
}

double JordanInterp::getConstantCoeff(int k) const
{
    return k >= 0 && k < m_TermCount ? m_ConstCoeffs[k] : 0.0;
}

void JordanInterp::fit(int n, const TNT::Vector<double>& abscissae, const sparam::ComplexVector& values,
                       const TNT::Vector<int>* map)
{
    m_TermCount = 0;
    m_DcZero = false;
    m_Scale = 0;
    if (n <= 0 || n > m_TermAbscissae.size())
        return;

    TNT::Vector<double> key(n);
    for (int i = 0; i < n; ++i)
        key[i] = values[MapIndex(map, i)].Abs();
    TNT::Vector<int> order(n);
    sortIndexDescending(key, order);

    std::vector<Cplx> p(static_cast<size_t>(n));
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const int src = MapIndex(map, order[i]);
        p[static_cast<size_t>(i)] = values[src];
        x[static_cast<size_t>(i)] = abscissae[src];
    }

    m_Scale = p[0].Abs();
    if (m_Scale < kTiny)
    {
        m_Scale = 0;
        return;
    }
    for (auto& v : p)
        v = v / m_Scale;

    // A zero at DC is divided out so that the fraction does not have to reproduce it.
    for (size_t i = 0; i < p.size(); ++i)
    {
        if (x[i] == 0.0 && p[i].Abs() < kTiny)
        {
            m_DcZero = true;
            DEBUG_LOG("JordanInterp", 1, "Contains DC data!\n");
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
            x.erase(x.begin() + static_cast<std::ptrdiff_t>(i));
            for (size_t k = 0; k < p.size(); ++k)
                p[k] = p[k] / Cplx(0.0, x[k]);
            break;
        }
    }
    const int count = static_cast<int>(p.size());

    for (int k = 0; k < count; ++k)
    {
        bool anyLeft = false;
        for (int i = k; i < count && !anyLeft; ++i)
            anyLeft = p[static_cast<size_t>(i)].Abs() >= kTiny;
        if (!anyLeft)
            break;
        const Cplx pk = p[static_cast<size_t>(k)];
        if (pk.Abs() < kTiny)
            continue;
        const Cplx q = pk.Reciprocal();
        const double e = x[static_cast<size_t>(k)];
        const double f = e == 0.0 ? 0.0 : q.im / e;
        const double g = q.re;
        for (int l = k + 1; l < count; ++l)
        {
            Cplx& pl = p[static_cast<size_t>(l)];
            const double xl = x[static_cast<size_t>(l)];
            if (pl.Abs() < kTiny)
            {
                pl = Cplx(0.0, 0.0);
                continue;
            }
            const Cplx r = pl.Reciprocal();
            if (e == 0.0)
                pl = (r - Cplx(g, 0.0)) / Cplx(0.0, xl);
            else
                pl = (r - Cplx(g, f * xl)) / Cplx(e * e - xl * xl, 0.0);
        }
        m_TermAbscissae[m_TermCount] = e;
        m_LinearCoeffs[m_TermCount] = f;
        m_ConstCoeffs[m_TermCount] = g;
        ++m_TermCount;
    }
    if (m_TermCount != count)
        DEBUG_LOG("JordanInterp", 1, "%d of %d data ignored\n", count - m_TermCount, count);
}

Cplx JordanInterp::evaluate(const Cplx& s) const
{
    Cplx r(0.0, 0.0);
    bool pole = false;
    const Cplx s2 = s * s;
    for (int k = m_TermCount - 1; k >= 0; --k)
    {
        const double e = m_TermAbscissae[k];
        if (s.re == 0.0 && s.im == e)
        {
            r = Cplx(0.0, 0.0);
            pole = false;
        }
        else if (pole)
        {
            r = Cplx(0.0, 0.0);
            pole = false;
            continue;
        }
        if (e == 0.0)
            r = r * s;
        else
            r = r * (s2 + Cplx(e * e, 0.0)) + Cplx(m_LinearCoeffs[k], 0.0) * s;
        r += Cplx(m_ConstCoeffs[k], 0.0);
        if (r.Abs() == 0.0)
            pole = true;
        else
            r = r.Reciprocal();
    }
    if (pole)
        r = Cplx(1e30, 0.0);
    if (m_DcZero)
        r = r * s;
    return r * m_Scale;
}

// ---------------------------------------------------------------------------------------
// NevilleInterp
// ---------------------------------------------------------------------------------------
NevilleInterp::NevilleInterp(int capacity)
    : m_Abscissae(capacity > 0 ? capacity : 0, 0.0), m_Values(capacity > 0 ? capacity : 0, Cplx(0.0, 0.0))
{
}

NevilleInterp::NevilleInterp(int n, const TNT::Vector<double>& abscissae, const sparam::ComplexVector& values)
    : NevilleInterp(n)
{
    fit(n, abscissae, values, nullptr);
}

int NevilleInterp::fit(int n, const TNT::Vector<double>& abscissae, const sparam::ComplexVector& values,
                       const TNT::Vector<int>* map)
{
    if (n < 0)
        n = 0;
    // Copy first: the caller's vectors may be the stored ones only through map, never aliased.
    std::vector<double> xs(static_cast<size_t>(n));
    std::vector<Cplx> ys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const int src = MapIndex(map, i);
        xs[static_cast<size_t>(i)] = abscissae[src];
        ys[static_cast<size_t>(i)] = values[src];
    }
    if (m_Abscissae.size() < n)
    {
        m_Abscissae.newsize(n);
        m_Values.newsize(n);
    }
    for (int i = 0; i < n; ++i)
    {
        m_Abscissae[i] = xs[static_cast<size_t>(i)];
        m_Values[i] = ys[static_cast<size_t>(i)];
    }
    m_Scale = maxMagnitude(m_Values, 0, n);
    m_PointCount = n;
    if (m_Scale < kTiny)
    {
        m_Scale = 0;
        return 0;
    }
    for (int i = 0; i < n; ++i)
        m_Values[i] = m_Values[i] / m_Scale;
    if (!m_Upper)
        m_Upper = std::make_unique<sparam::ComplexVector>(n, Cplx(0.0, 0.0));
    else if (m_Upper->size() < n)
        m_Upper->newsize(n);
    if (!m_Lower)
        m_Lower = std::make_unique<sparam::ComplexVector>(n, Cplx(0.0, 0.0));
    else if (m_Lower->size() < n)
        m_Lower->newsize(n);
    return 0;
}

int NevilleInterp::evaluate(double x, Cplx& value, Cplx& error)
{
    value = Cplx(0.0, 0.0);
    error = Cplx(0.0, 0.0);
    const int n = m_PointCount;
    if (m_Scale < kTiny || n <= 0 || !m_Upper || !m_Lower)
        return 0;
    sparam::ComplexVector& C = *m_Upper;
    sparam::ComplexVector& D = *m_Lower;
    int ns = 0;
    double nearest = std::fabs(x - m_Abscissae[0]);
    for (int i = 0; i < n; ++i)
    {
        const double h = std::fabs(x - m_Abscissae[i]);
        if (h <= 1e-6)
        {
            value = m_Values[i] * m_Scale;
            return 0;
        }
        if (h < nearest)
        {
            ns = i;
            nearest = h;
        }
        C[i] = m_Values[i];
        D[i] = m_Values[i] + Cplx(1e-18, 0.0);
    }
    value = m_Values[ns];
    for (int m = 1; m < n; ++m)
    {
        for (int k = 0; k < n - m; ++k)
        {
            const Cplx w = C[k + 1] - D[k];
            const Cplx t = D[k] * ((m_Abscissae[k] - x) / (m_Abscissae[k + m] - x));
            Cplx dd = t - C[k + 1];
            if (dd.Abs() == 0.0)
            {
                DEBUG_LOG("NevilleInterp", 1, "Interpolation Failure!");
                value = value * m_Scale;
                return 1;
            }
            dd = w / dd;
            D[k] = C[k + 1] * dd;
            C[k] = t * dd;
        }
        if (2 * ns < n - m)
            error = C[ns];
        else
        {
            --ns;
            error = D[ns];
        }
        value += error;
    }
    value = value * m_Scale;
    return 0;
}

Cplx NevilleInterp::evaluate(double x)
{
    Cplx value, error;
    evaluate(x, value, error);
    return value;
}

// ---------------------------------------------------------------------------------------
// Interpolators
// ---------------------------------------------------------------------------------------
int RatPolyInterpolator::fit(int n, const TNT::Vector<double>& abscissae, const sparam::ComplexVector& values,
                             const TNT::Vector<int>* map)
{
    m_Kernel = std::make_unique<JordanInterp>(n);
    m_Kernel->fit(n, abscissae, values, map);
    return 0;
}

void Interpolator::evaluateAll(const TNT::Vector<double>* frequencies, sparam::ComplexVector* out)
{
    if (!frequencies || !out)
        return;
    if (out->size() < frequencies->size())
        out->newsize(frequencies->size());
    for (int i = 0; i < frequencies->size(); ++i)
        (*out)[i] = evaluate((*frequencies)[i]);
}

Cplx RatPolyInterpolator::evaluate(double f)
{
    return m_Kernel ? m_Kernel->evaluate(Cplx(0.0, f)) : Cplx(0.0, 0.0);
}

int NevilleInterpolator::fit(int n, const TNT::Vector<double>& abscissae, const sparam::ComplexVector& values,
                             const TNT::Vector<int>* map)
{
    m_Kernel = std::make_unique<NevilleInterp>(n);
    return m_Kernel->fit(n, abscissae, values, map);
}

Cplx NevilleInterpolator::evaluate(double f)
{
    return m_Kernel ? m_Kernel->evaluate(f) : Cplx(0.0, 0.0);
}

// ---------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------
int findNearestSample(int n, const TNT::Vector<double>& abscissae, double f, double& distance)
{
    if (n < 1 || abscissae.size() < n)
        return -1;
    int best = 0;
    double d = std::fabs(abscissae[0] - f);
    for (int i = 1; i < n; ++i)
    {
        const double di = std::fabs(abscissae[i] - f);
        if (di < d)
        {
            d = di;
            best = i;
        }
    }
    distance = d;
    return best;
}

int findNearestSample(int n, const TNT::Vector<double>& abscissae, double f, const TNT::Vector<int>& list,
                      double& distance)
{
    if (n < 1 || abscissae.size() < n || list.size() < n)
        return -1;
    int best = -1;
    double d = 0;
    for (int i = 0; i < n; ++i)
    {
        const int s = list[i];
        if (s < 0 || s >= abscissae.size())
            continue;
        const double di = std::fabs(abscissae[s] - f);
        if (best < 0 || di < d)
        {
            d = di;
            best = s;
        }
    }
    if (best >= 0)
        distance = d;
    return best;
}

void sortIndexDescending(const TNT::Vector<double>& keys, TNT::Vector<int>& index)
{
    const int n = keys.size();
    if (index.size() != n)
        index.newsize(n);
    std::iota(index.begin(), index.end(), 0);
    // A NaN key sorts last, so that the comparison stays a strict weak order.
    const auto key = [&keys](int i) { return std::isnan(keys[i]) ? -HUGE_VAL : keys[i]; };
    std::stable_sort(index.begin(), index.end(), [&key](int a, int b) { return key(a) > key(b); });
}

double maxMagnitude(const sparam::ComplexVector& values, int start, int end)
{
    double m = 0;
    end = std::min(end, values.size());
    for (int i = std::max(start, 0); i < end; ++i)
        m = std::max(m, values[i].Abs());
    return m;
}
