#include "qx3d/QxDirectSolver.h"

#if QX3D_WITH_MPI
#include <mpi.h>
#endif
#include <zmumps_c.h>

#include <mutex>

#include <omp.h>

// Thread control of OpenBLAS when that is the BLAS in use (weak: absent with other BLAS).
extern "C" void openblas_set_num_threads(int) __attribute__((weak));

namespace qx3d
{
namespace
{
constexpr int kJobInit = -1;
constexpr int kJobEnd = -2;
constexpr int kJobAnalyse = 1;
constexpr int kJobFactor = 2;
constexpr int kJobSolve = 3;
constexpr int kUseCommWorld = -987654;
constexpr int kSymmetricGeneral = 2;
constexpr int kErrorSingular = -10;
constexpr int kErrorWorkspace = -9;
constexpr int kErrorWorkspace8 = -8;

// The dense kernels of small factorisations lose more to thread start-up and spinning than
// they gain; large fronts use the OpenMP thread count.
constexpr int kThreadedBlasRows = 150000;

void SetBlasThreads(int rows)
{
    if (openblas_set_num_threads)
        openblas_set_num_threads(rows < kThreadedBlasRows ? 1 : omp_get_max_threads());
}

void EnsureMpi()
{
#if QX3D_WITH_MPI
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       int started = 0;
                       MPI_Initialized(&started);
                       if (!started)
                           MPI_Init(nullptr, nullptr);
                   });
#endif
}
} // namespace

struct CQxDirectSolver::Impl
{
    ZMUMPS_STRUC_C id{};
    std::vector<MUMPS_INT> irn, jcn;
    std::vector<mumps_double_complex> a;
    bool initialised = false;
    bool factored = false;

    int& Icntl(int i) { return id.icntl[i - 1]; }
    int Infog(int i) const { return id.infog[i - 1]; }

    ~Impl()
    {
        if (initialised)
        {
            id.job = kJobEnd;
            zmumps_c(&id);
        }
    }
};

CQxDirectSolver::CQxDirectSolver() : m_Impl(std::make_unique<Impl>()) {}
CQxDirectSolver::~CQxDirectSolver() = default;

QxStatus CQxDirectSolver::Factor(const CQxSparseMatrix& A, const QxMemoryLimits& limits, std::string& warning)
{
    EnsureMpi();
    Impl& s = *m_Impl;
    s.id.par = 1;
    s.id.sym = kSymmetricGeneral;
    s.id.comm_fortran = kUseCommWorld;
    s.id.job = kJobInit;
    zmumps_c(&s.id);
    s.initialised = true;
    s.Icntl(1) = -1; // no messages
    s.Icntl(2) = -1;
    s.Icntl(3) = -1;
    s.Icntl(4) = 0;
    s.Icntl(7) = 7;   // automatic ordering
    s.Icntl(14) = 40; // workspace margin (percent)
    s.Icntl(24) = 1;  // detect null pivots

    const int n = A.Rows();
    const auto& rs = A.RowStart();
    const auto& cols = A.Columns();
    const auto& vals = A.Values();
    s.irn.resize(cols.size());
    s.jcn.resize(cols.size());
    s.a.resize(cols.size());
    for (int r = 0; r < n; ++r)
        for (std::int64_t k = rs[static_cast<size_t>(r)]; k < rs[static_cast<size_t>(r) + 1]; ++k)
        {
            s.irn[static_cast<size_t>(k)] = r + 1;
            s.jcn[static_cast<size_t>(k)] = cols[static_cast<size_t>(k)] + 1;
            s.a[static_cast<size_t>(k)] = {vals[static_cast<size_t>(k)].real(),
                                           vals[static_cast<size_t>(k)].imag()};
        }
    s.id.n = n;
    s.id.nnz = static_cast<MUMPS_INT8>(cols.size());
    s.id.irn = s.irn.data();
    s.id.jcn = s.jcn.data();
    s.id.a = s.a.data();

    SetBlasThreads(n);
    s.id.job = kJobAnalyse;
    zmumps_c(&s.id);
    if (s.Infog(1) < 0)
        return QxStatus::Error(QxStatusCode::kSolverFailure,
                               "the analysis of the system failed (MUMPS error " +
                                   std::to_string(s.Infog(1)) + ")");
    // INFOG(17): estimated total memory (MB) of the in-core factorisation.
    m_EstimateKB = 1024.0 * s.Infog(17);
    QxStatus st = limits.Check(m_EstimateKB, warning);
    if (!st.Ok())
        return st;

    for (int attempt = 0; attempt < 4; ++attempt)
    {
        s.id.job = kJobFactor;
        zmumps_c(&s.id);
        if (s.Infog(1) == kErrorWorkspace || s.Infog(1) == kErrorWorkspace8)
        {
            s.Icntl(14) *= 2;
            continue;
        }
        break;
    }
    if (s.Infog(1) == kErrorSingular || (s.Infog(1) >= 0 && s.Infog(28) > 0))
        return QxStatus::Error(QxStatusCode::kSingularSystem,
                               "the system matrix is singular (" + std::to_string(std::max(s.Infog(28), 1)) +
                                   " null pivots): check materials, boundaries and the frequency");
    if (s.Infog(1) < 0)
        return QxStatus::Error(QxStatusCode::kSolverFailure,
                               "the factorisation failed (MUMPS error " + std::to_string(s.Infog(1)) + ")");
    m_UsedKB = 1024.0 * s.Infog(22);
    s.factored = true;
    return QxStatus::Success();
}

QxStatus CQxDirectSolver::Solve(std::vector<Complex>& rhs, int nrhs)
{
    Impl& s = *m_Impl;
    if (!s.factored)
        return QxStatus::Error(QxStatusCode::kSolverFailure, "solve before factorisation");
    if (rhs.size() != static_cast<size_t>(s.id.n) * static_cast<size_t>(nrhs))
        return QxStatus::Error(QxStatusCode::kSolverFailure, "right-hand side of the wrong size");
    static_assert(sizeof(Complex) == sizeof(mumps_double_complex));
    s.id.rhs = reinterpret_cast<mumps_double_complex*>(rhs.data());
    s.id.nrhs = nrhs;
    s.id.lrhs = s.id.n;
    s.id.job = kJobSolve;
    zmumps_c(&s.id);
    s.id.rhs = nullptr;
    if (s.Infog(1) < 0)
        return QxStatus::Error(QxStatusCode::kSolverFailure,
                               "the solution failed (MUMPS error " + std::to_string(s.Infog(1)) + ")");
    return QxStatus::Success();
}
} // namespace qx3d
