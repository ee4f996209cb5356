#include "sparamlib/CQuexTerminalData.h"
#include "OwnedPointer.h"

#include "basekit/diag/Assert.h"
#include "basekit/sys/Environment.h"
#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CNetworkModalSolution.h"
#include "sparamlib/CNetworkPostprocSetup.h"
#include "sparamlib/CQuexModalData.h"
#include "sparamlib/ComplexItems.h"

#include <limits>
#include <memory>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
using sparam::detail::CopyOrDelete;
using sparam::detail::StoreSizedMember;

ComplexMatrix Mul(const ComplexMatrix& a, const ComplexMatrix& b)
{
    return MultiplyComplexMatrices(a, b);
}

// (I + inSign M)^-1 (I - inSign M) by one solve; the zero matrix when I + inSign M is singular
// (as the inverse of a singular matrix is zero here).
ComplexMatrix Cayley(const ComplexMatrix& M, double inSign)
{
    ComplexMatrix out;
    if (CayleyTransform(M, inSign, 1, out) != 0)
        out = ComplexMatrix(M.num_rows(), M.num_cols());
    return out;
}

ComplexMatrix Inverse(const ComplexMatrix& a)
{
    ComplexMatrix r;
    if (InvertComplexMatrix(a, r) != 0)
        r = ComplexMatrix(a.num_cols(), a.num_rows()); // a singular matrix gives the zero matrix
    return r;
}

// diag(d) M and M diag(d).
ComplexMatrix ScaleRows(const ComplexVector& d, const ComplexMatrix& M)
{
    ComplexMatrix r(M);
    for (int i = 0; i < r.num_rows(); ++i)
        for (int j = 0; j < r.num_cols(); ++j)
            r[i][j] = d[i] * r[i][j];
    return r;
}

ComplexMatrix ScaleCols(const ComplexMatrix& M, const ComplexVector& d)
{
    ComplexMatrix r(M);
    for (int i = 0; i < r.num_rows(); ++i)
        for (int j = 0; j < r.num_cols(); ++j)
            r[i][j] = r[i][j] * d[j];
    return r;
}

// 1 / w; a zero |w|^2 gives the largest double in both parts (a NaN counts as non-zero).
Complex Reciprocal(const Complex& w)
{
    const double m2 = w.re * w.re + w.im * w.im;
    if (m2 == 0.0)
    {
        constexpr double kHuge = std::numeric_limits<double>::max();
        return Complex(kHuge, kHuge);
    }
    return Complex(w.re / m2, -w.im / m2);
}

ComplexVector SqrtOf(const ComplexVector& v)
{
    ComplexVector r(v.dim());
    for (int i = 0; i < v.dim(); ++i)
        r[i] = PrincipalSqrt(v[i]);
    return r;
}

ComplexVector ReciprocalSqrtOf(const ComplexVector& v)
{
    ComplexVector r(v.dim());
    for (int i = 0; i < v.dim(); ++i)
        r[i] = Reciprocal(PrincipalSqrt(v[i]));
    return r;
}

ComplexMatrix Diag(const ComplexVector& v)
{
    ComplexMatrix d(v.dim(), v.dim());
    for (int i = 0; i < v.dim(); ++i)
        d[i][i] = v[i];
    return d;
}

Complex MatrixElement(const ComplexMatrix* m, int r, int c)
{
    return m && r >= 0 && c >= 0 && r < m->num_rows() && c < m->num_cols() ? (*m)[r][c] : Complex(0.0, 0.0);
}

// The owner's shared block structure of the terminal matrices when it is a modal solution
// whose structure covers n entries; otherwise a structure from the owner's entries.
TerminalBlockStructurePtr OwnerStructure(CNetworkDataSolution* solution, int n)
{
    if (auto* modal = dynamic_cast<CNetworkModalSolution*>(solution))
    {
        TerminalBlockStructurePtr st = modal->GetTerminalPortMatrix();
        if (st && st->GetNumIDs() == n)
            return st;
    }
    return CNetworkTerminalData::MakeOwnerStructure(solution, n);
}
} // namespace

// =============================================================================================
// Construction
// =============================================================================================
CQuexTerminalData::CQuexTerminalData() = default;

void CQuexTerminalData::InitFromBase(CQuexModalData* baseData)
{
    m_SourceModalData = baseData;
    if (!baseData)
        return;
    m_Solution = baseData->GetSolution();
    m_Frequency = baseData->GetFrequency();
    m_DataType = baseData->GetDataType();
}

CQuexTerminalData::CQuexTerminalData(CQuexModalData* baseData)
{
    BK_ASSERT_MSG(baseData != nullptr, "baseData != 0");
    InitFromBase(baseData);
    if (!baseData)
        return;
    const int n = GetMatrixSize();
    if (const ComplexMatrix* T = baseData->GetTerminalTMatrix())
    {
        CopyOrDelete(m_TMatrix, T);
        CopyOrDelete(m_PMatrix, baseData->GetTerminalPMatrix());
        ComplexVector references(n > 0 ? n : 0, Complex(50.0, 0.0));
        ComputeFromModalData(*baseData, references);
        return;
    }
    ComplexMatrix* S = baseData->GetSMatrix(false);
    if (!S)
        return;
    std::vector<int> modes;
    if (m_Solution)
        m_Solution->GetPortModes(modes);
    for (int m : modes)
        if (m > 1)
            return; // a multi-mode port has no terminal S without T
    SetSMatrix(S, true);
}

CQuexTerminalData::CQuexTerminalData(CQuexModalData* baseData, const ComplexVector& referenceImpedances,
                                     const std::vector<const CQuexDifferentialPair*>& pairs)
{
    BK_ASSERT_MSG(baseData != nullptr, "baseData != 0");
    InitFromBase(baseData);
    if (!baseData)
        return;
    BK_ASSERT_MSG(baseData->GetTerminalTMatrix() != nullptr, "baseData->GetTMatrix() != 0");
    BK_ASSERT_MSG(baseData->GetTerminalPMatrix() != nullptr, "baseData->GetPMatrix() != 0");
    CopyOrDelete(m_TMatrix, baseData->GetTerminalTMatrix());
    CopyOrDelete(m_PMatrix, baseData->GetTerminalPMatrix());
    if (!pairs.empty())
        ApplyDifferentialPairs(GetMatrixSize(), pairs);
    ComputeFromModalData(*baseData, referenceImpedances);
}

// The members copy themselves (deep copies).
CQuexTerminalData::CQuexTerminalData(const CQuexTerminalData& other) = default;
CQuexTerminalData& CQuexTerminalData::operator=(const CQuexTerminalData& other) = default;
CQuexTerminalData::~CQuexTerminalData() = default;

// =============================================================================================
// Members
// =============================================================================================
void CQuexTerminalData::SetTMatrix(ComplexMatrix* m, bool copy)
{
    StoreSizedMember(m_TMatrix, m, copy, GetMatrixSize());
}

void CQuexTerminalData::SetPMatrix(ComplexMatrix* m, bool copy)
{
    StoreSizedMember(m_PMatrix, m, copy, GetMatrixSize());
}

CQuexModalData* CQuexTerminalData::GetBaseModalData() const
{
    return dynamic_cast<CQuexModalData*>(m_SourceModalData);
}

CTerminalPortMatrix& CQuexTerminalData::EnsurePortImpedance(int n)
{
    if (!m_PortImpedance || m_PortImpedance->GetMatrixSize() != n || !m_PortImpedance->GetStructure())
    {
        m_PortImpedance = new CTerminalPortMatrix(OwnerStructure(m_Solution, n));
    }
    return *m_PortImpedance;
}

uint32_t CQuexTerminalData::GetMemorySize() const
{
    const uint64_t n = static_cast<uint64_t>(GetMatrixSize());
    uint64_t bytes = CNetworkTerminalData::GetMemorySize();
    if (m_TMatrix)
        bytes += 16 * n * n;
    if (m_PMatrix)
        bytes += 16 * n * n;
    return bytes > 0xffffffffull ? 0xffffffffu : static_cast<uint32_t>(bytes);
}

// =============================================================================================
// Block
// =============================================================================================
bool CQuexTerminalData::WriteBlock(io::CBlock& block) const
{
    if (!CNetworkData::WriteBlock(block))
        return false;
    if (m_TMatrix)
        block.Append(WriteComplexMatrixItem(*m_TMatrix, "TMatrix"));
    if (m_PMatrix)
        block.Append(WriteComplexMatrixItem(*m_PMatrix, "PMatrix"));
    return true;
}

io::ReadError CQuexTerminalData::Read(const io::CBlock& block)
{
    io::ReadError r = CNetworkData::Read(block);
    if (r != io::kNoError && r != io::kNotMade)
        return r;
    const int n = GetMatrixSize();
    if (n <= 0)
        return r;
    for (auto [key, slot] : {std::pair{"TMatrix", &m_TMatrix}, std::pair{"PMatrix", &m_PMatrix}})
        if (!ReadOwnedMatrixMember(block, key, *slot, n, m_Solution))
            r = io::kNotMade;
    block.ResetFound();
    return r;
}

// =============================================================================================
// Matrices on request
// =============================================================================================
ComplexMatrix* CQuexTerminalData::GetSMatrix(bool)
{
    return m_SMatrix.get();
}

ComplexMatrix* CQuexTerminalData::GetYMatrix(bool compute)
{
    if (!compute || m_YMatrix)
        return m_YMatrix.get();
    if (!m_SMatrix || (m_SourceModalData && HasZeroColumn(*m_SourceModalData)))
        return nullptr;
    return CNetworkTerminalData::GetYMatrix(true);
}

ComplexMatrix* CQuexTerminalData::GetZMatrix(bool compute)
{
    if (!compute || m_ZMatrix)
        return m_ZMatrix.get();
    if (!m_SMatrix || (m_SourceModalData && HasZeroColumn(*m_SourceModalData)))
        return nullptr;
    return CNetworkTerminalData::GetZMatrix(true);
}

// =============================================================================================
// Element access
// =============================================================================================
Complex CQuexTerminalData::GetElement(const NetworkQuantityKind& kind, int row, int col)
{
    if (GetMatrixSize() < 1)
        return Complex(0.0, 0.0);
    switch (kind)
    {
    case kQuantityS:
    case kQuantityY:
    case kQuantityZ:
    case kQuantityVSWR:
        return CNetworkData::GetElement(kind, row, col);
    case kQuantityPortImpedance:
        return m_PortImpedance ? m_PortImpedance->GetElement(row, col) : Complex(0.0, 0.0);
    case kQuantityTerminalT:
        return MatrixElement(m_TMatrix.get(), row, col);
    case kQuantityTerminalP:
        return MatrixElement(m_PMatrix.get(), row, col);
    case kQuantityAuxA:
        if (CQuexModalData* base = GetBaseModalData())
            return base->CNetworkData::GetElement(kind, row, col);
        return Complex(0.0, 0.0);
    default:
        return Complex(0.0, 0.0);
    }
}

bool CQuexTerminalData::SetElement(const NetworkQuantityKind& kind, const Complex& value, int row, int col)
{
    const int n = GetMatrixSize();
    if (n < 1)
        return false;
    switch (kind)
    {
    case kQuantityS:
    case kQuantityY:
    case kQuantityZ:
        return CNetworkData::SetElement(kind, value, row, col);
    case kQuantityPortImpedance:
        return EnsurePortImpedance(n).SetElement(value, row, col);
    case kQuantityTerminalT:
    case kQuantityTerminalP:
    {
        sparam::DeepCopyPtr<ComplexMatrix>& m = kind == kQuantityTerminalT ? m_TMatrix : m_PMatrix;
        if (!m)
            m.reset(new ComplexMatrix(n, n));
        if (row >= 0 && col >= 0 && row < m->num_rows() && col < m->num_cols())
            (*m)[row][col] = value;
        return true;
    }
    default:
        return false;
    }
}

// =============================================================================================
// Post-processing
// =============================================================================================
bool CQuexTerminalData::DeembedWithGamma(const TNT::Vector<double>&, bool)
{
    return false;
}

bool CQuexTerminalData::RenormalizeS(const ComplexVector& o, const ComplexVector& z)
{
    if (!m_SMatrix || m_SMatrix->num_rows() != z.dim())
        return false;
    const int n = z.dim();
    if (n <= 0 || m_SMatrix->num_cols() != n || o.dim() != n)
        return false;
    const ComplexMatrix& S = *m_SMatrix;
    // Y of the old references, then S of the new: (diag(1/sqrt z) + H)^-1 (diag(1/sqrt z) - H),
    // H = Y diag(sqrt z).
    const ComplexVector so = SqrtOf(o), sz = SqrtOf(z), rz = ReciprocalSqrtOf(z);
    const ComplexMatrix y = Cayley(S, 1);
    const ComplexMatrix Y = Mul(ScaleRows(ReciprocalSqrtOf(o), y), Inverse(Diag(so)));
    const ComplexMatrix H = ScaleCols(Y, sz);
    ComplexMatrix plus(H), minus(H);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            minus[i][j] = -minus[i][j];
    for (int i = 0; i < n; ++i)
    {
        plus[i][i] += rz[i];
        minus[i][i] += rz[i];
    }
    *m_SMatrix = Mul(Inverse(plus), minus);
    return true;
}

// =============================================================================================
// Conversions
// =============================================================================================
void CQuexTerminalData::ApplyDifferentialPairs(int n, const std::vector<const CQuexDifferentialPair*>& pairs)
{
    if (!IsSquareOfSize(m_TMatrix.get(), n))
        return;
    ComplexMatrix D = IdentityComplexMatrix(n);
    for (const CQuexDifferentialPair* pair : pairs)
    {
        if (!pair)
            continue;
        const int p = pair->m_PosTerminalIndex, q = pair->m_NegTerminalIndex;
        if (p < 0 || q < 0 || p >= n || q >= n || p == q)
            continue;
        D[p][p] = Complex(0.5, 0.0);
        D[p][q] = Complex(1.0, 0.0);
        D[q][p] = Complex(-0.5, 0.0);
        D[q][q] = Complex(1.0, 0.0);
    }
    ComplexMatrix Di;
    if (InvertComplexMatrix(D, Di) == 0)
        *m_TMatrix = Mul(Di, *m_TMatrix);
}

void CQuexTerminalData::ComputeFromModalData(CQuexModalData& baseData,
                                             const ComplexVector& referenceImpedances)
{
    const int n = baseData.GetMatrixSize();
    if (n <= 0 || !IsSquareOfSize(m_TMatrix.get(), n))
        return;
    const ComplexMatrix& T = *m_TMatrix;
    const ComplexMatrix Tt = TNT::transpose(T);

    // Port impedance of the terminals: 1/2 T T^T, in-block elements.
    ComplexMatrix Zo = Mul(T, Tt);
    for (Complex& e : Zo)
        e = e * 0.5;
    if (!EnsurePortImpedance(n).SetFromFullMatrix(Zo))
    {
        BK_ASSERT_MSG(false, "!\"Terminal port impedance does not fit the solution's ports\"");
        SetPortImpedanceMatrix(nullptr);
        return;
    }

    const ComplexMatrix* baseS = baseData.GetSMatrix(false);
    if (!baseS)
        return;
    const CNetworkPostprocSetup* setup = m_Solution ? m_Solution->GetPostprocSetup() : nullptr;

    // The base point's S, de-embedded by the setup's distances when it asks for it.
    ComplexMatrix Sd(*baseS);
    if (setup && setup->NeedsDeembedding())
    {
        const TNT::Vector<double>* d = setup->GetDeembedDistances();
        std::vector<double> dist;
        ComplexMatrix out;
        if (d && baseData.ExpandPortValues(d->data(), d->dim(), n, dist))
        {
            const TNT::Vector<double> dv(n, dist.data());
            if (baseData.ComputeDeembeddedSMatrix(dv, out))
                Sd = out;
        }
    }

    // Terminal Z and Y from this point's T (refused for a base S with an all-zero column).
    ComplexMatrix Y(n, n), Z(n, n);
    if (!HasZeroColumn(baseData))
    {
        ComplexMatrix Yt, Zt;
        if (baseData.ComputeYZFromS(Sd, Yt, Zt, T))
        {
            Y = Yt;
            Z = Zt;
            SetYMatrix(&Y, true);
            SetZMatrix(&Z, true);
        }
    }

    // Reference impedance matrix: referenced terminals carry only their reference value.
    ComplexMatrix Zr(Zo);
    bool everyReferenced = true, someReferenced = false;
    for (int i = 0; i < n; ++i)
    {
        const Complex zi = i < referenceImpedances.dim() ? referenceImpedances[i] : Complex(0.0, 0.0);
        if (zi.re == 0.0 && zi.im == 0.0)
        {
            everyReferenced = false;
            continue;
        }
        for (int k = 0; k < n; ++k)
        {
            Zr[i][k] = Complex(0.0, 0.0);
            Zr[k][i] = Complex(0.0, 0.0);
        }
        Zr[i][i] = zi;
        someReferenced = true;
    }
    if (!m_PortImpedance->SetFromFullMatrix(Zr))
    {
        BK_ASSERT_MSG(false, "!\"Terminal reference impedance does not fit the solution's ports\"");
        return;
    }

    const bool renormalise =
        someReferenced || (setup && setup->RenormToPortImpeds == 0 && !setup->DiffPairList().empty());
    bool done = false;
    if (renormalise)
    {
        ComplexMatrix R(n, n);
        bool haveRoot = true;
        if (everyReferenced)
            for (int i = 0; i < n; ++i)
                R[i][i] = PrincipalSqrt(Zr[i][i]);
        else
            haveRoot = MatrixSquareRoot(Zr, R, false);
        if (haveRoot)
        {
            const ComplexMatrix G = Mul(Mul(R, Y), R);
            ComplexMatrix S = Cayley(G, 1);
            SetSMatrix(&S, true);
            done = true;
        }
        // A reference matrix without a square root (defective) leaves the S of the modal point.
    }
    if (!done)
        SetSMatrix(&Sd, true);

    if (sys::HasEnv("USE_STANDARD_MODES"))
        SetYMatrix(const_cast<ComplexMatrix*>(baseData.GetTerminalPMatrix()), true);
    if (sys::HasEnv("VIEW_TERMINAL_GAMMA_MATRIX"))
        SetZMatrix(const_cast<ComplexMatrix*>(baseData.GetTerminalGammaMatrix()), true);
}

bool CQuexTerminalData::ComputeYFromS(const ComplexVector& r)
{
    if (!BK_ASSERT_MSG(m_SMatrix != nullptr, "m_SMatrix != 0"))
        return false;
    const int n = m_SMatrix->num_rows();
    if (n <= 0 || m_SMatrix->num_cols() != n || r.dim() != n)
        return false;
    const ComplexMatrix& S = *m_SMatrix;
    const ComplexVector d = ReciprocalSqrtOf(r);
    ComplexMatrix Y = ScaleCols(ScaleRows(d, Cayley(S, 1)), d);
    SetYMatrix(&Y, true);
    return true;
}

bool CQuexTerminalData::ComputeZFromS(const ComplexVector& r)
{
    if (!BK_ASSERT_MSG(m_SMatrix != nullptr, "m_SMatrix != 0"))
        return false;
    const int n = m_SMatrix->num_rows();
    if (n <= 0 || m_SMatrix->num_cols() != n || r.dim() != n)
        return false;
    const ComplexMatrix& S = *m_SMatrix;
    const ComplexVector d = SqrtOf(r);
    ComplexMatrix Z = ScaleCols(ScaleRows(d, Cayley(S, -1)), d);
    SetZMatrix(&Z, true);
    return true;
}

bool CQuexTerminalData::ComputeYFromTransforms(const ComplexMatrix& A, const ComplexMatrix& S,
                                               const ComplexMatrix& B, ComplexMatrix& work)
{
    const int n = S.num_rows();
    if (!IsSquareOfSize(&S, n) || !IsSquareOfSize(&A, n) || !IsSquareOfSize(&B, n))
        return false;
    work = Inverse(B);
    ComplexMatrix Y = Mul(Mul(A, Cayley(S, 1)), work);
    SetYMatrix(&Y, true);
    return true;
}

bool CQuexTerminalData::ComputeZFromTransforms(const ComplexMatrix& A, const ComplexMatrix& S,
                                               const ComplexMatrix& B, ComplexMatrix& work)
{
    const int n = S.num_rows();
    if (!IsSquareOfSize(&S, n) || !IsSquareOfSize(&A, n) || !IsSquareOfSize(&B, n))
        return false;
    work = Inverse(A);
    ComplexMatrix Z = Mul(Mul(B, Cayley(S, -1)), work);
    SetZMatrix(&Z, true);
    return true;
}

bool CQuexTerminalData::ComputeMismatchMatrix(ComplexMatrix& M) const
{
    const int n = m_TMatrix ? m_TMatrix->num_rows() : 0;
    if (!IsSquareOfSize(m_TMatrix.get(), n) || !IsSquareOfSize(m_PMatrix.get(), n))
        return false;
    return SolveComplexMatrixSystem(ConjugateTransposeComplexMatrix(*m_TMatrix),
                                    ConjugateTransposeComplexMatrix(*m_PMatrix), M) == 0;
}

bool CQuexTerminalData::ComputeCharacteristicImpedance(const ComplexMatrix& T, const ComplexMatrix& P,
                                                       ComplexMatrix& Zc)
{
    const int n = T.num_rows();
    if (!IsSquareOfSize(&T, n) || !IsSquareOfSize(&P, n))
        return false;
    ComplexMatrix M;
    if (SolveComplexMatrixSystem(ConjugateTransposeComplexMatrix(T), ConjugateTransposeComplexMatrix(P), M) !=
        0)
        return false;
    Zc = Mul(T, Inverse(M));
    return true;
}

bool CQuexTerminalData::SetPortImpedanceFromModal(const ComplexMatrix& Z0, int n, const ComplexMatrix* R,
                                                  ComplexMatrix& work)
{
    if (!m_Solution || n <= 0 || n != GetMatrixSize() || !IsSquareOfSize(&Z0, n))
        return false;
    if (R)
    {
        if (!IsSquareOfSize(R, n))
            return false;
        work = Inverse(*R);
    }
    else
    {
        ComplexMatrix M;
        if (!IsSquareOfSize(m_TMatrix.get(), n) || !ComputeMismatchMatrix(M))
            return false;
        work = Inverse(M);
    }
    return EnsurePortImpedance(n).SetFromFullMatrix(Mul(Z0, work));
}

bool CQuexTerminalData::ComputeSFromMatrixPair(const ComplexMatrix& A, const ComplexMatrix& B,
                                               const ComplexMatrix& C, const ComplexVector& v,
                                               ComplexMatrix& work)
{
    const int n = B.num_rows();
    if (!IsSquareOfSize(&A, n) || !IsSquareOfSize(&B, n) || !IsSquareOfSize(&C, n) || v.dim() != n)
        return false;
    const ComplexMatrix Av = ScaleRows(v, A);
    if (SolveComplexMatrixSystem(C + Av, C - Av, work) != 0)
        return false;
    const ComplexMatrix K = Mul(work + B, Inverse(Mul(work, B) + IdentityComplexMatrix(n)));
    const ComplexMatrix Rm = ScaleRows(ReciprocalSqrtOf(v), C) + ScaleRows(SqrtOf(v), A);
    work = Mul(Rm, K);
    ComplexMatrix S = Mul(work, Inverse(Rm));
    SetSMatrix(&S, true);
    return true;
}
