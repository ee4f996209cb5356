#pragma once
// Eigenvalues and (on request) right eigenvectors of a general square matrix: the one
// eigen-decomposition every matrix function of the network data goes through.
//
// LAPACK chain: balance (optional), Hessenberg reduction, its unitary (orthogonal) factor, Schur
// form with Schur vectors, eigenvectors of the triangular factor back-transformed, balancing
// undone. Each eigenvector column is scaled to unit Euclidean norm; with orthogonalise set,
// columns of eigenvalues closer than 1e-14 are made orthogonal (Gram-Schmidt, column by column).
//
// Real matrices give complex eigenvalues and LAPACK's real eigenvector layout: a conjugate pair
// occupies two consecutive columns (real part, imaginary part), each scaled to unit norm on its
// own.
//
// False when the matrix is empty, not square, holds a value that is not finite, or a LAPACK step
// reports a non-zero status; the outputs are then left as they were. Without vectors only the
// eigenvalues are written.

#include "basekit/math/AComplex.h"
#include "basekit/math/TNT.h"

[[nodiscard]] bool ComputeEigenDecomposition(const TNT::Matrix<AComplex<double>>& A,
                                             TNT::Vector<AComplex<double>>& values,
                                             TNT::Matrix<AComplex<double>>& vectors, bool wantVectors,
                                             bool balance, bool orthogonalise);
[[nodiscard]] bool ComputeEigenDecomposition(const TNT::Matrix<AComplex<float>>& A,
                                             TNT::Vector<AComplex<float>>& values,
                                             TNT::Matrix<AComplex<float>>& vectors, bool wantVectors,
                                             bool balance, bool orthogonalise);
[[nodiscard]] bool ComputeEigenDecomposition(const TNT::Matrix<double>& A,
                                             TNT::Vector<AComplex<double>>& values,
                                             TNT::Matrix<double>& vectors, bool wantVectors, bool balance);
[[nodiscard]] bool ComputeEigenDecomposition(const TNT::Matrix<float>& A,
                                             TNT::Vector<AComplex<float>>& values,
                                             TNT::Matrix<float>& vectors, bool wantVectors, bool balance);
