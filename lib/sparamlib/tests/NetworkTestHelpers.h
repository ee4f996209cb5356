#pragma once
// Random well-conditioned network data for the tests.

#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CNetworkModalData.h"
#include "sparamlib/ComplexMatrixFunctions.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace testing_helpers
{
using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

inline ComplexMatrix RandomMatrix(int rows, int cols, std::mt19937& rng, double scale = 1.0)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ComplexMatrix m(rows, cols);
    for (auto& e : m)
        e = Complex(scale * u(rng), scale * u(rng));
    return m;
}

inline double FrobeniusNorm(const ComplexMatrix& m)
{
    double s = 0;
    for (const auto& e : m)
        s += e.Norm();
    return std::sqrt(s);
}

// A random S with ||S||_F = 0.6: I + S and I - S are well conditioned.
inline ComplexMatrix RandomS(int n, std::mt19937& rng)
{
    ComplexMatrix s = RandomMatrix(n, n, rng);
    const double f = 0.6 / FrobeniusNorm(s);
    for (auto& e : s)
        e = e * f;
    return s;
}

// Complex reference impedances with Re in [20, 80] and Im in [-20, 20].
inline ComplexVector RandomZo(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<double> re(20.0, 80.0), im(-20.0, 20.0);
    ComplexVector z(n);
    for (auto& e : z)
        e = Complex(re(rng), im(rng));
    return z;
}

inline ComplexMatrix Identity(int n)
{
    ComplexMatrix m(n, n);
    for (int i = 0; i < n; ++i)
        m[i][i] = Complex(1.0);
    return m;
}

inline ComplexMatrix Transpose(const ComplexMatrix& m)
{
    return TNT::transpose(m);
}

inline ComplexMatrix Mul(const ComplexMatrix& a, const ComplexMatrix& b)
{
    return MultiplyComplexMatrices(a, b);
}

inline ComplexMatrix Inv(const ComplexMatrix& a)
{
    ComplexMatrix r;
    InverseOf(r, a);
    return r;
}

inline ComplexMatrix Diag(const ComplexVector& v)
{
    ComplexMatrix d(v.dim(), v.dim());
    for (int i = 0; i < v.dim(); ++i)
        d[i][i] = v[i];
    return d;
}

inline ComplexMatrix Scaled(ComplexMatrix m, Complex f)
{
    for (auto& e : m)
        e = e * f;
    return m;
}

// A well-conditioned random matrix: identity plus a small perturbation.
inline ComplexMatrix NearIdentity(int n, std::mt19937& rng, double spread = 0.3)
{
    ComplexMatrix m = RandomMatrix(n, n, rng, spread);
    for (int i = 0; i < n; ++i)
        m[i][i] += Complex(1.0);
    return m;
}

inline ComplexMatrix ConjTranspose(const ComplexMatrix& m)
{
    ComplexMatrix t = TNT::transpose(m);
    for (auto& e : t)
        e.im = -e.im;
    return t;
}

// Largest element-wise |a - b| relative to max(1, max |b|).
inline double MaxRelDiff(const ComplexMatrix& a, const ComplexMatrix& b)
{
    if (a.num_rows() != b.num_rows() || a.num_cols() != b.num_cols())
        return 1e300;
    double d = 0, scale = 1.0;
    for (int k = 0; k < a.size(); ++k)
    {
        d = std::max(d, (a.data()[k] - b.data()[k]).Abs());
        scale = std::max(scale, b.data()[k].Abs());
    }
    return d / scale;
}

// A modal solution of n single-mode ports P1..Pn.
inline std::unique_ptr<CNetworkModalSolution> MakeSolution(int n)
{
    std::vector<AString> names;
    for (int i = 0; i < n; ++i)
        names.push_back(AString("P") + AString(std::to_string(i + 1)));
    return std::make_unique<CNetworkModalSolution>(names, std::vector<int>(static_cast<size_t>(n), 1));
}
} // namespace testing_helpers
