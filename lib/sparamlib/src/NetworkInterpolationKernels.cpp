#include "NetworkInterpolationKernels.h"

#include <cmath>
#include <vector>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
// Guard added to the real part of the d column of the tableau.
constexpr double kTableauGuard = 1e-12;
// Start of the running minimum of the nearest-sample scans.
constexpr double kFarDistance = 1e32;
// Magnitude below which a value counts as zero in the three-point kernel.
constexpr double kTinyMagnitude = 1e-200;

// Index of the first sample nearest to x.
int NearestSample(double x, const TNT::Vector<double>& frequencies)
{
    double best = kFarDistance;
    int k = 0;
    for (int i = 0; i < frequencies.size(); ++i)
    {
        const double d = std::abs(x - frequencies[i]);
        if (d < best)
        {
            best = d;
            k = i;
        }
    }
    return k;
}

int ClampCentre(int k, int n)
{
    return k < 1 ? 1 : (k > n - 2 ? n - 2 : k);
}

// Lagrange weights of the three points at x.
void QuadraticWeights(double x, double x0, double x1, double x2, double w[3])
{
    w[0] = (x - x1) * (x - x2) / ((x0 - x1) * (x0 - x2));
    w[1] = (x - x0) * (x - x2) / ((x1 - x0) * (x1 - x2));
    w[2] = (x - x0) * (x - x1) / ((x2 - x0) * (x2 - x1));
}

template <class Samples>
bool ThreePointInputsValid(const Samples& samples, const TNT::Vector<double>& frequencies)
{
    return samples.size() == frequencies.size() && samples.size() >= 3 && samples[0] != nullptr;
}

} // namespace

namespace
{
// Guard added to the real part of the d column of the vector tableau.
constexpr double kVectorTableauGuard = 1e-18;

// One element through the diagonal rational tableau of the n samples y(j) (j = 1..n) at the
// frequencies F(j); c and d are the caller's work arrays of n + 1 elements. False at a zero
// denominator (exactly zero parts, or a zero modulus when modulusTest).
template <class Sample, class Freq>
bool RationalTableau(double x, int n, Sample y, Freq F, double guard, bool modulusTest,
                     std::vector<Complex>& c, std::vector<Complex>& d, Complex& value, Complex& error)
{
    int ns = 1;
    double dist = std::abs(x - F(1));
    for (int j = 1; j <= n; ++j)
    {
        const Complex yj = y(j);
        const double dj = std::abs(x - F(j));
        if (dj <= kRationalExactHitDistance)
        {
            value = yj;
            error = Complex(0.0);
            return true;
        }
        if (dj < dist)
        {
            ns = j;
            dist = dj;
        }
        c[static_cast<size_t>(j)] = yj;
        d[static_cast<size_t>(j)] = yj + guard;
    }
    Complex v = c[static_cast<size_t>(ns)];
    Complex dy(0.0);
    --ns;
    for (int m = 1; m < n; ++m)
    {
        for (int i = 1; i <= n - m; ++i)
        {
            const size_t ii = static_cast<size_t>(i);
            const Complex w = c[ii + 1] - d[ii];
            const Complex t = ((F(i) - x) / (F(i + m) - x)) * d[ii];
            Complex dd = t - c[ii + 1];
            if (modulusTest ? dd.Abs() == 0.0 : (dd.re == 0.0 && dd.im == 0.0))
                return false;
            dd = w / dd;
            d[ii] = c[ii + 1] * dd;
            c[ii] = t * dd;
        }
        if (2 * ns < n - m)
            dy = c[static_cast<size_t>(ns) + 1];
        else
        {
            dy = d[static_cast<size_t>(ns)];
            --ns;
        }
        v += dy;
    }
    value = v;
    error = dy;
    return true;
}
} // namespace

bool InterpolateMatrixRational(double x, ComplexMatrix& value, const sparam::MatrixSamples& samples,
                               const TNT::Vector<double>& frequencies, ComplexMatrix& error)
{
    const int n = samples.size();
    if (n < 1 || frequencies.size() < n || !samples[0])
        return false;
    const int N = samples[0]->num_rows();
    for (int k = 0; k < n; ++k)
        if (!samples[k] || samples[k]->num_rows() < N || samples[k]->num_cols() < N)
            return false;
    if (value.num_rows() != N || value.num_cols() != N)
        value = ComplexMatrix(N, N);
    if (error.num_rows() != N || error.num_cols() != N)
        error = ComplexMatrix(N, N);

    // 1-based work arrays of the tableau, allocated once.
    std::vector<Complex> c(static_cast<size_t>(n) + 1), d(static_cast<size_t>(n) + 1);
    auto F = [&](int j) { return frequencies[j - 1]; };
    for (int row = 0; row < N; ++row)
        for (int col = 0; col < N; ++col)
            if (!RationalTableau(
                    x, n, [&](int j) { return (*samples[j - 1])[row][col]; }, F, kTableauGuard, false, c, d,
                    value[row][col], error[row][col]))
                return false;
    return true;
}

bool InterpolateVectorRational(double x, ComplexVector& value, const sparam::VectorSamples& samples,
                               const TNT::Vector<double>& frequencies, ComplexVector& error)
{
    const int n = samples.size();
    if (n < 1 || frequencies.size() < n || !samples[0])
        return false;
    const int N = samples[0]->dim();
    for (int k = 0; k < n; ++k)
        if (!samples[k] || samples[k]->dim() < N)
            return false;
    if (value.dim() != N)
        value.newsize(N);
    if (error.dim() != N)
        error.newsize(N);
    std::vector<Complex> c(static_cast<size_t>(n) + 1), d(static_cast<size_t>(n) + 1);
    auto F = [&](int j) { return frequencies[j - 1]; };
    for (int e = 0; e < N; ++e)
        if (!RationalTableau(
                x, n, [&](int j) { return (*samples[j - 1])[e]; }, F, kVectorTableauGuard, true, c, d,
                value[e], error[e]))
            return false;
    return true;
}

bool InterpolateVectorQuadratic(double x, ComplexVector& value, const sparam::VectorSamples& samples,
                                const TNT::Vector<double>& frequencies)
{
    if (!ThreePointInputsValid(samples, frequencies))
        return false;
    const int k = ClampCentre(NearestSample(x, frequencies), samples.size());
    const ComplexVector* y[3] = {samples[k - 1], samples[k], samples[k + 1]};
    for (const ComplexVector* s : y)
        if (!s || s->size() < value.size())
            return false;
    double w[3];
    QuadraticWeights(x, frequencies[k - 1], frequencies[k], frequencies[k + 1], w);
    for (int e = 0; e < value.size(); ++e)
        value[e] = (*y[0])[e] * w[0] + (*y[1])[e] * w[1] + (*y[2])[e] * w[2];
    return true;
}

bool InterpolateMatrixQuadratic(double x, ComplexMatrix& value, const sparam::MatrixSamples& samples,
                                const TNT::Vector<double>& frequencies)
{
    if (!ThreePointInputsValid(samples, frequencies))
        return false;
    const int k = ClampCentre(NearestSample(x, frequencies), samples.size());
    const ComplexMatrix* y[3] = {samples[k - 1], samples[k], samples[k + 1]};
    for (const ComplexMatrix* s : y)
        if (!s || s->num_rows() < value.num_rows() || s->num_cols() < value.num_cols())
            return false;
    double w[3];
    QuadraticWeights(x, frequencies[k - 1], frequencies[k], frequencies[k + 1], w);
    for (int i = 0; i < value.num_rows(); ++i)
        for (int j = 0; j < value.num_cols(); ++j)
            value[i][j] = (*y[0])[i][j] * w[0] + (*y[1])[i][j] * w[1] + (*y[2])[i][j] * w[2];
    return true;
}

bool InterpolateVectorRational3(double x, ComplexVector& value, const sparam::VectorSamples& samples,
                                const TNT::Vector<double>& frequencies)
{
    if (!ThreePointInputsValid(samples, frequencies))
        return false;
    const int n = samples.size();
    double best = kFarDistance;
    int k = 0, z = -1;
    for (int i = 0; i < n; ++i)
    {
        if (z < 0 && frequencies[i] >= 0.0)
            z = i;
        const double d = std::abs(x - frequencies[i]);
        if (d < best)
        {
            best = d;
            k = i;
            if (d == 0.0)
            {
                const ComplexVector* s = samples[i];
                if (!s || s->size() < value.size())
                    return false;
                for (int e = 0; e < value.size(); ++e)
                    value[e] = (*s)[e];
                return true;
            }
        }
    }
    if (frequencies[0] < 0.0 && z >= 0 && k < z + 1)
        k = z + 1;
    k = ClampCentre(k, n);
    const ComplexVector* y[3] = {samples[k - 1], samples[k], samples[k + 1]};
    for (const ComplexVector* s : y)
        if (!s || s->size() < value.size())
            return false;
    const double x0 = frequencies[k - 1], x1 = frequencies[k], x2 = frequencies[k + 1];
    for (int e = 0; e < value.size(); ++e)
        value[e] = RationalThreePointValue(x, x0, x1, x2, (*y[0])[e], (*y[1])[e], (*y[2])[e]);
    return true;
}

// One element of the three-point rational extrapolation through (x0, y0), (x1, y1), (x2, y2).
Complex RationalThreePointValue(double x, double x0, double x1, double x2, const Complex& y0,
                                const Complex& y1, const Complex& y2)
{
    const Complex T1 = y1.Abs() > kTinyMagnitude
                           ? y1 + (y1 - y0) / (((x - x0) / (x - x1)) * (1.0 - (y1 - y0) / y1) - 1.0)
                           : y1;
    const Complex T2 = y2.Abs() > kTinyMagnitude
                           ? y2 + (y2 - y1) / (((x - x1) / (x - x2)) * (1.0 - (y2 - y1) / y2) - 1.0)
                           : y2;
    if ((T2 - y1).Abs() <= kTinyMagnitude)
        return T2;
    const double r = (x - x0) / (x - x2);
    const Complex rational = (T2 - T1) / (r * (1.0 - (T2 - T1) / (T2 - y1)) - 1.0);
    const Complex polynomial = (T2 - T1) / (r - 1.0);
    return rational.Abs() < polynomial.Abs() ? T2 + rational : T2 + polynomial;
}

bool InterpolateMatrixRational3(double x, ComplexMatrix& value, const sparam::MatrixSamples& samples,
                                const TNT::Vector<double>& frequencies)
{
    if (!ThreePointInputsValid(samples, frequencies))
        return false;
    const int n = samples.size();
    const auto fits = [&](const ComplexMatrix* s)
    { return s && s->num_rows() >= value.num_rows() && s->num_cols() >= value.num_cols(); };
    double best = kFarDistance;
    int k = 0;
    for (int i = 0; i < n; ++i)
    {
        const double d = std::abs(x - frequencies[i]);
        if (d < best)
        {
            best = d;
            k = i;
            if (d == 0.0)
            {
                if (!fits(samples[i]))
                    return false;
                for (int r = 0; r < value.num_rows(); ++r)
                    for (int c = 0; c < value.num_cols(); ++c)
                        value[r][c] = (*samples[i])[r][c];
                return true;
            }
        }
    }
    k = ClampCentre(k, n);
    const ComplexMatrix* y[3] = {samples[k - 1], samples[k], samples[k + 1]};
    for (const ComplexMatrix* s : y)
        if (!fits(s))
            return false;
    const double x0 = frequencies[k - 1], x1 = frequencies[k], x2 = frequencies[k + 1];
    for (int r = 0; r < value.num_rows(); ++r)
        for (int c = 0; c < value.num_cols(); ++c)
            value[r][c] = RationalThreePointValue(x, x0, x1, x2, (*y[0])[r][c], (*y[1])[r][c], (*y[2])[r][c]);
    return true;
}
