#pragma once
// Column-major std::complex work arrays and the conversions to and from the row-major
// TNT matrices of the public interface. Private to sparamlib.

#include "FactorCheckingCondition.h"
#include "sparamlib/ComplexMatrixFunctions.h"
#include "sparamlib/Lapack.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

namespace sparam::detail
{

using lapack::cplx;
static_assert(sizeof(cplx) == sizeof(AComplex<double>), "complex layouts must agree");

inline const cplx* AsStd(const AComplex<double>* p)
{
    return reinterpret_cast<const cplx*>(p);
}
inline cplx* AsStd(AComplex<double>* p)
{
    return reinterpret_cast<cplx*>(p);
}

// Column-major copy of a row-major matrix (rows x cols -> ld = rows).
inline void ToColumnMajor(const ComplexMatrix& m, std::vector<cplx>& out)
{
    const int r = m.num_rows(), c = m.num_cols();
    out.resize(static_cast<size_t>(r) * c);
    const cplx* src = AsStd(m.data());
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            out[static_cast<size_t>(j) * r + i] = src[static_cast<size_t>(i) * c + j];
}

// Row-major matrix from a column-major array of rows x cols.
inline void FromColumnMajor(const std::vector<cplx>& in, int r, int c, ComplexMatrix& m)
{
    if (m.num_rows() != r || m.num_cols() != c)
        m.newsize(r, c);
    cplx* dst = AsStd(m.data());
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            dst[static_cast<size_t>(i) * c + j] = in[static_cast<size_t>(j) * r + i];
}

// Solves A X = B in place (A n x n column-major, destroyed; B n x nrhs column-major,
// replaced by X). Status as SolveComplexMatrixSystem: 0, 1 singular (FactorCheckingCondition:
// also numerically singular or not finite, and a solution that is not finite), 3 solve failure.
inline int SolveInPlace(int n, std::vector<cplx>& A, std::vector<cplx>& B, int nrhs, CheckedFactors& factors)
{
    const FactorStatus status = FactorCheckingCondition(n, A.data(), factors);
    if (status == kFactorSingular)
        return 1;
    if (status != kFactored)
        return 3;
    if (SolveWithFactors('N', n, nrhs, A.data(), factors, B.data()) != 0)
        return 3;
    for (const cplx& x : B)
        if (!std::isfinite(x.real()) || !std::isfinite(x.imag()))
            return 1;
    return 0;
}

} // namespace sparam::detail
