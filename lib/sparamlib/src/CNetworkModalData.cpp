#include "sparamlib/CNetworkModalData.h"
#include "OwnedPointer.h"

#include "DenseKernels.h"
#include "FactorCheckingCondition.h"
#include "basekit/diag/Assert.h"
#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CNetworkTerminalData.h"
#include "sparamlib/ComplexItems.h"

#include <cmath>
#include <memory>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;
using sparam::detail::AsStd;
using sparam::detail::cplx;

// =============================================================================================
// Conversion kernels
// =============================================================================================
namespace
{
using sparam::detail::CopyOrTake;
enum class Scale
{
    kNone,
    kMultiply, // element (i, j) times f_i f_j
    kDivide,   // element (i, j) divided by f_i f_j (a zero divisor gives the largest double)
};

struct Workspace
{
    std::vector<cplx> a, b, inv;
    sparam::CheckedFactors factors;
};

Workspace& ThreadWorkspace()
{
    thread_local Workspace w;
    return w;
}

// Per-entry square roots of the reference impedances.
bool RootsOf(const ComplexVector& zo, int n, std::vector<cplx>& r)
{
    if (zo.dim() != n)
        return false;
    r.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        r[static_cast<size_t>(i)] = PrincipalSqrt(zo[i]).ToStd();
    return true;
}

// Scaling factors for the chosen mode: multipliers m_i such that element (i, j) scales by
// m_i m_j; for division, 1/f_i, unless a divisor is zero (then exact is true and the
// per-element division is used).
struct Scaler
{
    Scale mode = Scale::kNone;
    const std::vector<cplx>* f = nullptr;
    std::vector<cplx> mul;
    bool exact = false;

    void Prepare()
    {
        if (mode == Scale::kNone)
            return;
        mul = *f;
        if (mode == Scale::kDivide)
        {
            for (const cplx& x : *f)
                if (x == cplx(0.0, 0.0))
                    exact = true;
            if (!exact)
                for (cplx& x : mul)
                    x = 1.0 / x;
        }
    }
    cplx Apply(cplx v, size_t i, size_t j) const
    {
        if (mode == Scale::kNone)
            return v;
        if (exact)
            return (AComplex<double>(v) / (AComplex<double>((*f)[i]) * AComplex<double>((*f)[j]))).ToStd();
        return v * mul[i] * mul[j];
    }
};

Scaler ScaleBy(Scale mode, const std::vector<cplx>* f)
{
    Scaler s;
    s.mode = mode;
    s.f = f;
    return s;
}

// out = (a0 I + a1 W)^-1 (b0 I + b1 W), W = M scaled by inScale, then scaled by outScale.
// All matrices n x n. The two factors are functions of one matrix and commute, so the
// row-major array (the transpose in LAPACK's column-major view) can be used as it is:
// solving with W^T yields X^T, whose column-major array is X in row-major order.
bool RationalConvert(const ComplexMatrix& M, Scaler inScale, double a0, double a1, double b0, double b1,
                     Scaler outScale, ComplexMatrix& out)
{
    const int n = M.num_rows();
    if (n <= 0 || M.num_cols() != n)
        return false;
    inScale.Prepare();
    outScale.Prepare();
    Workspace& w = ThreadWorkspace();
    const size_t nn = static_cast<size_t>(n) * n;
    w.a.resize(nn);
    w.b.resize(nn);
    const cplx* m = AsStd(M.data());
    for (size_t i = 0; i < static_cast<size_t>(n); ++i)
        for (size_t j = 0; j < static_cast<size_t>(n); ++j)
        {
            const size_t k = i * n + j;
            const cplx v = inScale.Apply(m[k], i, j);
            w.a[k] = a1 * v;
            w.b[k] = b1 * v;
        }
    for (size_t i = 0; i < static_cast<size_t>(n); ++i)
    {
        w.a[i * n + i] += a0;
        w.b[i * n + i] += b0;
    }
    if (sparam::FactorCheckingCondition(n, w.a.data(), w.factors) != sparam::kFactored)
        return false;
    if (sparam::SolveWithFactors('N', n, n, w.a.data(), w.factors, w.b.data()) != 0)
        return false;
    for (const cplx& x : w.b)
        if (!std::isfinite(x.real()) || !std::isfinite(x.imag()))
            return false;
    if (out.num_rows() != n || out.num_cols() != n)
        out.newsize(n, n);
    cplx* o = AsStd(out.data());
    if (outScale.mode == Scale::kNone)
        std::memcpy(static_cast<void*>(o), w.b.data(), nn * sizeof(cplx));
    else
        for (size_t i = 0; i < static_cast<size_t>(n); ++i)
            for (size_t j = 0; j < static_cast<size_t>(n); ++j)
                o[i * n + j] = outScale.Apply(w.b[i * n + j], i, j);
    return true;
}
} // namespace

namespace sparam
{
bool ConvertSToY(const ComplexMatrix& S, const ComplexVector& zo, ComplexMatrix& Y)
{
    std::vector<cplx> r;
    if (!RootsOf(zo, S.num_rows(), r))
        return false;
    // y = (I + S)^-1 (I - S); Y_ij = y_ij / (r_i r_j)
    return RationalConvert(S, {}, 1, 1, 1, -1, ScaleBy(Scale::kDivide, &r), Y);
}

bool ConvertSToZ(const ComplexMatrix& S, const ComplexVector& zo, ComplexMatrix& Z)
{
    std::vector<cplx> r;
    if (!RootsOf(zo, S.num_rows(), r))
        return false;
    // z = (I - S)^-1 (I + S); Z_ij = z_ij r_i r_j
    return RationalConvert(S, {}, 1, -1, 1, 1, ScaleBy(Scale::kMultiply, &r), Z);
}

bool ConvertYToS(const ComplexMatrix& Y, const ComplexVector& zo, ComplexMatrix& S)
{
    std::vector<cplx> r;
    if (!RootsOf(zo, Y.num_rows(), r))
        return false;
    // y_ij = Y_ij r_i r_j; S = (I + y)^-1 (I - y)
    return RationalConvert(Y, ScaleBy(Scale::kMultiply, &r), 1, 1, 1, -1, {}, S);
}

bool ConvertZToS(const ComplexMatrix& Z, const ComplexVector& zo, ComplexMatrix& S)
{
    std::vector<cplx> r;
    if (!RootsOf(zo, Z.num_rows(), r))
        return false;
    // z_ij = Z_ij / (r_i r_j); S = (z + I)^-1 (z - I)
    return RationalConvert(Z, ScaleBy(Scale::kDivide, &r), 1, 1, -1, 1, {}, S);
}

bool InvertImmittance(const ComplexMatrix& M, ComplexMatrix& inverse)
{
    return RationalConvert(M, {}, 0, 1, 1, 0, {}, inverse);
}
} // namespace sparam

// =============================================================================================
// CNetworkModalData
// =============================================================================================

CNetworkModalData::CNetworkModalData() = default;

CNetworkModalData::CNetworkModalData(CNetworkDataSolution* solution, double frequency)
    : CNetworkData(solution, frequency)
{
}

// The members copy themselves (deep copies; the post-processed copy is not carried over); only
// the owned terminal view needs this point to stand for.
CNetworkModalData::CNetworkModalData(const CNetworkModalData& other)
    : CNetworkData(other), m_AttachedTerminalData(other.m_AttachedTerminalData), m_Gamma(other.m_Gamma),
      m_PortImpedance(other.m_PortImpedance), m_TerminalTransform(other.m_TerminalTransform)
{
    CloneTerminalDataFrom(other);
}

CNetworkModalData& CNetworkModalData::operator=(const CNetworkModalData& other)
{
    if (this == &other)
        return *this;
    CNetworkData::operator=(other);
    m_Gamma = other.m_Gamma;
    m_PortImpedance = other.m_PortImpedance;
    m_TerminalTransform = other.m_TerminalTransform;
    m_AttachedTerminalData = other.m_AttachedTerminalData;
    m_PostprocessedData = other.m_PostprocessedData; // empties it
    CloneTerminalDataFrom(other);
    return *this;
}

CNetworkModalData::~CNetworkModalData() = default;

void CNetworkModalData::CloneTerminalDataFrom(const CNetworkModalData& other)
{
    // The copy stands for this point, not for the source.
    m_TerminalData.reset(other.m_TerminalData ? other.m_TerminalData->CloneTerminalData() : nullptr);
    if (m_TerminalData)
        m_TerminalData->SetSourceModalData(this);
}

// ---- block ---------------------------------------------------------------------------------
bool CNetworkModalData::WriteBlock(io::CBlock& block) const
{
    if (!CNetworkData::WriteBlock(block))
        return false;
    if (m_PortImpedance)
        block.Append(WriteComplexVectorItem(*m_PortImpedance, "PortImpedance"));
    if (m_Gamma)
        block.Append(WriteComplexVectorItem(*m_Gamma, "Gamma"));
    if (m_TerminalTransform)
        block.Append(WriteComplexMatrixItem(*m_TerminalTransform, "TerminalTransform"));
    return true;
}

io::ReadError CNetworkModalData::Read(const io::CBlock& block)
{
    io::ReadError r = CNetworkData::Read(block);
    if (r != io::kNoError && r != io::kNotMade)
        return r;
    const int n = GetMatrixSize();
    if (n <= 0)
        return r;
    for (auto [key, slot] : {std::pair{"PortImpedance", &m_PortImpedance}, std::pair{"Gamma", &m_Gamma}})
    {
        if (!ReadOwnedVectorMember(block, key, *slot, n, m_Solution))
            r = io::kNotMade;
    }
    if (!ReadOwnedMatrixMember(block, "TerminalTransform", m_TerminalTransform, n, m_Solution))
        r = io::kNotMade;
    block.ResetFound();
    return r;
}

// ---- conversions on request ----------------------------------------------------------------

ComplexMatrix* CNetworkModalData::GetSMatrix(bool compute)
{
    if (!compute || m_SMatrix)
        return m_SMatrix.get();
    if (!m_YMatrix && !m_ZMatrix)
        return nullptr;
    const int n = GetMatrixSize();
    const ComplexVector* zo = GetPortImpedance();
    if (n <= 0 || !zo || zo->dim() != n)
        return nullptr;
    auto s = std::make_unique<ComplexMatrix>();
    const bool ok = m_YMatrix
                        ? (IsSquareOfSize(m_YMatrix.get(), n) && sparam::ConvertYToS(*m_YMatrix, *zo, *s))
                        : (IsSquareOfSize(m_ZMatrix.get(), n) && sparam::ConvertZToS(*m_ZMatrix, *zo, *s));
    if (!ok)
        return nullptr;
    m_SMatrix = s.release();
    m_SDerived = true;
    CarryToTerminal(m_SMatrix.get(), kQuantityS);
    return m_SMatrix.get();
}

ComplexMatrix* CNetworkModalData::GetYMatrix(bool compute)
{
    if (!compute || m_YMatrix)
        return m_YMatrix.get();
    const int n = GetMatrixSize();
    if (n <= 0 || (!m_SMatrix && !m_ZMatrix))
        return nullptr;
    if (m_SMatrix && !IsSquareOfSize(m_SMatrix.get(), n))
        return nullptr;
    const ComplexVector* zo = GetPortImpedance();
    auto y = std::make_unique<ComplexMatrix>();
    bool ok = false;
    if (m_SMatrix && zo && zo->dim() == n)
        ok = sparam::ConvertSToY(*m_SMatrix, *zo, *y);
    else if (IsSquareOfSize(m_ZMatrix.get(), n))
        ok = sparam::InvertImmittance(*m_ZMatrix, *y);
    if (!ok)
        return nullptr;
    m_YMatrix = y.release();
    m_YDerived = true;
    CarryToTerminal(m_YMatrix.get(), kQuantityY);
    return m_YMatrix.get();
}

ComplexMatrix* CNetworkModalData::GetZMatrix(bool compute)
{
    if (!compute || m_ZMatrix)
        return m_ZMatrix.get();
    const int n = GetMatrixSize();
    if (n <= 0 || (!m_SMatrix && !m_YMatrix))
        return nullptr;
    if (m_SMatrix && !IsSquareOfSize(m_SMatrix.get(), n))
        return nullptr;
    const ComplexVector* zo = GetPortImpedance();
    auto z = std::make_unique<ComplexMatrix>();
    bool ok = false;
    if (m_SMatrix && zo && zo->dim() == n)
        ok = sparam::ConvertSToZ(*m_SMatrix, *zo, *z);
    else if (IsSquareOfSize(m_YMatrix.get(), n))
        ok = sparam::InvertImmittance(*m_YMatrix, *z);
    if (!ok)
        return nullptr;
    m_ZMatrix = z.release();
    m_ZDerived = true;
    CarryToTerminal(m_ZMatrix.get(), kQuantityZ);
    return m_ZMatrix.get();
}

// ---- element access ------------------------------------------------------------------------
void CNetworkModalData::SetPortImpedanceVector(ComplexVector* v, bool copy)
{
    CopyOrTake(m_PortImpedance, v, copy);
}
void CNetworkModalData::SetGammaVector(ComplexVector* v, bool copy)
{
    CopyOrTake(m_Gamma, v, copy);
}

namespace
{
void StoreVectorElement(sparam::DeepCopyPtr<ComplexVector>& v, int n, int index, const Complex& value)
{
    if (n <= 0 || index < 0 || index >= n)
        return;
    if (!v)
        v.reset(new ComplexVector(n));
    if (index < v->dim())
        (*v)[index] = value;
}
} // namespace

void CNetworkModalData::SetPortImpedance(int index, const Complex& value)
{
    StoreVectorElement(m_PortImpedance, GetMatrixSize(), index, value);
}

void CNetworkModalData::SetGamma(int index, const Complex& value)
{
    StoreVectorElement(m_Gamma, GetMatrixSize(), index, value);
}

void CNetworkModalData::SetTerminalTransform(const ComplexMatrix& T)
{
    if (m_TerminalTransform)
        *m_TerminalTransform = T;
    else
        m_TerminalTransform.reset(new ComplexMatrix(T));
}

bool CNetworkModalData::SetElement(const NetworkQuantityKind& kind, const Complex& value, int row, int col)
{
    const int n = GetMatrixSize();
    if (n <= 0)
        return false;
    if (kind == kQuantityPortImpedance || kind == kQuantityGamma)
    {
        if (row < 0 || row >= n)
            return false;
        if (row == col)
            StoreVectorElement(kind == kQuantityPortImpedance ? m_PortImpedance : m_Gamma, n, row, value);
        return true;
    }
    if (kind == kQuantityS || kind == kQuantityY || kind == kQuantityZ || kind == kQuantityVSWR)
        return CNetworkData::SetElement(kind, value, row, col);
    return false;
}

bool CNetworkModalData::SetVectorElement(const NetworkQuantityKind& kind, const Complex& value, int index)
{
    return SetElement(kind, value, index, index);
}

Complex CNetworkModalData::GetElement(const NetworkQuantityKind& kind, int row, int col)
{
    if (GetMatrixSize() <= 0)
        return Complex(0.0, 0.0);
    switch (kind)
    {
    case kQuantityS:
    case kQuantityY:
    case kQuantityZ:
    case kQuantityVSWR:
        return CNetworkData::GetElement(kind, row, col);
    case kQuantityPortImpedance:
    case kQuantityGamma:
    {
        const ComplexVector* v = kind == kQuantityPortImpedance ? m_PortImpedance.get() : m_Gamma.get();
        if (row != col || !v || row < 0 || row >= v->dim())
            return Complex(0.0, 0.0);
        return (*v)[row];
    }
    case kQuantityTerminalS:
    case kQuantityTerminalY:
    case kQuantityTerminalZ:
    case kQuantityTerminalPortImpedance:
    case kQuantityTerminalGamma:
    {
        CNetworkTerminalData* t = GetTerminalData(true);
        if (!t)
            return Complex(0.0, 0.0);
        const NetworkQuantityKind mapped = kind == kQuantityTerminalS               ? kQuantityS
                                           : kind == kQuantityTerminalY             ? kQuantityY
                                           : kind == kQuantityTerminalZ             ? kQuantityZ
                                           : kind == kQuantityTerminalPortImpedance ? kQuantityPortImpedance
                                                                                    : kQuantityGamma;
        return t->GetElement(mapped, row, col);
    }
    default:
        return Complex(0.0, 0.0);
    }
}

Complex CNetworkModalData::GetVectorElement(const NetworkQuantityKind& kind, int index)
{
    return GetElement(kind, index, index);
}

// ---- terminal view ---------------------------------------------------------------------------
namespace
{
// T diag(v) T^-1.
ComplexMatrix SimilarDiagonal(const ComplexMatrix& T, const ComplexVector& v, const ComplexMatrix& tinv)
{
    ComplexMatrix td(T);
    const int n = T.num_rows();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            td[i][j] = td[i][j] * v[j];
    return MultiplyComplexMatrices(td, tinv);
}

bool TransformUsable(const ComplexMatrix* T, int n, ComplexMatrix& tinv)
{
    return n > 0 && T && T->num_rows() == n && T->num_cols() == n && InvertComplexMatrix(*T, tinv) == 0;
}
} // namespace

void CNetworkModalData::SetTerminalDataSlot(CNetworkTerminalData* data)
{
    if (data == m_TerminalData.get())
        return;
    m_TerminalData.reset(data);
    if (m_TerminalData)
        m_TerminalData->SetSourceModalData(this);
}

CNetworkTerminalData* CNetworkModalData::GetTerminalData(bool create)
{
    if (m_AttachedTerminalData)
        return m_AttachedTerminalData;
    if (!create || m_TerminalData)
        return m_TerminalData.get();
    const int n = GetMatrixSize();
    ComplexMatrix tinv;
    if (!TransformUsable(m_TerminalTransform.get(), n, tinv))
        return nullptr; // no transform, or one that cannot map back
    m_TerminalData.reset(new CNetworkTerminalData(m_Solution, m_Frequency));
    m_TerminalData->SetSourceModalData(this);
    m_TerminalData->SetDataType(m_DataType);
    RefreshTerminalData();
    return m_TerminalData.get();
}

void CNetworkModalData::RefreshTerminalData()
{
    const int n = GetMatrixSize();
    ComplexMatrix tinv;
    if (!m_TerminalData || !TransformUsable(m_TerminalTransform.get(), n, tinv))
        return;
    const ComplexMatrix& T = *m_TerminalTransform;
    const TerminalBlockStructurePtr structure = CNetworkTerminalData::MakeOwnerStructure(m_Solution, n);
    auto portMatrix = [&](const ComplexVector* v, const CTerminalPortMatrix* existing) -> CTerminalPortMatrix*
    {
        if (!v || v->dim() != n)
            return nullptr;
        auto m = std::make_unique<CTerminalPortMatrix>(existing && existing->GetMatrixSize() == n &&
                                                               existing->GetStructure()
                                                           ? *existing
                                                           : CTerminalPortMatrix(structure));
        if (!m->SetFromFullMatrix(SimilarDiagonal(T, *v, tinv)))
            return nullptr;
        return m.release();
    };
    m_TerminalData->SetGammaMatrix(portMatrix(m_Gamma.get(), m_TerminalData->GetGammaMatrix()), false);
    m_TerminalData->SetPortImpedanceMatrix(
        portMatrix(GetPortImpedance(), m_TerminalData->GetPortImpedanceMatrix()), false);
    m_TerminalData->SetTransform(&T);
    m_TerminalData->SetSMatrix(nullptr);
    m_TerminalData->SetYMatrix(nullptr);
    m_TerminalData->SetZMatrix(nullptr);
    for (auto [m, kind] : {std::pair{m_SMatrix.get(), kQuantityS}, std::pair{m_YMatrix.get(), kQuantityY},
                           std::pair{m_ZMatrix.get(), kQuantityZ}})
        if (m && m->num_rows() == n && m->num_cols() == n)
        {
            auto out = std::make_unique<ComplexMatrix>(
                MultiplyComplexMatrices(MultiplyComplexMatrices(T, *m), tinv));
            if (kind == kQuantityS)
                m_TerminalData->SetSMatrix(out.release(), false);
            else if (kind == kQuantityY)
                m_TerminalData->SetYMatrix(out.release(), false);
            else
                m_TerminalData->SetZMatrix(out.release(), false);
        }
    for (NetworkQuantityKind k : {kQuantityS, kQuantityY, kQuantityZ})
        m_TerminalData->SetDerived(k, false);
}

void CNetworkModalData::CarryToTerminal(const ComplexMatrix* M, NetworkQuantityKind kind)
{
    const int n = GetMatrixSize();
    ComplexMatrix tinv;
    if (!m_TerminalData || !M || !TransformUsable(m_TerminalTransform.get(), n, tinv))
        return;
    auto out = std::make_unique<ComplexMatrix>(
        MultiplyComplexMatrices(MultiplyComplexMatrices(*m_TerminalTransform, *M), tinv));
    if (kind == kQuantityS)
        m_TerminalData->SetSMatrix(out.release(), false);
    else if (kind == kQuantityY)
        m_TerminalData->SetYMatrix(out.release(), false);
    else if (kind == kQuantityZ)
        m_TerminalData->SetZMatrix(out.release(), false);
    m_TerminalData->SetDerived(kind, false);
}

void CNetworkModalData::SetPostprocessedData(CNetworkData* data)
{
    if (data != m_PostprocessedData.get())
        m_PostprocessedData.reset(data);
}

CNetworkData* CNetworkModalData::GetPostprocessedPoint()
{
    return m_PostprocessedData ? m_PostprocessedData.get() : this;
}

uint32_t CNetworkModalData::GetMemorySize() const
{
    const uint64_t n = static_cast<uint64_t>(GetMatrixSize());
    uint64_t bytes = CNetworkData::GetMemorySize();
    if (m_Gamma)
        bytes += 16 * static_cast<uint64_t>(m_Gamma->dim());
    if (m_PortImpedance)
        bytes += 16 * static_cast<uint64_t>(m_PortImpedance->dim());
    if (m_TerminalTransform)
        bytes += 16 * n * n;
    if (m_PostprocessedData)
        bytes += m_PostprocessedData->GetMemorySize();
    return bytes > 0xffffffffull ? 0xffffffffu : static_cast<uint32_t>(bytes);
}

void CNetworkModalData::ConvertToTerminal(const ComplexMatrix& M, ComplexMatrix* out) const
{
    if (!m_TerminalTransform || !out)
        return;
    ComplexMatrix tinv;
    if (InvertComplexMatrix(*m_TerminalTransform, tinv) != 0)
        return;
    *out = MultiplyComplexMatrices(MultiplyComplexMatrices(*m_TerminalTransform, M), tinv);
}

void CNetworkModalData::ConvertVectorToTerminal(const ComplexVector& v, ComplexVector& out) const
{
    const int n = v.dim();
    if (out.dim() != n)
        out.newsize(n);
    out = Complex(0.0, 0.0);
    if (!m_TerminalTransform || m_TerminalTransform->num_rows() != n || m_TerminalTransform->num_cols() != n)
        return;
    ComplexMatrix tinv;
    if (InvertComplexMatrix(*m_TerminalTransform, tinv) != 0)
        return;
    const ComplexMatrix& T = *m_TerminalTransform;
    for (int i = 0; i < n; ++i)
    {
        Complex sum(0.0, 0.0);
        for (int k = 0; k < n; ++k)
            sum += T[i][k] * v[k] * tinv[k][i];
        out[i] = sum;
    }
}
