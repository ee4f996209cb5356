// Frequency smoothing of S parameters, passivity screening and the transfer of points between
// network solutions.

#include "NetworkLocalFunctions.h"
#include "sparamlib/CNetworkData.h"
#include "sparamlib/CNetworkDataSolution.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
constexpr double kPointTolerance = 1e-5;

CNetworkData* PointAt(CNetworkDataSolution& solution, double f)
{
    return solution.GetPostprocessedData(f, kPointTolerance, true, true);
}

// Least-squares fit through the normal equations; false for an invalid range or a singular
// system. Value(k) gives ordinate k as a complex number.
template <class Value>
bool FitAt(Value value, int count, const TNT::Vector<double>& x, int first, int end, int degree, double at,
           Complex& out)
{
    if (first < 0 || degree < 0 || count < end || x.dim() < end || end - first < degree + 1)
        return false;
    const int m = end - first, p = degree + 1;
    ComplexMatrix A(m, p), b(m, 1);
    for (int r = 0; r < m; ++r)
    {
        const double dx = x[first + r] - x[first];
        double power = 1.0;
        for (int k = 0; k < p; ++k, power *= dx)
            A[r][k] = Complex(power);
        b[r][0] = value(first + r);
    }
    ComplexMatrix AtA(p, p), Atb(p, 1), c;
    for (int i = 0; i < p; ++i)
    {
        for (int j = 0; j < p; ++j)
            for (int r = 0; r < m; ++r)
                AtA[i][j] += A[r][i] * A[r][j];
        for (int r = 0; r < m; ++r)
            Atb[i][0] += A[r][i] * b[r][0];
    }
    if (SolveComplexMatrixSystem(AtA, Atb, c) != 0)
        return false;
    const double dx = at - x[first];
    Complex sum(0.0);
    double power = 1.0;
    for (int k = 0; k < p; ++k, power *= dx)
        sum += c[k][0] * power;
    out = sum;
    return true;
}

// Window [start, end) of frequency k of n.
void WindowOf(int k, int n, int before, int after, int& start, int& end)
{
    if (k > before && k + after + 1 <= n)
    {
        start = k - before;
        end = k + after + 1;
    }
    else if (k > before)
    {
        start = std::max(0, n - after - before - 1);
        end = n;
    }
    else
    {
        start = 0;
        end = std::min(n, before + after + 1);
    }
}
} // namespace

void UnwrapPhase(TNT::Vector<double>& a)
{
    for (int i = 1; i < a.dim(); ++i)
    {
        const double d = a[i] - a[i - 1];
        if (d > std::numbers::pi)
            a[i] -= 2.0 * std::numbers::pi;
        else if (d < -std::numbers::pi)
            a[i] += 2.0 * std::numbers::pi;
    }
}

double EvaluateLeastSquaresPolynomial(const TNT::Vector<double>& y, const TNT::Vector<double>& x, int first,
                                      int end, int degree, double at)
{
    Complex v(0.0);
    return FitAt([&](int k) { return Complex(y[k]); }, y.dim(), x, first, end, degree, at, v) ? v.re : 0.0;
}

Complex EvaluateComplexLeastSquaresPolynomial(const ComplexVector& y, const TNT::Vector<double>& x, int first,
                                              int end, int degree, double at)
{
    Complex v(0.0);
    return FitAt([&](int k) { return y[k]; }, y.dim(), x, first, end, degree, at, v) ? v : Complex(0.0);
}

bool SmoothNetworkDataSolution(CNetworkDataSolution& solution, int degree, int before, int after)
{
    std::vector<double> freqs;
    solution.GetFrequencies(freqs, true);
    std::sort(freqs.begin(), freqs.end());
    freqs.erase(std::unique(freqs.begin(), freqs.end()), freqs.end());
    if (degree < 1 || before + after < degree || freqs.empty())
        return false;
    const int n = static_cast<int>(freqs.size());
    const double top = freqs.back();
    const int ports = static_cast<int>(solution.GetMatrixSize());

    std::vector<CNetworkData*> points;
    for (double f : freqs)
    {
        CNetworkData* p = PointAt(solution, f);
        if (!p)
            return false;
        points.push_back(p);
    }
    TNT::Vector<double> x(n);
    for (int k = 0; k < n; ++k)
        x[k] = top != 0.0 ? freqs[static_cast<size_t>(k)] / top : freqs[static_cast<size_t>(k)];

    // smoothed[(r ports + c) n + k]
    std::vector<Complex> smoothed(static_cast<size_t>(ports) * ports * n);
    for (int r = 0; r < ports; ++r)
        for (int c = 0; c < ports; ++c)
        {
            TNT::Vector<double> mag(n), ph(n);
            std::vector<Complex> v(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k)
            {
                v[static_cast<size_t>(k)] = points[static_cast<size_t>(k)]->GetElement(kQuantityS, r, c);
                mag[k] = std::hypot(v[static_cast<size_t>(k)].re, v[static_cast<size_t>(k)].im);
                ph[k] = std::atan2(v[static_cast<size_t>(k)].im, v[static_cast<size_t>(k)].re);
            }
            UnwrapPhase(ph);
            for (int k = 0; k < n; ++k)
            {
                int start = 0, end = 0;
                WindowOf(k, n, before, after, start, end);
                Complex w = v[static_cast<size_t>(k)];
                Complex m(0.0), phi(0.0);
                if (end - start > degree &&
                    FitAt([&](int i) { return Complex(mag[i]); }, n, x, start, end, degree, x[k], m) &&
                    FitAt([&](int i) { return Complex(ph[i]); }, n, x, start, end, degree, x[k], phi))
                    w = Complex(m.re * std::cos(phi.re), m.re * std::sin(phi.re));
                smoothed[(static_cast<size_t>(r) * ports + c) * n + k] = w;
            }
        }
    for (int r = 0; r < ports; ++r)
        for (int c = 0; c < ports; ++c)
            for (int k = 0; k < n; ++k)
                if (!points[static_cast<size_t>(k)]->SetElement(
                        kQuantityS, smoothed[(static_cast<size_t>(r) * ports + c) * n + k], r, c))
                    return false; // not reached for points of the solution's size
    return true;
}

double GetLargestSingularValue(const ComplexMatrix& m)
{
    ComplexMatrix U, VH;
    ComplexVector S;
    if (m.num_rows() == 0 || !ComputeComplexSVD(m, U, S, VH) || S.dim() < 1)
        return 0.0;
    return S[0].re;
}

bool CountPassivityViolations(CNetworkDataSolution& solution, int& count, double& worst, bool solvedPoints,
                              bool interpolatedPoints)
{
    count = 0;
    worst = 0.0;
    auto examine = [&](CNetworkData* p)
    {
        const ComplexMatrix* S = p ? p->GetSMatrix(true) : nullptr;
        if (!S)
        {
            ++count;
            return;
        }
        const double sigma = GetLargestSingularValue(*S);
        if (sigma > 1.0)
        {
            ++count;
            worst = std::max(worst, sigma);
        }
    };
    if (solvedPoints)
        for (auto it = solution.FrequencyMapBegin(); it != solution.FrequencyMapEnd(); ++it)
            examine(it->second.get());
    if (interpolatedPoints)
        for (auto it = solution.InterpolatedMapBegin(); it != solution.InterpolatedMapEnd(); ++it)
            examine(it->second.get());
    return count == 0;
}

bool TransferDataPoint(double frequency, CNetworkDataSolution& source, CNetworkDataSolution& target,
                       const ComplexMatrix& impedances, const ComplexMatrix& propagationConstants)
{
    CNetworkData* src = PointAt(source, frequency);
    const ComplexMatrix* Y = src ? src->GetYMatrix(true) : nullptr;
    if (!Y)
        return false;
    ComplexMatrix y = *Y;
    ComplexMatrix P = impedances, Q = propagationConstants;
    if (impedances.num_rows() == 0)
        if (CNetworkData* present = PointAt(target, frequency))
        {
            const int m = present->GetMatrixSize();
            P = ComplexMatrix(m, m);
            Q = ComplexMatrix(m, m);
            for (int i = 0; i < m; ++i)
            {
                P[i][i] = present->GetElement(kQuantityPortImpedance, i, i);
                Q[i][i] = present->GetElement(kQuantityGamma, i, i);
            }
        }
    CNetworkData* dst = target.GetOrCreateData(frequency);
    if (!dst)
        return false;
    target.RemoveInterpolatedData(frequency);
    dst->SetYMatrix(&y, true);
    // Matrices of the former point would no longer belong to the new Y.
    dst->SetSMatrix(nullptr);
    dst->SetZMatrix(nullptr);
    // Port impedances and propagation constants are diagonal quantities.
    bool ok = true;
    const int size = dst->GetMatrixSize();
    for (int i = 0; i < size; ++i)
    {
        if (i < P.num_rows() && i < P.num_cols())
            ok = dst->SetElement(kQuantityPortImpedance, P[i][i], i, i) && ok;
        if (i < Q.num_rows() && i < Q.num_cols())
            ok = dst->SetElement(kQuantityGamma, Q[i][i], i, i) && ok;
    }
    dst->GetSMatrix(true);
    return ok;
}
