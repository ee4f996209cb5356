#pragma once
// Direct solution of the complex symmetric system with MUMPS (symmetric mode): analysis, the
// memory estimate checked against the limits, factorisation once, then any number of
// right-hand sides solved together.

#include "qx3d/QxMemoryLimits.h"
#include "qx3d/QxSparseMatrix.h"

#include <memory>
#include <string>
#include <vector>

namespace qx3d
{
class CQxDirectSolver
{
public:
    CQxDirectSolver();
    ~CQxDirectSolver();
    CQxDirectSolver(const CQxDirectSolver&) = delete;
    CQxDirectSolver& operator=(const CQxDirectSolver&) = delete;

    // Analysis and factorisation. A hard-limit excess refuses before factoring; a soft-limit
    // excess factors and leaves the warning in warning. A numerically singular matrix fails
    // with kSingularSystem.
    QxStatus Factor(const CQxSparseMatrix& A, const QxMemoryLimits& limits, std::string& warning);
    // rhs: nrhs columns of length n, column after column; overwritten by the solutions.
    QxStatus Solve(std::vector<Complex>& rhs, int nrhs);

    // Memory of the factorisation estimated by the analysis (kB), and what it used.
    double EstimatedKBytes() const { return m_EstimateKB; }
    double UsedKBytes() const { return m_UsedKB; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    double m_EstimateKB = 0.0;
    double m_UsedKB = 0.0;
};
} // namespace qx3d
