#pragma once
// Interpolation of one network-data quantity over frequency from its samples: free functions
// without state that read the samples (non-owning pointers, one per sample frequency) and write
// only the output the caller sized.
//
//   InterpolateMatrixRational,
//   InterpolateVectorRational   diagonal rational-function tableau through all samples, every
//                               element on its own, with the last correction as error
//   InterpolateVectorQuadratic,
//   InterpolateMatrixQuadratic  quadratic Lagrange polynomial through the three samples around
//                               the nearest one
//   InterpolateVectorRational3,
//   InterpolateMatrixRational3  three-point rational extrapolation with a polynomial
//                               alternative (the smaller correction wins)
//
// Sample frequencies are ascending; the quadratic and three-point kernels take the index
// neighbours of the nearest sample as its frequency neighbours.

#include "basekit/math/TNT.h"
#include "sparamlib/ComplexMatrixFunctions.h"

namespace sparam
{
using MatrixSamples = TNT::Vector<const ComplexMatrix*>;
using VectorSamples = TNT::Vector<const ComplexVector*>;
} // namespace sparam

// Distance to a sample within which the rational tableau returns that sample exactly.
inline constexpr double kRationalExactHitDistance = 1e-6;

// value and error become N x N (N the rows of the first sample; resized when they differ). A
// sample within 1e-6 of x gives its value with error 0 (the first such sample). False when
// there is no sample, a sample is missing or too small, the frequencies are fewer than the
// samples, or the tableau meets an exactly zero denominator (entries before stay written).
bool InterpolateMatrixRational(double x, sparam::ComplexMatrix& value, const sparam::MatrixSamples& samples,
                               const TNT::Vector<double>& frequencies, sparam::ComplexMatrix& error);

// Fill every element of value (its size as given). False, value untouched, when the sample and
// frequency counts differ, fewer than 3 samples exist, or one of the three samples used is
// missing or smaller than value.
bool InterpolateVectorQuadratic(double x, sparam::ComplexVector& value, const sparam::VectorSamples& samples,
                                const TNT::Vector<double>& frequencies);
bool InterpolateMatrixQuadratic(double x, sparam::ComplexMatrix& value, const sparam::MatrixSamples& samples,
                                const TNT::Vector<double>& frequencies);

// As the quadratic kernel for its failures; a sample exactly at x is copied. When the first
// frequency is negative the three samples start at the first non-negative frequency at the
// earliest.
bool InterpolateVectorRational3(double x, sparam::ComplexVector& value, const sparam::VectorSamples& samples,
                                const TNT::Vector<double>& frequencies);

// The vector tableau (guard 1e-18 on the d column, zero test on the modulus); value and error
// take the length of the first sample.
bool InterpolateVectorRational(double x, sparam::ComplexVector& value, const sparam::VectorSamples& samples,
                               const TNT::Vector<double>& frequencies, sparam::ComplexVector& error);

// The three-point kernel on every entry of value (its size as given), without the
// negative-frequency rule; an exact hit copies that sample.
bool InterpolateMatrixRational3(double x, sparam::ComplexMatrix& value, const sparam::MatrixSamples& samples,
                                const TNT::Vector<double>& frequencies);

// One element of the three-point rational extrapolation through (x0, y0), (x1, y1), (x2, y2)
// at x (distinct from the three): the Bulirsch-Stoer first column, then the smaller of the
// rational and the polynomial correction (values below 1e-200 skip their division).
sparam::Complex RationalThreePointValue(double x, double x0, double x1, double x2, const sparam::Complex& y0,
                                        const sparam::Complex& y1, const sparam::Complex& y2);
