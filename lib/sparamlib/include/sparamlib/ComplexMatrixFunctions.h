#pragma once
// Dense complex matrix helpers shared by the network data classes.
//
// Matrices are TNT::Matrix<AComplex<double>> (row-major), vectors TNT::Vector<AComplex<double>>.
// The factorisations and products run in LAPACK/BLAS; every LAPACK INFO is checked.

#include "basekit/math/AComplex.h"
#include "basekit/math/TNT.h"

namespace sparam
{
using Complex = AComplex<double>;
using ComplexMatrix = TNT::Matrix<AComplex<double>>;
using ComplexVector = TNT::Vector<AComplex<double>>;
} // namespace sparam

// Principal square root: 0 for 0, otherwise with c = sqrt((|z| + |Re z|)/2) and
// e = Im z / (2c): c + ie when Re z > 0, e + ic when Re z <= 0 and Im z >= 0, -e - ic
// otherwise (so sqrt(-4 + 0i) = 2i whatever the sign of the zero).
AComplex<double> PrincipalSqrt(const AComplex<double>& z);

// The n x n identity.
sparam::ComplexMatrix IdentityComplexMatrix(int n);
// a0 I + a1 M for a square M.
sparam::ComplexMatrix AffineComplexMatrix(double a0, double a1, const sparam::ComplexMatrix& M);

// inverse := a^-1. Status: 0 success; 1 singular: an exactly zero pivot, a reciprocal condition
// number below kMinReciprocalCondition, a NaN or infinity in a or in the result
// (FactorCheckingCondition.h); 2 a is empty or not square; 3 a failing column solve. inverse is first set to
// the zero matrix of a's transposed shape and stays zero on every failure.
[[nodiscard]] int InvertComplexMatrix(const sparam::ComplexMatrix& a, sparam::ComplexMatrix& inverse);

// X := A^-1 B by LU with partial pivoting. X is first the zero matrix of A's columns x B's
// columns. Status: 0 success, 1 singular A (as for InvertComplexMatrix, numerically singular
// and not finite included; also a result that is not finite), 2 A empty or not square (or B's
// rows do not match), 3 a failing solve; X stays zero on failure.
[[nodiscard]] int SolveComplexMatrixSystem(const sparam::ComplexMatrix& A, const sparam::ComplexMatrix& B,
                                           sparam::ComplexMatrix& X);

// A = U diag(S) VH (full U m x m and VH k x k; S the min(m, k) singular values with zero
// imaginary parts). False when LAPACK reports a failure (or A is empty).
[[nodiscard]] bool ComputeComplexSVD(const sparam::ComplexMatrix& A, sparam::ComplexMatrix& U,
                                     sparam::ComplexVector& S, sparam::ComplexMatrix& VH);

// Right eigenvectors (columns of V) and eigenvalues of a square non-empty M. A failure is
// reported through the assertion handler ("Failure in ComputeEigenVectorsAndValues") and
// answered false.
[[nodiscard]] bool ComputeEigenVectorsAndValues(const sparam::ComplexMatrix& M, sparam::ComplexMatrix& V,
                                                sparam::ComplexVector& lambda);

// Principal square root X of the square matrix A (X * X = A), through the balanced
// eigen-decomposition A = V diag(l) V^-1, X = V diag(sqrt l) V^-1.
// transposed false: out = X. transposed true: out = X^T (plain transpose, no conjugate).
// Returns false, leaving out unchanged, when A is empty or not square, LAPACK fails, or A is
// not diagonalisable to working accuracy (singular eigenvector matrix or |X X - A| too large,
// e.g. a defective matrix): such a matrix is never answered with a zero root.
[[nodiscard]] bool MatrixSquareRoot(const sparam::ComplexMatrix& A, sparam::ComplexMatrix& out,
                                    bool transposed);

// out := A^-1 (InvertComplexMatrix); a zero matrix when A is singular or not square.
sparam::ComplexMatrix& InverseOf(sparam::ComplexMatrix& out, const sparam::ComplexMatrix& A);

// A * B through BLAS (shape mismatch: reported, m x p zero matrix).
sparam::ComplexMatrix MultiplyComplexMatrices(const sparam::ComplexMatrix& A, const sparam::ComplexMatrix& B);

// y = A x (x must have A's columns; a mismatch is reported and gives zeros).
sparam::ComplexVector MultiplyComplexMatrixVector(const sparam::ComplexMatrix& A,
                                                  const sparam::ComplexVector& x);
// a + b (equal lengths); a := a + b; every element of v multiplied by z.
sparam::ComplexVector AddComplexVectors(const sparam::ComplexVector& a, const sparam::ComplexVector& b);
void AddToComplexVector(sparam::ComplexVector& a, const sparam::ComplexVector& b);
void ScaleComplexVector(sparam::ComplexVector& v, const AComplex<double>& z);
// Element-wise conjugate; (Re z, -Im z).
sparam::ComplexMatrix ConjugateComplexMatrix(const sparam::ComplexMatrix& A);
AComplex<double> Conjugate(const AComplex<double>& z);

// True when m is present, n > 0 and m is n x n.
bool IsSquareOfSize(const sparam::ComplexMatrix* m, int n);
// Every element finite (no NaN, no infinity).
bool IsFiniteComplexMatrix(const sparam::ComplexMatrix& m);
// The conjugate transpose.
sparam::ComplexMatrix ConjugateTransposeComplexMatrix(const sparam::ComplexMatrix& m);

// The rational map between a scattering matrix and a normalised immittance, by one solve (no
// explicit inverse): out := outSign (I + inSign M)^-1 (I - inSign M), the factors commuting.
// y from S and S from y: (1, 1); z from S: (-1, 1); S from z: (1, -1). Status and zero result
// as SolveComplexMatrixSystem.
[[nodiscard]] int CayleyTransform(const sparam::ComplexMatrix& M, double inSign, double outSign,
                                  sparam::ComplexMatrix& out);

// True when M is null, has no rows, or every element of column j is exactly zero (either
// sign); false when j is not a column index of a matrix with rows.
bool IsZeroColumn(const sparam::ComplexMatrix* M, int j);
