#pragma once
// Resonances of a closed structure: the lowest modes above a minimum frequency of the pencil
//     K x = k^2 M x,  K = (mu^-1 curl, curl), M = (eps ., .)
// by shift-and-invert Arnoldi (ARPACK) at sigma = k_min^2 with MUMPS factoring K - sigma M.
// The operator (K - sigma M)^-1 M maps the gradient null space (k^2 = 0) to -1 / sigma and
// every mode above k_min to a positive value, so asking for the eigenvalues of largest real
// part leaves the null space out. Lossy materials give a complex k (Q = Re k / (2 Im k));
// finite-conductivity walls are held perfect in the pencil and their loss is added by
// perturbation, Q_wall = omega W / P_wall with the wall loss 1/2 Rs |H_t|^2 of the mode.

#include "qx3d/QxMemoryLimits.h"
#include "qx3d/QxMesh.h"
#include "qx3d/QxProblem.h"

#include <vector>

namespace qx3d
{
struct QxEigenMode
{
    Complex frequency{}; // Hz; the imaginary part from the volume loss
    double q = 0.0;      // total Q (infinite for a lossless mode)
    double qVolume = 0.0;
    double qWalls = 0.0;
};

struct QxEigenResult
{
    int unknowns = 0;
    std::vector<QxEigenMode> modes;
    double factorSeconds = 0.0;
    double arnoldiSeconds = 0.0; // the eigensolver's iterations, the inner solves included
    int operatorApplications = 0;
};

class CQxEigenSolver
{
public:
    // The problem's frequency (when above 0) evaluates the frequency-dependent material
    // losses; else the minimum frequency does. Its ports must be empty.
    CQxEigenSolver(const CQxMesh& mesh, QxProblem problem);

    QxStatus Solve(int modes, double minFrequency, const QxMemoryLimits& limits, QxEigenResult& result);

private:
    const CQxMesh& m_Mesh;
    QxProblem m_Problem;
};
} // namespace qx3d
