#include "sparamlib/CQuexModalData.h"
#include "OwnedPointer.h"

#include "basekit/diag/Assert.h"
#include "basekit/sys/Environment.h"
#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CNetworkPostprocSetup.h"
#include "sparamlib/CQuexTerminalData.h"
#include "sparamlib/ComplexItems.h"
#if __has_include("sparamlib/CNetworkModalSolution.h")
#include "sparamlib/CNetworkModalSolution.h"
#endif

#include <cmath>
#include <limits>
#include <memory>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
using sparam::detail::CopyOrTake;
using sparam::detail::StoreSizedMember;
constexpr double kSqrt2 = 1.4142135623730951;

ComplexMatrix Transpose(const ComplexMatrix& m)
{
    return TNT::transpose(m);
}

ComplexMatrix Mul(const ComplexMatrix& a, const ComplexMatrix& b)
{
    return MultiplyComplexMatrices(a, b);
}

// diag(v) as the row scaling of M (left) or the column scaling (right).
ComplexMatrix ScaleRows(const ComplexVector& v, const ComplexMatrix& M)
{
    ComplexMatrix r(M);
    for (int i = 0; i < r.num_rows(); ++i)
        for (int j = 0; j < r.num_cols(); ++j)
            r[i][j] = v[i] * r[i][j];
    return r;
}

Complex Exp(const Complex& x)
{
    const double m = std::exp(x.re);
    return Complex(m * std::cos(x.im), m * std::sin(x.im));
}

double MaxAbs(const ComplexMatrix& m)
{
    double r = 0.0;
    for (const Complex& e : m)
        r = std::max(r, std::fabs(e.re) + std::fabs(e.im));
    return r;
}

// Principal square root of A. The product form of the Denman-Beavers iteration
// (M -> (I + (M + M^-1) / 2) / 2, X -> X (I + M^-1) / 2, from M = X = A) converges to it
// quadratically when A has no eigenvalue on the closed negative real axis, with one inversion
// and one product per step; the result is accepted only when X X = A to working accuracy.
// Otherwise (slow or no convergence) the eigen-decomposition of MatrixSquareRoot decides.
bool PrincipalMatrixRoot(const ComplexMatrix& A, ComplexMatrix& X)
{
    const int n = A.num_rows();
    const double scale = MaxAbs(A);
    if (n > 0 && scale > 0.0 && std::isfinite(scale))
    {
        ComplexMatrix M(A), Y(A), Mi;
        bool finishing = false; // one more step once M is near I (quadratic convergence)
        for (int k = 0; k < 40; ++k)
        {
            if (InvertComplexMatrix(M, Mi) != 0)
                break;
            ComplexMatrix half = AffineComplexMatrix(0.5, 0.5, Mi); // (I + M^-1) / 2
            Y = Mul(Y, half);
            double dev = 0.0;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                {
                    Complex& e = M[i][j];
                    e = (e + Mi[i][j]) * 0.25;
                    if (i == j)
                        e += 0.5;
                    const Complex d = i == j ? e - 1.0 : e;
                    dev = std::max(dev, std::fabs(d.re) + std::fabs(d.im));
                }
            if (!IsFiniteComplexMatrix(Y))
                break;
            if (finishing)
            {
                const ComplexMatrix check = Mul(Y, Y) - A;
                if (MaxAbs(check) <= 1e-11 * scale)
                {
                    X = std::move(Y);
                    return true;
                }
                break;
            }
            finishing = dev < 1e-9;
        }
    }
    return MatrixSquareRoot(A, X, false);
}

void StoreVectorElement(sparam::DeepCopyPtr<ComplexVector>& v, int n, int index, const Complex& value)
{
    if (!v)
        v.reset(new ComplexVector(n));
    if (index >= 0 && index < v->dim())
        (*v)[index] = value;
}

void StoreMatrixElement(sparam::DeepCopyPtr<ComplexMatrix>& m, int n, int row, int col, const Complex& value)
{
    if (!m)
        m.reset(new ComplexMatrix(n, n));
    if (row >= 0 && col >= 0 && row < m->num_rows() && col < m->num_cols())
        (*m)[row][col] = value;
}

Complex VectorElement(const ComplexVector* v, int i)
{
    return v && i >= 0 && i < v->dim() ? (*v)[i] : Complex(0.0, 0.0);
}

Complex MatrixElement(const ComplexMatrix* m, int r, int c)
{
    return m && r >= 0 && c >= 0 && r < m->num_rows() && c < m->num_cols() ? (*m)[r][c] : Complex(0.0, 0.0);
}

// Mode counts of the owner's ports in port order; one mode per entry for other owners.
bool PortModeCounts(const CNetworkDataSolution* solution, int n, std::vector<int>& counts)
{
    counts.clear();
    if (const auto* modal = dynamic_cast<const CNetworkModalSolution*>(solution))
    {
        for (int p = 0; p < modal->GetNumPorts(); ++p)
            counts.push_back(modal->GetNumModes(p));
    }
    else
        counts.assign(static_cast<size_t>(n), 1);
    int total = 0;
    for (int c : counts)
    {
        if (c < 0)
            return false;
        total += c;
    }
    return total == n;
}

bool IsPermutation(const std::vector<int>* p, int n)
{
    if (!p || static_cast<int>(p->size()) != n)
        return false;
    std::vector<bool> seen(static_cast<size_t>(n), false);
    for (int i : *p)
    {
        if (i < 0 || i >= n || seen[static_cast<size_t>(i)])
            return false;
        seen[static_cast<size_t>(i)] = true;
    }
    return true;
}
} // namespace

// =============================================================================================
// Construction
// =============================================================================================
CQuexModalData::CQuexModalData() = default;

CQuexModalData::CQuexModalData(CNetworkDataSolution* solution, double frequency)
    : CNetworkModalData(solution, frequency)
{
}

// The members copy themselves (deep copies).
CQuexModalData::CQuexModalData(const CQuexModalData& other) = default;
CQuexModalData& CQuexModalData::operator=(const CQuexModalData& other) = default;
CQuexModalData::~CQuexModalData() = default;

IQuexModalDataOwner* CQuexModalData::Owner() const
{
    return dynamic_cast<IQuexModalDataOwner*>(m_Solution);
}

// =============================================================================================
// Block
// =============================================================================================
bool CQuexModalData::WriteBlock(io::CBlock& block) const
{
    if (!CNetworkModalData::WriteBlock(block))
        return false;
    if (m_Zpi)
        block.Append(WriteComplexVectorItem(*m_Zpi, "Zpi"));
    if (m_Zpv)
        block.Append(WriteComplexVectorItem(*m_Zpv, "Zpv"));
    if (m_Zvi)
        block.Append(WriteComplexVectorItem(*m_Zvi, "Zvi"));
    if (m_TMatrix)
        block.Append(WriteComplexMatrixItem(*m_TMatrix, "TerminalTMatrix"));
    if (const ComplexMatrix* p = m_PersistedPMatrix ? m_PersistedPMatrix.get() : m_PMatrix.get())
        block.Append(WriteComplexMatrixItem(*p, "TerminalPMatrix"));
    if (m_RMatrix)
    {
        block.Append(WriteComplexMatrixItem(*m_RMatrix, "TerminalRMatrix"));
        block.Add("ConvertedFromUnmatchedTerminalMatrices", m_ConvertedFromUnmatchedTerminalMatrices);
    }
    return true;
}

io::ReadError CQuexModalData::Read(const io::CBlock& block)
{
    io::ReadError r = CNetworkModalData::Read(block);
    if (r != io::kNoError && r != io::kNotMade)
        return r;
    const int n = GetMatrixSize();
    if (n <= 0)
        return r;
    for (auto [key, slot] : {std::pair{"Zpi", &m_Zpi}, std::pair{"Zpv", &m_Zpv}, std::pair{"Zvi", &m_Zvi}})
    {
        if (!ReadOwnedVectorMember(block, key, *slot, n, m_Solution))
            r = io::kNotMade;
    }
    for (auto [key, slot] :
         {std::pair{"TerminalTMatrix", &m_TMatrix}, std::pair{"TerminalPMatrix", &m_PMatrix},
          std::pair{"TerminalRMatrix", &m_RMatrix}})
    {
        if (!ReadOwnedMatrixMember(block, key, *slot, n, m_Solution))
            r = io::kNotMade;
    }
    if (block.FindItem("TerminalPMatrix"))
        m_PersistedPMatrix.reset(); // the P just read is the one to keep
    bool converted = m_ConvertedFromUnmatchedTerminalMatrices;
    if (block.Query("ConvertedFromUnmatchedTerminalMatrices", converted))
        m_ConvertedFromUnmatchedTerminalMatrices = converted;
    block.ResetFound();
    return r;
}

// =============================================================================================
// Matrices and impedances
// =============================================================================================
ComplexMatrix* CQuexModalData::GetSMatrix(bool compute)
{
    if (m_SMatrix || !compute || !GetPortImpedance())
        return m_SMatrix.get();
    return CNetworkModalData::GetSMatrix(true);
}

ComplexMatrix* CQuexModalData::GetYMatrix(bool compute)
{
    if (m_YMatrix || !compute || !GetPortImpedance())
        return m_YMatrix.get();
    return CNetworkModalData::GetYMatrix(true);
}

ComplexMatrix* CQuexModalData::GetZMatrix(bool compute)
{
    if (m_ZMatrix || !compute || !GetPortImpedance())
        return m_ZMatrix.get();
    return CNetworkModalData::GetZMatrix(true);
}

const ComplexVector* CQuexModalData::GetPortImpedance() const
{
    if (m_PortImpedance)
        return m_PortImpedance.get();
    const IQuexModalDataOwner* owner = Owner();
    const int preferred = owner ? owner->GetPreferredImpedance() : kQuantityZpi;
    if (preferred == kQuantityZpi)
        return m_Zpi.get();
    if (preferred == kQuantityZpv)
        return m_Zpv.get();
    return GetZvi();
}

const ComplexVector* CQuexModalData::GetZvi() const
{
    if (!m_Zpi || !m_Zpv)
        return m_Zvi.get();
    if (m_Zvi)
    {
        BK_ASSERT_MSG(m_Zvi->dim() == m_Zpi->dim(), "m_Zvi->size() == m_Zpi->size()");
        return m_Zvi.get();
    }
    const int n = m_Zpi->dim();
    if (m_Zpv->dim() != n)
        return nullptr;
    m_Zvi.reset(new ComplexVector(n));
    for (int i = 0; i < n; ++i)
    {
        const Complex zpi = (*m_Zpi)[i], zpv = (*m_Zpv)[i];
        Complex w = PrincipalSqrt(zpi * zpv);
        const double p = zpi.re * w.re;
        if (p < 0.0 && zpi.re * zpv.re > 0.0)
            w = -w;
        else if (p == 0.0 && zpi.im < 0.0 && zpv.im < 0.0 && w.im > 0.0)
            w = -w;
        (*m_Zvi)[i] = w;
    }
    return m_Zvi.get();
}

void CQuexModalData::SetZpi(ComplexVector* v, bool copy)
{
    CopyOrTake(m_Zpi, v, copy);
}
void CQuexModalData::SetZpv(ComplexVector* v, bool copy)
{
    CopyOrTake(m_Zpv, v, copy);
}
void CQuexModalData::SetZvi(ComplexVector* v, bool copy)
{
    CopyOrTake(m_Zvi, v, copy);
}

void CQuexModalData::SetTerminalTMatrix(ComplexMatrix* m, bool copy)
{
    StoreSizedMember(m_TMatrix, m, copy, GetMatrixSize());
}
void CQuexModalData::SetTerminalPMatrix(ComplexMatrix* m, bool copy)
{
    StoreSizedMember(m_PMatrix, m, copy, GetMatrixSize());
}
void CQuexModalData::SetTerminalRMatrix(ComplexMatrix* m, bool copy)
{
    StoreSizedMember(m_RMatrix, m, copy, GetMatrixSize());
}
void CQuexModalData::SetTerminalGammaMatrix(ComplexMatrix* m, bool copy)
{
    StoreSizedMember(m_TerminalGammaMatrix, m, copy, GetMatrixSize());
}

uint32_t CQuexModalData::GetMemorySize() const
{
    const uint64_t n = static_cast<uint64_t>(GetMatrixSize());
    uint64_t bytes = CNetworkModalData::GetMemorySize();
    for (const ComplexVector* v : {m_Zpi.get(), m_Zpv.get(), m_Zvi.get()})
        if (v)
            bytes += 16 * n;
    for (const ComplexMatrix* m :
         {m_TMatrix.get(), m_PMatrix.get(), m_TerminalGammaMatrix.get(), m_RMatrix.get()})
        if (m)
            bytes += 16 * n * n;
    return bytes > 0xffffffffull ? 0xffffffffu : static_cast<uint32_t>(bytes);
}

// =============================================================================================
// Element access
// =============================================================================================
bool CQuexModalData::SetElement(const NetworkQuantityKind& kind, const Complex& value, int row, int col)
{
    const int n = GetMatrixSize();
    if (n < 1)
        return false;
    switch (kind)
    {
    case kQuantityZpi:
        StoreVectorElement(m_Zpi, n, row, value);
        return true;
    case kQuantityZvi:
        StoreVectorElement(m_Zvi, n, row, value);
        return true;
    case kQuantityZpv:
        StoreVectorElement(m_Zpv, n, row, value);
        return true;
    case kQuantityTerminalT:
        StoreMatrixElement(m_TMatrix, n, row, col, value);
        return true;
    case kQuantityTerminalP:
        StoreMatrixElement(m_PMatrix, n, row, col, value);
        return true;
    case kQuantityTerminalR:
        StoreMatrixElement(m_RMatrix, n, row, col, value);
        return true;
    case kQuantityTerminalGammaMatrix:
        StoreMatrixElement(m_TerminalGammaMatrix, n, row, col, value);
        return true;
    default:
        return CNetworkModalData::SetElement(kind, value, row, col);
    }
}

Complex CQuexModalData::GetElement(const NetworkQuantityKind& kind, int row, int col)
{
    if (GetMatrixSize() < 1)
        return Complex(0.0, 0.0);
    switch (kind)
    {
    case kQuantityPortImpedance:
        return VectorElement(GetPortImpedance(), row); // any column
    case kQuantityZpi:
        return VectorElement(m_Zpi.get(), row);
    case kQuantityZvi:
        return VectorElement(GetZvi(), row);
    case kQuantityZpv:
        return VectorElement(m_Zpv.get(), row);
    case kQuantityTerminalT:
        return MatrixElement(m_TMatrix.get(), row, col);
    case kQuantityTerminalP:
        return MatrixElement(m_PMatrix.get(), row, col);
    case kQuantityTerminalR:
        return MatrixElement(m_RMatrix.get(), row, col);
    case kQuantityTerminalGammaMatrix:
        return MatrixElement(m_TerminalGammaMatrix.get(), row, col);
    case kQuantityTerminalS:
    case kQuantityTerminalY:
    case kQuantityTerminalZ:
    case kQuantityTerminalPortImpedance:
    {
        // Read from a terminal point that exists; asking does not build one.
        CNetworkTerminalData* t = GetTerminalData(false);
        if (!t)
            return Complex(0.0, 0.0);
        const NetworkQuantityKind mapped = kind == kQuantityTerminalS   ? kQuantityS
                                           : kind == kQuantityTerminalY ? kQuantityY
                                           : kind == kQuantityTerminalZ ? kQuantityZ
                                                                        : kQuantityPortImpedance;
        return t->GetElement(mapped, row, col);
    }
    case kQuantityTerminalGamma:
    case kQuantityAuxA:
    case kQuantityAuxB:
        return Complex(0.0, 0.0);
    default:
        return CNetworkModalData::GetElement(kind, row, col);
    }
}

// =============================================================================================
// Terminal matrix conversion
// =============================================================================================
void CQuexModalData::ConvertFromUnmatchedTerminalMatrices()
{
    const int n = GetMatrixSize();
    if (!m_TMatrix)
        return;
    if (!IsSquareOfSize(m_TMatrix.get(), n))
        return;
    if (!m_RMatrix)
    {
        // Everything is computed first; the point changes only when every step worked.
        ComplexMatrix W, B, D, E, Rinv;
        if (!IsSquareOfSize(m_PMatrix.get(), n) || !ComputeTerminalCurrentTransform(W) ||
            InvertComplexMatrix(W, B) != 0)
            return;
        if (!PrincipalMatrixRoot(Mul(*m_TMatrix, B), D) || InvertComplexMatrix(D, E) != 0)
            return;
        ComplexMatrix R = Mul(Transpose(E), Transpose(B));
        for (Complex& e : R)
            e = e * Complex(kSqrt2, 0.0);
        if (InvertComplexMatrix(R, Rinv) != 0)
            return;
        ComplexMatrix T(D);
        for (Complex& e : T)
            e = e * kSqrt2;
        ComplexMatrix P = Mul(Mul(ConjugateComplexMatrix(R), *m_PMatrix), Transpose(R));

        *m_TMatrix = T;
        *m_PMatrix = P;
        SetTerminalRMatrix(&R, true);
        if (IsSquareOfSize(m_SMatrix.get(), n))
        {
            *m_SMatrix = Mul(Mul(Transpose(Rinv), *m_SMatrix), Transpose(R));
            // Y and Z of the old basis would be stale: the present ones follow the new S.
            RecomputeImmittancesFromS(true);
        }
        m_ConvertedFromUnmatchedTerminalMatrices = true;
    }
    if (!IsSquareOfSize(m_RMatrix.get(), n))
        return;
    ComplexMatrix Rinv;
    if (InvertComplexMatrix(*m_RMatrix, Rinv) != 0)
        return;
    if (m_Gamma && m_Gamma->dim() == n)
    {
        ComplexMatrix G = Mul(Transpose(Rinv), ScaleRows(*m_Gamma, Transpose(*m_RMatrix)));
        SetTerminalGammaMatrix(&G, true);
    }
    if (sys::HasEnv("USE_STANDARD_MODES") && IsSquareOfSize(m_SMatrix.get(), n))
    {
        // A view for inspection: the matched P stays the one written to the block.
        if (!m_PersistedPMatrix && m_PMatrix)
            m_PersistedPMatrix.reset(new ComplexMatrix(*m_PMatrix));
        ComplexMatrix P = Mul(Mul(Transpose(*m_RMatrix), *m_SMatrix), Transpose(Rinv));
        SetTerminalPMatrix(&P, true);
    }
}

void CQuexModalData::ComputeTerminalGammaDerivative()
{
    const int n = GetMatrixSize();
    if (!m_TMatrix)
        return;
    IQuexModalDataOwner* owner = Owner();
    CQuexModalData* nominal = owner ? owner->GetNominalData(GetFrequency(), 1e-5, false) : nullptr;
    if (!nominal || !IsSquareOfSize(nominal->m_RMatrix.get(), n) || !nominal->m_Gamma ||
        nominal->m_Gamma->dim() != n)
        return;
    const ComplexMatrix& R0 = *nominal->m_RMatrix;
    ComplexMatrix Ri;
    if (InvertComplexMatrix(R0, Ri) != 0)
        return;
    const ComplexVector& g0 = *nominal->m_Gamma;
    const ComplexMatrix dR = IsSquareOfSize(m_RMatrix.get(), n) ? *m_RMatrix : ComplexMatrix(n, n);
    const ComplexVector& dg = m_Gamma && m_Gamma->dim() == n ? *m_Gamma : g0;
    // d(R G R^-1) = dR G R^-1 + R dG R^-1 + R G d(R^-1), d(R^-1) = -R^-1 dR R^-1.
    ComplexMatrix dRi = Mul(Mul(Ri, dR), Ri);
    for (Complex& e : dRi)
        e = -e;
    const ComplexMatrix A =
        Mul(dR, ScaleRows(g0, Ri)) + Mul(R0, ScaleRows(dg, Ri)) + Mul(R0, ScaleRows(g0, dRi));
    ComplexMatrix G = Transpose(A);
    SetTerminalGammaMatrix(&G, true);
}

// =============================================================================================
// Terminal computations
// =============================================================================================
bool CQuexModalData::ComputeYZFromS(const ComplexMatrix& S, ComplexMatrix& Y, ComplexMatrix& Z,
                                    const ComplexMatrix& T) const
{
    const int n = GetMatrixSize();
    if (!IsSquareOfSize(&S, n) || !IsSquareOfSize(&T, n))
        return false;
    ComplexMatrix F, Zn, Yn;
    if (InvertComplexMatrix(AffineComplexMatrix(1, -1, S), F) != 0)
        return false;
    Zn = Mul(Mul(Mul(T, AffineComplexMatrix(1, 1, S)), F), Transpose(T));
    for (Complex& e : Zn)
        e = e * Complex(0.5, 0.0);
    if (InvertComplexMatrix(Zn, Yn) != 0)
        return false;
    Z = std::move(Zn);
    Y = std::move(Yn);
    return true;
}

bool CQuexModalData::ComputeTerminalYZFromS(const ComplexMatrix& S, ComplexMatrix& Y, ComplexMatrix& Z) const
{
    return m_TMatrix && ComputeYZFromS(S, Y, Z, *m_TMatrix);
}

bool CQuexModalData::ComputeTerminalCurrentTransform(ComplexMatrix& W) const
{
    if (!m_TMatrix || !m_PMatrix || m_TMatrix->num_rows() != m_PMatrix->num_rows())
        return false;
    return SolveComplexMatrixSystem(ConjugateTransposeComplexMatrix(*m_TMatrix),
                                    ConjugateTransposeComplexMatrix(*m_PMatrix), W) == 0;
}

bool CQuexModalData::ComputeTerminalVoltages(const ComplexVector& a, ComplexVector& v)
{
    const int n = GetMatrixSize();
    if (!IsSquareOfSize(m_TMatrix.get(), n) || !m_PMatrix || !IsSquareOfSize(m_SMatrix.get(), n) ||
        a.dim() != n || v.dim() != n)
        return false;
    const ComplexVector sa = MultiplyComplexMatrixVector(*m_SMatrix, a);
    v = MultiplyComplexMatrixVector(*m_TMatrix, AddComplexVectors(a, sa));
    return true;
}

bool CQuexModalData::ComputeIncidentWaves(const ComplexVector& v, ComplexVector& a)
{
    const int n = GetMatrixSize();
    if (!IsSquareOfSize(m_TMatrix.get(), n) || !m_PMatrix || v.dim() != n || a.dim() != n)
        return false;
    ComplexMatrix vm;
    ComplexMatrix rhs(n, 1);
    for (int i = 0; i < n; ++i)
        rhs[i][0] = v[i];
    if (SolveComplexMatrixSystem(*m_TMatrix, rhs, vm) != 0)
        return false;
    ComplexVector Vm(n);
    for (int i = 0; i < n; ++i)
        Vm[i] = vm[i][0];
    if (!IsSquareOfSize(m_SMatrix.get(), n))
    {
        a = Vm;
        return true;
    }
    // The modal currents y Vm (the terminal current transform W and its inverse cancel).
    ComplexMatrix y;
    if (CayleyTransform(*m_SMatrix, 1, 1, y) != 0)
        return false;
    ComplexVector out = AddComplexVectors(Vm, MultiplyComplexMatrixVector(y, Vm));
    ScaleComplexVector(out, Complex(0.5, 0.0));
    a = out;
    return true;
}

bool CQuexModalData::ComputeLoadedTerminalVoltages(const ComplexVector& z, const ComplexMatrix& S,
                                                   ComplexVector& v) const
{
    const int n = GetMatrixSize();
    if (z.dim() != n || v.dim() != n)
        return false;
    ComplexMatrix Y, Z;
    if (!ComputeTerminalYZFromS(S, Y, Z))
        return false;
    std::vector<int> driven, loaded;
    for (int i = 0; i < n; ++i)
        (z[i] == Complex(0.0, 0.0) ? driven : loaded).push_back(i);
    if (driven.empty() || loaded.empty())
        return false;
    const int l = static_cast<int>(loaded.size());
    ComplexMatrix A(l, l), b(l, 1);
    constexpr double kHuge = std::numeric_limits<double>::max();
    for (int r = 0; r < l; ++r)
    {
        const int i = loaded[static_cast<size_t>(r)];
        for (int c = 0; c < l; ++c)
            A[r][c] = Y[i][loaded[static_cast<size_t>(c)]];
        const double m2 = z[i].Norm();
        A[r][r] += m2 == 0.0 ? Complex(kHuge, kHuge) : Complex(z[i].re / m2, -z[i].im / m2);
        Complex sum(0.0, 0.0);
        for (int d : driven)
            sum += Y[i][d] * v[d];
        b[r][0] = -sum;
    }
    ComplexMatrix x;
    if (SolveComplexMatrixSystem(A, b, x) != 0 || !IsFiniteComplexMatrix(x))
        return false;
    for (int r = 0; r < l; ++r)
        v[loaded[static_cast<size_t>(r)]] = x[r][0];
    return true;
}

bool CQuexModalData::IsTerminalTMatrixIllConditioned(double threshold) const
{
    if (!BK_ASSERT_MSG(m_TMatrix != nullptr, "m_TMatrix"))
        return true;
    const int n = GetMatrixSize();
    ComplexMatrix U, VH;
    ComplexVector s;
    if (n <= 0 || !ComputeComplexSVD(*m_TMatrix, U, s, VH))
        return true;
    double largest = -1.0, smallest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n && i < s.dim(); ++i)
    {
        const double m = s[i].Abs();
        largest = std::max(largest, m);
        smallest = std::min(smallest, m);
    }
    if (smallest == 0.0 || !(largest > 0.0) || !std::isfinite(smallest))
        return true;
    return std::fabs(smallest / largest) < threshold;
}

// =============================================================================================
// Terminal de-embedding
// =============================================================================================
bool CQuexModalData::ComputeDeembedTransform(const TNT::Vector<double>& distances, ComplexMatrix& Q) const
{
    const int n = GetMatrixSize();
    if (!IsSquareOfSize(m_TerminalGammaMatrix.get(), n) || distances.dim() < n)
        return false;
    std::vector<int> counts;
    if (!PortModeCounts(m_Solution, n, counts))
        return false;
    const IQuexModalDataOwner* owner = Owner();
    const std::vector<int>* order = owner ? owner->GetPostprocOrder() : nullptr;
    const std::vector<int>* inverse = owner ? owner->GetPostprocOrderInverse() : nullptr;
    if (order && (!IsPermutation(order, n) || !IsPermutation(inverse, n)))
        return false;
    const ComplexMatrix& G = *m_TerminalGammaMatrix;
    // Port-order position k stands for matrix row inverse[k].
    auto rowOf = [&](int position) { return order ? (*inverse)[static_cast<size_t>(position)] : position; };

    // Q = V diag(exp(d l)) V^-1 with V block-diagonal over the ports (in port order), so Q is
    // formed port block by port block: Q_b = V_b diag(exp(d l_b)) V_b^-1, placed at the rows
    // and columns of the port's entries.
    ComplexMatrix out(n, n);
    int o = 0;
    for (int m : counts)
    {
        if (m == 1)
        {
            const int r = rowOf(o);
            out[r][r] = Exp(G[r][r] * distances[r]);
        }
        else if (m > 1)
        {
            ComplexMatrix A(m, m), Vb, Vi;
            ComplexVector lb;
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < m; ++j)
                    A[i][j] = G[rowOf(o + i)][rowOf(o + j)];
            if (!ComputeEigenVectorsAndValues(A, Vb, lb) || InvertComplexMatrix(Vb, Vi) != 0)
                return false;
            ComplexVector e(m);
            for (int i = 0; i < m; ++i)
                e[i] = Exp(lb[i] * distances[rowOf(o + i)]);
            const ComplexMatrix Qb = Mul(Vb, ScaleRows(e, Vi));
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < m; ++j)
                    out[rowOf(o + i)][rowOf(o + j)] = Qb[i][j];
        }
        o += m;
    }
    Q = std::move(out);
    return true;
}

bool CQuexModalData::ComputeDeembeddedSMatrix(const TNT::Vector<double>& distances, ComplexMatrix& out) const
{
    const int n = GetMatrixSize();
    ComplexMatrix Q;
    if (!IsSquareOfSize(m_SMatrix.get(), n) || !ComputeDeembedTransform(distances, Q))
        return false;
    out = Mul(Mul(Q, *m_SMatrix), Q);
    return true;
}

bool CQuexModalData::Deembed(const TNT::Vector<double>& distances, bool lossless, bool scaleByWaveNumber)
{
    if (!m_SMatrix)
        return false;
    if (!m_TMatrix)
        return CNetworkModalData::Deembed(distances, lossless, scaleByWaveNumber);
    const int n = GetMatrixSize();
    std::vector<double> d;
    if (!ExpandPortValues(distances.data(), distances.dim(), n, d))
        return false;
    TNT::Vector<double> dv(n, d.data());
    ComplexMatrix s;
    if (!ComputeDeembeddedSMatrix(dv, s))
        return false;
    *m_SMatrix = s;
    // Y and Z follow the new S (stored, as after the modal de-embedding).
    RecomputeImmittancesFromS(false);
    return true;
}

// =============================================================================================
// Renormalisation
// =============================================================================================
bool CQuexModalData::Renormalize(const ComplexVector& impedances)
{
    const int n = GetMatrixSize();
    const ComplexVector* zold = GetPortImpedance();
    std::vector<Complex> z;
    if (!IsSquareOfSize(m_SMatrix.get(), n) || !zold || zold->dim() != n ||
        !ExpandPortValues(impedances.data(), impedances.dim(), n, z))
        return false;
    ComplexVector znew(*zold), ro(n), rn(n);
    for (int i = 0; i < n; ++i)
    {
        if (z[static_cast<size_t>(i)].Abs() > 1e-10)
            znew[i] = z[static_cast<size_t>(i)];
        ro[i] = PrincipalSqrt((*zold)[i]);
        rn[i] = PrincipalSqrt(znew[i]);
        if (rn[i] == Complex(0.0, 0.0) || ro[i] == Complex(0.0, 0.0))
            return false;
    }
    ComplexMatrix u, s;
    if (CayleyTransform(*m_SMatrix, -1, 1, u) != 0)
        return false;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            u[i][j] = u[i][j] * (ro[i] * ro[j]) / (rn[i] * rn[j]);
    if (CayleyTransform(u, 1, -1, s) != 0 || !IsFiniteComplexMatrix(s))
        return false;
    // Commit.
    if (IsSquareOfSize(m_TMatrix.get(), n))
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                (*m_TMatrix)[i][j] = (*m_TMatrix)[i][j] * rn[j] / ro[j];
    *m_SMatrix = s;
    m_SDerived = false;
    SetPortImpedanceVector(&znew, true);
    RefreshTerminalData();
    return true;
}

// =============================================================================================
// Terminal data point
// =============================================================================================
CNetworkTerminalData* CQuexModalData::GetTerminalData(bool create)
{
    if (m_AttachedTerminalData)
        return m_AttachedTerminalData;
    if (m_TerminalData || !create)
        return m_TerminalData.get();
    if (!m_TMatrix && m_TerminalTransform)
        return CNetworkModalData::GetTerminalData(create); // the modal view through the transform
    m_TerminalData.reset(new CQuexTerminalData(this));
    return m_TerminalData.get();
}

void CQuexModalData::RefreshTerminalData()
{
    if (dynamic_cast<CQuexTerminalData*>(m_TerminalData.get()))
        return;
    CNetworkModalData::RefreshTerminalData();
}

CNetworkTerminalData*
CQuexModalData::GetTerminalDataForPostprocessing(const CNetworkPostprocSetup* terminalSetup,
                                                 const ComplexVector& renormImpedances, bool create)
{
    if (m_AttachedTerminalData)
        return m_AttachedTerminalData;
    if (m_TerminalData || !create)
        return m_TerminalData.get();
    if (!m_TMatrix)
        return GetTerminalData(create);
    std::vector<const CQuexDifferentialPair*> pairs;
    if (terminalSetup)
        pairs = terminalSetup->GetDiffPairs();
    m_TerminalData.reset(new CQuexTerminalData(this, renormImpedances, pairs));
    return m_TerminalData.get();
}
