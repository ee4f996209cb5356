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

#include <list>
#include <map>
#include <vector>

class CNetworkData;
class CNetworkDataSolution;
class CNetworkMatrixEntry;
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

// ---- matrix equations (NetworkLocalFunctionsEquations.cpp) ------------------------------------

// X with A X + X B = C (A m x m, B n x n, C m x n) by Schur forms of A and B (Bartels-Stewart on
// LAPACK, no Kronecker system). False, X unchanged, when a shape does not fit, LAPACK reports a
// failure, A and -B share an eigenvalue (within the triangular solver's perturbation) or the
// result is not finite.
[[nodiscard]] bool SolveSylvesterEquation(const sparam::ComplexMatrix& A, const sparam::ComplexMatrix& B,
                                          const sparam::ComplexMatrix& C, sparam::ComplexMatrix& X);

// X (n x n) with X A X - X - C B C^T = 0 (A n x n, B k x k, C n x k; C^T the plain transpose)
// by Newton's method from A^-1 + C B C^T (C B C^T alone for a singular A), one Sylvester solve
// per step, at most kQuadraticMaxSteps steps. True when a step's correction D is small:
// |D| < 1e-8 |X| or, so that X = 0 converges too, |D| < 1e-14 (Frobenius norms). False on a
// shape mismatch (X unchanged), a failed Sylvester step or no convergence (X the last iterate).
inline constexpr int kQuadraticMaxSteps = 15;
[[nodiscard]] bool SolveQuadraticMatrixEquation(const sparam::ComplexMatrix& A,
                                                const sparam::ComplexMatrix& B,
                                                const sparam::ComplexMatrix& C, sparam::ComplexMatrix& X);

// ---- port reordering of whole solutions (NetworkLocalFunctionsReorder.cpp) ---------------------

// Puts the ports of a solution in a new order: its matrix entries become copies of newEntries
// (renumbered in list order) and every S, Y and Z matrix of every solved and interpolated point
// is permuted, new(i, j) = old(indices[i], indices[j]); a matrix a point does not hold is not
// created. All or nothing: false, the solution unchanged, for a null solution, an empty list,
// an index count other than the entry count (also reported through the assertion handler), a
// list that is not a permutation of 0 .. N-1, a newEntries list of another length or with a
// null record, or a held matrix that is not N x N.
[[nodiscard]] bool ReorderSolutionPorts(CNetworkDataSolution* solution,
                                        const std::vector<CNetworkMatrixEntry*>& newEntries,
                                        const std::vector<int>& indices);
// The same for a terminal solution, whose shared terminal block structure is permuted by the
// same indices as well (it is built from the old entries first when not yet built).
[[nodiscard]] bool ReorderTerminalSolutionPorts(CNetworkTerminalSolution* solution,
                                                const std::vector<CNetworkMatrixEntry*>& newEntries,
                                                const std::vector<int>& indices);

// ---- sweep interval ranking (NetworkLocalFunctionsRanking.cpp) ---------------------------------

// Scores every interval between neighbouring solved frequencies of a terminal solution whose
// upper end lies above *startFrequency (every interval for a null pointer), probing it at eight
// inner frequencies through the solution's own interpolation (the solution grows by the
// interpolated points): score = the accumulated error term 5 m h / span over the probes (m =
// 1.5 x the point's interpolation measure, h a tenth of the interval) plus the m of the probe
// where S changes fastest; candidate = that probe (the lower end when S does not change beyond
// rounding, 1e-10).
// ranking[score] = candidate (an equal score already present is kept). With findResonance set,
// resonanceFrequency becomes the probe of the largest |Im Y(j, j) / Re Y(j, j)| (else the
// lowest solved frequency). False with fewer than 3 solved frequencies (nothing written) or
// when a probe has no terminal point ("need terminal data!" through the assertion handler;
// intervals ranked so far stay).
[[nodiscard]] bool RankTerminalSweepIntervals(CNetworkDataSolution& solution, const double* startFrequency,
                                              bool findResonance, double& resonanceFrequency,
                                              std::map<double, double>& ranking);

// ---- equivalent conductance matrices (NetworkLocalFunctionsConductance.cpp) --------------------

namespace sparam
{
using PortGroups = std::list<std::vector<int>>;
// Which candidate ExtrapolateConductanceMatrixToDC wrote.
enum class DCConductanceFit : int
{
    kNone = 0,       // nothing written (a point's conductance failed)
    kRational = 1,   // (c0 + c1 f) / (1 - c2 f) through the three points
    kLinear = 2,     // the straight line through the first two points
    kFirstPoint = 3, // neither fit has a spectrum without negative real parts: G of P1
};
} // namespace sparam

// Ports in groups of strongly coupled ports: a pending port joins a group when |S(m, c)| > 0.1/N
// for a member m already in it (one scan of the pending ports per group). Nothing for a point
// without S.
void GroupCoupledPorts(CNetworkData& point, sparam::PortGroups& groups);
// Real N x N nodal conductance matrix of a point from its Y and Z matrices: one block per port
// group from its Z sub-matrix, the groups joined in nodal form by Re Y between them (left out
// when decouple is set, or when the joined matrix has an eigenvalue of negative real part).
// False, out untouched, for a null point or one without S, Y or Z of N x N.
[[nodiscard]] bool ComputeEquivalentConductanceMatrix(CNetworkData* point, sparam::ComplexMatrix& out,
                                                      bool decouple);
// The conductance matrix at DC from three points: the rational fit per entry when its spectrum
// has no negative real part, else the linear fit through the first two points when its has none,
// else G of the first point (fit says which). Diagonal DC values are floored at 1e-12. Result:
// the largest disagreement |linear - rational| / sqrt(G1(i,i) G1(j,j)) (0.0 when none, and 0.0
// with out untouched and fit kNone when a point's conductance fails).
double ExtrapolateConductanceMatrixToDC(CNetworkData* p1, CNetworkData* p2, CNetworkData* p3,
                                        sparam::ComplexMatrix& out, bool decouple,
                                        sparam::DCConductanceFit* fit);

// The pieces, for the tests and later users.
// Group block from the group's admittance M and Z sub-matrix K (uniform diagonal reactances:
// nodal form with the diagonal rebuilt per row; otherwise ClampAdmittanceToPassive).
[[nodiscard]] bool BuildGroupConductanceMatrix(const sparam::ComplexMatrix& M, const sparam::ComplexMatrix& K,
                                               sparam::ComplexMatrix& block);
// A passive real conductance from M: the 50-ohm S, its signed moduli symmetrised, eigenvalues
// clamped below 1 in modulus, back to admittance (symmetric, positive semi-definite). False,
// block untouched, when the 50-ohm conversion or the eigen-decomposition fails.
[[nodiscard]] bool ClampAdmittanceToPassive(const sparam::ComplexMatrix& M, sparam::ComplexMatrix& block);
// Joins the group blocks with the coupling cells (cell g + n k: rows of group g, columns of k).
void AssembleBlockNodalMatrix(const std::vector<sparam::ComplexMatrix>& blocks,
                              const std::vector<sparam::ComplexMatrix>& couplings, sparam::ComplexMatrix& out,
                              bool decouple);
// [[A, C], [D, B]] with the row sums of C taken off A's diagonal and its column sums off B's.
void JoinNodalBlocks(const sparam::ComplexMatrix& A, const sparam::ComplexMatrix& B,
                     const sparam::ComplexMatrix& C, const sparam::ComplexMatrix& D,
                     sparam::ComplexMatrix& out);
// No eigenvalue with a negative real part (true for an empty matrix, false when the
// decomposition fails).
[[nodiscard]] bool HasNoNegativeRealEigenvalue(const sparam::ComplexMatrix& m);
// m(rows[i], cols[j]) into out (resized).
void ExtractSubMatrix(const sparam::ComplexMatrix& m, const std::vector<int>& rows,
                      const std::vector<int>& cols, sparam::ComplexMatrix& out);

// ---- smoothing, passivity screening, point transfer (NetworkLocalFunctionsSmoothing.cpp) -------

// a[i] -= 2 pi when a[i] - a[i-1] > pi, += 2 pi when below -pi (one correction per element,
// against the corrected previous one).
void UnwrapPhase(TNT::Vector<double>& angles);
// The least-squares polynomial of the given degree through (x[k], y[k]), k in [first, end), in
// powers of x - x[first], evaluated at at. 0 when the range is invalid (first < 0, fewer than
// end values, fewer than degree + 1 points) or the normal equations are singular.
double EvaluateLeastSquaresPolynomial(const TNT::Vector<double>& y, const TNT::Vector<double>& x, int first,
                                      int end, int degree, double at);
sparam::Complex EvaluateComplexLeastSquaresPolynomial(const sparam::ComplexVector& y,
                                                      const TNT::Vector<double>& x, int first, int end,
                                                      int degree, double at);
// Smooths magnitude and unwrapped phase of every S entry over the solution's (solved and
// interpolated) frequencies by local least-squares polynomials of the given degree over windows
// of before + after + 1 points. Everything is computed first and then written: false, nothing
// changed, when degree < 1, before + after < degree, or a frequency has no data point. A fit
// that fails (singular normal equations) keeps that value.
[[nodiscard]] bool SmoothNetworkDataSolution(CNetworkDataSolution& solution, int degree, int before,
                                             int after);
// The largest singular value (0 when the decomposition fails or the matrix is empty).
double GetLargestSingularValue(const sparam::ComplexMatrix& m);
// Points whose S has a singular value above 1, over the solved and/or interpolated points:
// count, worst = the largest such singular value (0 when none); true when there is none.
// A point whose S cannot be had counts as a violation.
[[nodiscard]] bool CountPassivityViolations(CNetworkDataSolution& solution, int& count, double& worst,
                                            bool solvedPoints, bool interpolatedPoints);
// Copies the point of source at frequency (tolerance 1e-5) into target as a solved point: its Y
// matrix, port impedances (kind 8) and propagation constants (kind 16) from the given matrices
// or, when impedances is empty, from target's present point at that frequency; S and Z of the
// target point are then derived from the new Y. False, nothing changed, without a source point
// or its Y matrix; false also when the target point refused a port value (its Y is stored).
[[nodiscard]] bool TransferDataPoint(double frequency, CNetworkDataSolution& source,
                                     CNetworkDataSolution& target, const sparam::ComplexMatrix& impedances,
                                     const sparam::ComplexMatrix& propagationConstants);
