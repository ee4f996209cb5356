#pragma once
// Terminal port data of interpolated points: the propagation (Gamma) and port-impedance
// matrices of a terminal solution interpolated block by block over the solved samples, and the
// small DC helpers beside them. The DC values of a terminal solution are
// CNetworkDataSolution::ExtrapolateTerminalDataToDC (its definition lives in this file's source).
//
// Outputs already carry the solution's block layout; every sample used must have the same
// number of blocks of the same sizes (false otherwise, nothing written).

#include "basekit/math/TNT.h"
#include "sparamlib/CTerminalPortMatrix.h"

class CNetworkTerminalSolution;
class CNetworkTerminalData;

namespace sparam
{
using PortMatrixSamples = TNT::Vector<const CTerminalPortMatrix*>;
} // namespace sparam

// Both quantities at x, by sample count: 1 constant (change 1.0), 2 linear, 3 quadratic
// Lagrange, 4 or more monotone piecewise cubic Hermite (PCHIP slopes). A sample frequency hit
// exactly copies that sample and leaves change as it was. change: the largest entry modulus of
// the impedance result minus a lower-order estimate (2 samples: sample b+1; 3: the straight
// line through b+1, b+2; more: the quadratic through b, b+1, b+2). False when the counts
// differ, there is no sample, or a sample used is missing or laid out differently.
[[nodiscard]] bool InterpolateTerminalPortData(double x, CTerminalPortMatrix& gamma,
                                               CTerminalPortMatrix& impedance,
                                               const sparam::PortMatrixSamples& gammas,
                                               const sparam::PortMatrixSamples& impedances,
                                               const TNT::Vector<double>& frequencies, double& change);
[[nodiscard]] bool InterpolateTerminalPortDataConstant(double x, CTerminalPortMatrix& gamma,
                                                       CTerminalPortMatrix& impedance,
                                                       const sparam::PortMatrixSamples& gammas,
                                                       const sparam::PortMatrixSamples& impedances,
                                                       const TNT::Vector<double>& frequencies,
                                                       double& change);
[[nodiscard]] bool InterpolateTerminalPortDataLinear(double x, CTerminalPortMatrix& gamma,
                                                     CTerminalPortMatrix& impedance,
                                                     const sparam::PortMatrixSamples& gammas,
                                                     const sparam::PortMatrixSamples& impedances,
                                                     const TNT::Vector<double>& frequencies, double& change);
[[nodiscard]] bool InterpolateTerminalPortDataQuadratic(double x, CTerminalPortMatrix& gamma,
                                                        CTerminalPortMatrix& impedance,
                                                        const sparam::PortMatrixSamples& gammas,
                                                        const sparam::PortMatrixSamples& impedances,
                                                        const TNT::Vector<double>& frequencies,
                                                        double& change);

// The port impedances alone: 1 sample constant, 2 linear, more the three-point rational scheme
// around the nearest sample (an exact hit copies it).
[[nodiscard]] bool InterpolateTerminalPortMatrix(double x, CTerminalPortMatrix& impedance,
                                                 const sparam::PortMatrixSamples& impedances,
                                                 const TNT::Vector<double>& frequencies);

// PCHIP slopes at the second (S1) and third (S2) of four consecutive samples M0..M3 with
// spacings h0, h1, h2, for the real and imaginary parts of every entry separately.
void ComputeHermiteSlopes(const sparam::ComplexMatrix& M0, const sparam::ComplexMatrix& M1,
                          const sparam::ComplexMatrix& M2, const sparam::ComplexMatrix& M3, double h0,
                          double h1, double h2, sparam::ComplexMatrix& S1, sparam::ComplexMatrix& S2);

// (a - |f|) / a for a the first positive sample frequency (1 without one), 0 beyond a.
double ComputeDCBlendWeight(double frequency, const TNT::Vector<double>& frequencies);
// For x > 0: diagonal real parts of A raised to at least 0.001 x and of B to 1e-7 x in magnitude.
void ApplyDCDiagonalFloors(double x, sparam::ComplexMatrix& A, sparam::ComplexMatrix& B);

// The terminal port data of a new point of a terminal solution (the interpolation visitors'
// shared step): gamma and port impedance on the solution's block structure, interpolated over
// the solved points (both when the first solved point has both, the impedance alone when it has
// only that) or, at 0 Hz, the DC values; the change figure becomes the point's terminal
// interpolation error; the matrices the solved points carry are adopted and S is rebuilt from
// Y. False, the point's port data untouched, without solved terminal points, when a solved
// point lacks a matrix the first one has, or when the interpolation or the DC values fail.
[[nodiscard]] bool FillTerminalPortData(CNetworkTerminalSolution& solution, CNetworkTerminalData& point);
