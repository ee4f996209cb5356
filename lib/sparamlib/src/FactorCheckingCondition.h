#pragma once
// The one factorisation every network inversion goes through (the conversions among S, Y and Z,
// renormalisation, de-embedding, the matrix inverses and solves of ComplexMatrixFunctions.h):
// the matrix is equilibrated by exact power-of-two row and column scalings (zgeequb), factored
// by LU with partial pivoting (zgetrf), and LAPACK's estimate of the reciprocal condition number
// in the 1-norm is taken on the factors (zgecon).
//
// An exactly zero pivot is not the only way a system is singular: a matrix that is singular in
// exact arithmetic (a shunt element's Z, a rank-one Z, the I - S of a series element) arrives
// with rounding errors and factors with tiny non-zero pivots, and its solve answers values of
// 1e14 and more as if they were results. Such a matrix is refused as singular when the estimate
// is below kMinReciprocalCondition. A matrix holding a NaN or an infinity is refused as well.
// Equilibration keeps mere scaling from counting as ill-conditioning: Z = diag(1e8, 1e-6) ohm,
// an almost open and an almost shorted port, inverts exactly.

#include "sparamlib/ComplexMatrixFunctions.h"
#include "sparamlib/Lapack.h"

#include <limits>
#include <vector>

namespace sparam
{
// Below this reciprocal condition number a system counts as singular: 1000 machine epsilons
// (about 2.2e-13, a condition number of about 4.5e12). A solve loses about log10(cond) of the
// 16 digits of a double, so at the threshold fewer than four digits are left. Systems that are
// singular in exact arithmetic and carry only rounding errors estimate at about 1e-16 (the
// shunt and series elements, coupled inductors with coupling 1, a rank-one 3-port: 1.6e-17 to
// 1.2e-16), while ill-conditioned valid networks (condition numbers of 1e6 or 1e10) stay well
// above it and keep the accuracy their condition allows. The margin over one epsilon covers
// the estimate, which may come out above the true reciprocal condition number.
inline constexpr double kMinReciprocalCondition = 1000.0 * std::numeric_limits<double>::epsilon();

enum FactorStatus : int
{
    kFactored = 0,
    kFactorSingular = 1,   // exactly zero pivot or row or column, estimate below the threshold, NaN/infinity
    kFactorBadArgument = 3 // LAPACK refused an argument
};

// The factors of one checked factorisation: the LU factors of diag(r) A diag(c) stand in the
// caller's array, the pivots and the scalings here.
struct CheckedFactors
{
    std::vector<int> ipiv;
    std::vector<double> r, c;
};

// Equilibrates and factors the n x n column-major matrix a in place and checks its condition.
// rcond, when given, receives the estimate (0 for a matrix that is not finite or has a zero
// pivot, row or column).
[[nodiscard]] FactorStatus FactorCheckingCondition(int n, lapack::cplx* a, CheckedFactors& factors,
                                                   double* rcond = nullptr);

// Solves op(A) X = B in place (trans 'N': A X = B, 'T': A^T X = B; B n x nrhs column-major)
// with the factors of A. Returns LAPACK's INFO of the solve.
[[nodiscard]] int SolveWithFactors(char trans, int n, int nrhs, const lapack::cplx* a,
                                   const CheckedFactors& factors, lapack::cplx* b);

// The estimate for a square matrix (0 when it cannot be factored or is not finite; 0 for an
// empty or non-square matrix).
double EstimateReciprocalCondition(const ComplexMatrix& m);
} // namespace sparam
