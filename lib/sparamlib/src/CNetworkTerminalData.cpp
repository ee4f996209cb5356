#include "sparamlib/CNetworkTerminalData.h"

#include "basekit/diag/Assert.h"
#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CNetworkModalData.h"
#include "sparamlib/CNetworkTerminalSolution.h"
#include "sparamlib/CQuexDifferentialPair.h"
#include "sparamlib/ComplexItems.h"
#include "sparamlib/EigenDecomposition.h"

#include <cmath>
#include <memory>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
// X M X for the block function X of the port impedance (two block-wise products).
bool Sandwich(const CTerminalPortMatrix& zo, int kind, const ComplexMatrix& M, ComplexMatrix& out)
{
    ComplexMatrix mx;
    return zo.Multiply(M, mx, 1, kind) && zo.Multiply(mx, out, 0, kind);
}

} // namespace

CNetworkTerminalData::CNetworkTerminalData() = default;

CNetworkTerminalData::CNetworkTerminalData(CNetworkDataSolution* solution, double frequency)
    : CNetworkData(solution, frequency)
{
    m_PortImpedance = NewOwnerPortMatrix();
    m_Gamma = NewOwnerPortMatrix();
}

CTerminalPortMatrix* CNetworkTerminalData::NewOwnerPortMatrix() const
{
    auto* owner = dynamic_cast<CNetworkTerminalSolution*>(m_Solution);
    return owner ? new CTerminalPortMatrix(owner->GetTerminalPortMatrix()) : nullptr;
}

void CNetworkTerminalData::SetPortImpedanceFromMatrix(const ComplexMatrix* m)
{
    if (!m)
    {
        SetPortImpedanceMatrix(nullptr);
        return;
    }
    if (!m_PortImpedance)
        m_PortImpedance = NewOwnerPortMatrix();
    if (m_PortImpedance && !m_PortImpedance->SetFromFullMatrix(*m))
        BK_ASSERT_MSG(false, "!\"Port impedance matrix does not fit the point\"");
}

void CNetworkTerminalData::SetGammaFromMatrix(const ComplexMatrix* m)
{
    if (!m)
    {
        SetGammaMatrix(nullptr);
        return;
    }
    if (m_Gamma && !m_Gamma->SetFromFullMatrix(*m))
        BK_ASSERT_MSG(false, "!\"Gamma matrix does not fit the point\"");
}

bool CNetworkTerminalData::SetGammaElement(int row, int col, const Complex& value)
{
    const int n = GetMatrixSize();
    if (row < 0 || col < 0 || row >= n || col >= n)
        return false;
    if (!m_Gamma)
        m_Gamma = NewOwnerPortMatrix();
    return m_Gamma && m_Gamma->SetElement(value, row, col);
}

bool CNetworkTerminalData::SetPortImpedanceElement(int row, int col, const Complex& value)
{
    const int n = GetMatrixSize();
    if (row < 0 || col < 0 || row >= n || col >= n)
        return false;
    if (!m_PortImpedance)
        m_PortImpedance = NewOwnerPortMatrix();
    return m_PortImpedance && m_PortImpedance->SetElement(value, row, col);
}

void CNetworkTerminalData::AttachPortMatrixStructure(const TerminalBlockStructurePtr& structure)
{
    if (!structure)
        return;
    for (sparam::DeepCopyPtr<CTerminalPortMatrix>* slot : {&m_Gamma, &m_PortImpedance})
    {
        CTerminalPortMatrix* m = slot->get();
        if (!m || m->GetStructure() == structure)
            continue;
        if (m->GetStructure() && *m->GetStructure() == *structure &&
            m->GetNumberOfBlocks() == static_cast<unsigned>(structure->GetNumBlocks()))
        {
            m->SetStructure(structure);
            continue;
        }
        ComplexMatrix full;
        m->ToFullMatrix(full);
        auto rebuilt = std::make_unique<CTerminalPortMatrix>(structure);
        if (full.num_rows() == structure->GetNumIDs() && rebuilt->SetFromFullMatrix(full))
        {
            *slot = rebuilt.release();
        }
    }
}

// The members copy themselves (deep copies; the post-processed copy is not carried over); the
// transform travels with the copy: it is data of the point like the others.
CNetworkTerminalData::CNetworkTerminalData(const CNetworkTerminalData& other) = default;
CNetworkTerminalData& CNetworkTerminalData::operator=(const CNetworkTerminalData& other) = default;
CNetworkTerminalData::~CNetworkTerminalData() = default;

void CNetworkTerminalData::SetGammaMatrix(CTerminalPortMatrix* m, bool copy)
{
    if (!m || !copy)
        m_Gamma = m;
    else if (m != m_Gamma.get())
        m_Gamma = sparam::DeepCopyPtr<CTerminalPortMatrix>(new CTerminalPortMatrix(*m));
}

void CNetworkTerminalData::SetPortImpedanceMatrix(CTerminalPortMatrix* m, bool copy)
{
    if (!m || !copy)
        m_PortImpedance = m;
    else if (m != m_PortImpedance.get())
        m_PortImpedance = sparam::DeepCopyPtr<CTerminalPortMatrix>(new CTerminalPortMatrix(*m));
}

void CNetworkTerminalData::SetTransform(const ComplexMatrix* T)
{
    m_Transform = T ? new ComplexMatrix(*T) : nullptr;
}

CNetworkModalData* CNetworkTerminalData::GetModalData() const
{
    return m_SourceModalData ? m_SourceModalData : m_OwnedModalData.get();
}

void CNetworkTerminalData::SetPostprocessedData(CNetworkTerminalData* data)
{
    if (data != m_PostprocessedData.get())
        m_PostprocessedData.reset(data);
}

TerminalBlockStructurePtr CNetworkTerminalData::MakeOwnerStructure(const CNetworkDataSolution* solution,
                                                                   int n)
{
    std::vector<const CNetworkMatrixEntry*> entries;
    std::vector<AString> names;
    if (solution)
    {
        const int count = static_cast<int>(solution->GetMatrixSize());
        for (int i = 0; i < count; ++i)
        {
            const CNetworkMatrixEntry* e = solution->GetMatrixEntry(static_cast<unsigned>(i));
            if (!e)
                continue;
            entries.push_back(e);
            bool known = false;
            for (const AString& s : names)
                known = known || s == e->m_PortName;
            if (!known)
                names.push_back(e->m_PortName);
        }
    }
    if (static_cast<int>(entries.size()) != n || n <= 0)
        return std::make_shared<CTerminalBlockStructure>(n);
    return std::make_shared<CTerminalBlockStructure>(names, entries);
}

const CTerminalPortMatrix* CNetworkTerminalData::NormalisingImpedance(int n) const
{
    if (m_PortImpedance && m_PortImpedance->GetStructure() && m_PortImpedance->GetMatrixSize() == n &&
        m_PortImpedance->GetNumberOfBlocks() > 0)
        return m_PortImpedance.get();
    return nullptr;
}

// ---- conversions ---------------------------------------------------------------------------
ComplexMatrix* CNetworkTerminalData::GetSMatrix(bool compute)
{
    if (!compute || m_SMatrix)
        return m_SMatrix.get();
    const int n = GetMatrixSize();
    if (n <= 0 || (!IsSquareOfSize(m_YMatrix.get(), n) && !IsSquareOfSize(m_ZMatrix.get(), n)))
        return nullptr;
    const CTerminalPortMatrix* zo = NormalisingImpedance(n);
    if (m_PortImpedance && !zo)
        return nullptr; // a port impedance that does not fit the point normalises nothing
    auto s = std::make_unique<ComplexMatrix>();
    const bool fromY = IsSquareOfSize(m_YMatrix.get(), n);
    ComplexMatrix m;
    if (zo)
    {
        if (!Sandwich(*zo, fromY ? kSquareRoot : kInverseSquareRoot, fromY ? *m_YMatrix : *m_ZMatrix, m))
            return nullptr;
    }
    else
        m = fromY ? *m_YMatrix : *m_ZMatrix;
    const int status = CayleyTransform(m, 1, fromY ? 1 : -1, *s);
    if (status != 0 || !IsFiniteComplexMatrix(*s))
        return nullptr;
    m_SMatrix = s.release();
    m_SDerived = true;
    return m_SMatrix.get();
}

ComplexMatrix* CNetworkTerminalData::GetYMatrix(bool compute)
{
    if (!compute || m_YMatrix)
        return m_YMatrix.get();
    const int n = GetMatrixSize();
    if (n <= 0)
        return nullptr;
    auto y = std::make_unique<ComplexMatrix>();
    if (IsSquareOfSize(m_SMatrix.get(), n))
    {
        const CTerminalPortMatrix* zo = NormalisingImpedance(n);
        if (m_PortImpedance && !zo)
            return nullptr;
        ComplexMatrix u;
        if (CayleyTransform(*m_SMatrix, 1, 1, u) != 0)
            return nullptr;
        if (zo)
        {
            if (!Sandwich(*zo, kInverseSquareRoot, u, *y))
                return nullptr;
        }
        else
            *y = u;
    }
    else if (IsSquareOfSize(m_ZMatrix.get(), n))
    {
        if (SolveComplexMatrixSystem(*m_ZMatrix, IdentityComplexMatrix(n), *y) != 0)
            return nullptr;
    }
    else
        return nullptr;
    if (!IsFiniteComplexMatrix(*y))
        return nullptr;
    m_YMatrix = y.release();
    m_YDerived = true;
    return m_YMatrix.get();
}

ComplexMatrix* CNetworkTerminalData::GetZMatrix(bool compute)
{
    if (!compute || m_ZMatrix)
        return m_ZMatrix.get();
    const int n = GetMatrixSize();
    if (n <= 0)
        return nullptr;
    auto z = std::make_unique<ComplexMatrix>();
    if (IsSquareOfSize(m_SMatrix.get(), n))
    {
        const CTerminalPortMatrix* zo = NormalisingImpedance(n);
        if (m_PortImpedance && !zo)
            return nullptr;
        ComplexMatrix u;
        if (CayleyTransform(*m_SMatrix, -1, 1, u) != 0)
            return nullptr;
        if (zo)
        {
            if (!Sandwich(*zo, kSquareRoot, u, *z))
                return nullptr;
        }
        else
            *z = u;
    }
    else if (IsSquareOfSize(m_YMatrix.get(), n))
    {
        if (SolveComplexMatrixSystem(*m_YMatrix, IdentityComplexMatrix(n), *z) != 0)
            return nullptr;
    }
    else
        return nullptr;
    if (!IsFiniteComplexMatrix(*z))
        return nullptr;
    m_ZMatrix = z.release();
    m_ZDerived = true;
    return m_ZMatrix.get();
}

// ---- element access --------------------------------------------------------------------------
Complex CNetworkTerminalData::GetElement(const NetworkQuantityKind& kind, int row, int col)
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
    case kQuantityTerminalS:
        return CNetworkData::GetElement(kQuantityS, row, col);
    case kQuantityTerminalY:
        return CNetworkData::GetElement(kQuantityY, row, col);
    case kQuantityTerminalZ:
        return CNetworkData::GetElement(kQuantityZ, row, col);
    case kQuantityPortImpedance:
    case kQuantityTerminalPortImpedance:
        return m_PortImpedance ? m_PortImpedance->GetElement(row, col) : Complex(0.0, 0.0);
    case kQuantityGamma:
    case kQuantityTerminalGamma:
        return m_Gamma ? m_Gamma->GetElement(row, col) : Complex(0.0, 0.0);
    default:
        return Complex(0.0, 0.0);
    }
}

bool CNetworkTerminalData::SetElement(const NetworkQuantityKind& kind, const Complex& value, int row, int col)
{
    if (GetMatrixSize() <= 0)
        return false;
    switch (kind)
    {
    case kQuantityS:
    case kQuantityY:
    case kQuantityZ:
    case kQuantityVSWR:
        return CNetworkData::SetElement(kind, value, row, col);
    case kQuantityPortImpedance:
    case kQuantityGamma:
    {
        sparam::DeepCopyPtr<CTerminalPortMatrix>& m =
            kind == kQuantityPortImpedance ? m_PortImpedance : m_Gamma;
        if (!m)
            m = NewOwnerPortMatrix();
        if (!m)
            return false;
        return m->SetElement(value, row, col); // an element across ports is not stored
    }
    default:
        return false;
    }
}

uint32_t CNetworkTerminalData::GetMemorySize() const
{
    const uint64_t n = static_cast<uint64_t>(GetMatrixSize());
    uint64_t bytes = CNetworkData::GetMemorySize();
    if (m_PostprocessedData)
        bytes += m_PostprocessedData->GetMemorySize();
    if (m_Gamma)
        bytes += 16 * n * n;
    if (m_PortImpedance)
        bytes += m_PortImpedance->GetMemorySize();
    if (m_Transform)
        bytes += 16 * n * n;
    return bytes > 0xffffffffull ? 0xffffffffu : static_cast<uint32_t>(bytes);
}

// ---- post-processing -------------------------------------------------------------------------
bool CNetworkTerminalData::Renormalize(const ComplexVector& impedances)
{
    const int n = GetMatrixSize();
    const ComplexMatrix* Y = GetYMatrix(true);
    if (!BK_ASSERT_MSG(Y != nullptr, "!\"No Y matrix\""))
        return false;
    if (impedances.dim() != Y->num_rows() || n != Y->num_rows())
        return false;
    if (!m_PortImpedance)
        return true;
    const TerminalBlockStructurePtr& st = m_PortImpedance->GetStructure();
    if (!st || st->GetNumIDs() != impedances.dim())
        return false;
    CTerminalPortMatrix zo(*m_PortImpedance);
    for (int i = 0; i < n; ++i)
    {
        if (impedances[i].Abs() <= 1e-10)
            continue;
        for (int other : st->GetBlockIDs(st->GetBlockOf(i)))
            if (other != i)
            {
                if (!zo.SetElement(Complex(0.0, 0.0), i, other) ||
                    !zo.SetElement(Complex(0.0, 0.0), other, i))
                    return false;
            }
        if (!zo.SetElement(impedances[i], i, i))
            return false;
    }
    // Compute the new S on a scratch point first so that a failure changes nothing.
    CNetworkTerminalData scratch(m_Solution, m_Frequency);
    scratch.SetYMatrix(const_cast<ComplexMatrix*>(Y), true);
    scratch.SetPortImpedanceMatrix(&zo, true);
    ComplexMatrix* s = scratch.GetSMatrix(true);
    if (!s)
        return false;
    *m_PortImpedance = zo;
    const bool hadS = m_SMatrix != nullptr;
    SetSMatrix(s, true);
    m_SDerived = !hadS;
    return true;
}

bool CNetworkTerminalData::DeembedWithGamma(const TNT::Vector<double>& distances, bool lossless)
{
    const int n = GetMatrixSize();
    if (!m_Gamma || !m_Gamma->GetStructure() || distances.dim() != n || !IsSquareOfSize(m_SMatrix.get(), n) ||
        m_Gamma->GetMatrixSize() != n)
        return false;
    CTerminalPortMatrix g(*m_Gamma);
    const CTerminalBlockStructure& st = *g.GetStructure();
    bool allZero = true;
    const std::vector<ComplexMatrix>* blocks = g.GetBlocks(kPlainMatrix);
    std::vector<ComplexMatrix> scaled(*blocks);
    for (size_t b = 0; b < scaled.size(); ++b)
    {
        const std::vector<int>& ids = st.GetBlockIDs(static_cast<int>(b));
        if (ids.empty())
            continue;
        const double x = distances[ids.front()];
        allZero = allZero && x == 0.0;
        for (Complex& e : scaled[b])
            e = Complex(lossless ? 0.0 : e.re * x, e.im * x);
    }
    if (allZero)
        return true;
    for (size_t b = 0; b < scaled.size(); ++b)
    {
        const std::vector<int>& ids = st.GetBlockIDs(static_cast<int>(b));
        for (size_t j = 0; j < ids.size(); ++j)
            for (size_t k = 0; k < ids.size(); ++k)
                if (!g.SetElement(scaled[b][static_cast<int>(j)][static_cast<int>(k)], ids[j], ids[k]))
                    return false;
    }
    ComplexMatrix s;
    if (!Sandwich(g, kExponential, *m_SMatrix, s))
        return false;
    *m_SMatrix = s;
    RecomputeImmittancesFromS();
    return true;
}

void CNetworkTerminalData::RecomputeImmittancesFromS()
{
    const bool hadY = m_YMatrix != nullptr, hadZ = m_ZMatrix != nullptr;
    SetYMatrix(nullptr);
    SetZMatrix(nullptr);
    if (hadY && GetYMatrix(true))
        m_YDerived = false;
    if (hadZ && GetZMatrix(true))
        m_ZDerived = false;
}

bool CNetworkTerminalData::ShiftPhases(const TNT::Vector<double>& delays)
{
    const int n = GetMatrixSize();
    if (delays.dim() != n || !IsSquareOfSize(m_SMatrix.get(), n))
        return false;
    std::vector<Complex> q(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double theta = 2.0 * M_PI * m_Frequency * delays[i];
        q[static_cast<size_t>(i)] = Complex(std::cos(theta), std::sin(theta));
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            (*m_SMatrix)[i][j] = (*m_SMatrix)[i][j] * q[static_cast<size_t>(i)] * q[static_cast<size_t>(j)];
    RecomputeImmittancesFromS();
    return true;
}

bool CNetworkTerminalData::RenormalizeToMatrix(const ComplexMatrix& impedances)
{
    const int n = GetMatrixSize();
    const ComplexMatrix* Y = GetYMatrix(true);
    if (!BK_ASSERT_MSG(Y != nullptr, "!\"No Y matrix\""))
        return false;
    if (impedances.num_rows() != Y->num_rows() || impedances.num_cols() != Y->num_cols() ||
        n != Y->num_rows())
        return false;
    std::unique_ptr<CTerminalPortMatrix> zo;
    if (m_PortImpedance && m_PortImpedance->GetStructure())
        zo = std::make_unique<CTerminalPortMatrix>(*m_PortImpedance);
    else if (CTerminalPortMatrix* fresh = NewOwnerPortMatrix())
        zo.reset(fresh);
    else
        zo = std::make_unique<CTerminalPortMatrix>(MakeOwnerStructure(m_Solution, n));
    if (!zo->SetFromFullMatrix(impedances))
        return false;
    CNetworkTerminalData scratch(m_Solution, m_Frequency);
    scratch.SetYMatrix(const_cast<ComplexMatrix*>(Y), true);
    scratch.SetPortImpedanceMatrix(zo.get(), true);
    ComplexMatrix* s = scratch.GetSMatrix(true);
    if (!s)
        return false;
    SetPortImpedanceMatrix(zo.release(), false);
    SetSMatrix(s, true);
    m_SDerived = true;
    return true;
}

bool CNetworkTerminalData::CalibrateLumpedPorts(int portCount, const std::vector<int>& modesPerPort,
                                                const std::vector<bool>& portsToCalibrate,
                                                const std::vector<const ComplexMatrix*>& portMatrices,
                                                const ComplexVector& referenceImpedances,
                                                const std::vector<int>* entryIndex)
{
    if (m_Frequency == 0.0)
        return true;
    const int n = GetMatrixSize();
    if (portCount != static_cast<int>(portsToCalibrate.size()) || !IsSquareOfSize(m_SMatrix.get(), n) ||
        referenceImpedances.dim() != n || static_cast<int>(modesPerPort.size()) < portCount ||
        static_cast<int>(portMatrices.size()) < portCount || !m_PortImpedance)
        return false;
    bool any = false;
    for (int k = 0; k < portCount; ++k)
        if (portsToCalibrate[static_cast<size_t>(k)])
        {
            const ComplexMatrix* C = portMatrices[static_cast<size_t>(k)];
            if (!C || C->num_rows() != 2 || C->num_cols() != 2)
                return false;
            any = true;
        }
    if (!any)
        return false;
    const ComplexMatrix* Zp = GetZMatrix(true);
    if (!Zp)
        return false;
    ComplexMatrix Z(*Zp);
    int J = 0;
    for (int k = 0; k < portCount; ++k)
    {
        if (portsToCalibrate[static_cast<size_t>(k)])
        {
            // The feed's admittance matrix in the 1-ohm system: (I + C)^-1 (I - C).
            const ComplexMatrix& C = *portMatrices[static_cast<size_t>(k)];
            ComplexMatrix M;
            if (CayleyTransform(C, 1, 1, M) != 0)
                return false;
            Complex z = M[0][0];
            if (std::fabs(z.im) < 1e-20)
                z.im = 1e-20;
            const int r =
                entryIndex
                    ? (J < static_cast<int>(entryIndex->size()) ? (*entryIndex)[static_cast<size_t>(J)] : -1)
                    : J;
            if (r < 0 || r >= n)
                return false;
            Z[r][r] = Z[r][r] - Complex(1.0) / z;
        }
        J += modesPerPort[static_cast<size_t>(k)];
    }
    ComplexMatrix Y;
    if (SolveComplexMatrixSystem(Z, IdentityComplexMatrix(n), Y) != 0)
        return false;
    ComplexMatrix R0;
    m_PortImpedance->ToFullMatrix(R0);
    if (R0.num_rows() != n)
        return false;
    for (int m = 0; m < n; ++m)
        if (!referenceImpedances[m].IsZero())
        {
            for (int i = 0; i < n; ++i)
                R0[m][i] = R0[i][m] = Complex(0.0);
            R0[m][m] = referenceImpedances[m];
        }
    ComplexMatrix R;
    if (!MatrixSquareRoot(R0, R, true))
        return false;
    const ComplexMatrix y = MultiplyComplexMatrices(MultiplyComplexMatrices(R, Y), R);
    // S = (I - y)(I + y)^-1 = (I + y)^-1 (I - y).
    ComplexMatrix S;
    if (CayleyTransform(y, 1, 1, S) != 0)
        return false;
    // Commit: the reference impedances follow S (the blocks take R0's in-block entries).
    CTerminalPortMatrix zo(*m_PortImpedance);
    if (!zo.SetFromFullMatrix(R0))
        return false;
    *m_PortImpedance = zo;
    SetZMatrix(&Z, true);
    SetYMatrix(&Y, true);
    SetSMatrix(&S, true);
    return true;
}

bool CNetworkTerminalData::ConvertToDifferentialPairs(const std::vector<const CQuexDifferentialPair*>& pairs)
{
    const int n = GetMatrixSize();
    const ComplexMatrix* Y = GetYMatrix(true);
    if (!Y || !IsSquareOfSize(Y, n))
        return false;
    ComplexMatrix M1 = IdentityComplexMatrix(n), M2 = IdentityComplexMatrix(n);
    for (const CQuexDifferentialPair* pair : pairs)
    {
        if (!pair)
            return false;
        const int p = pair->m_PosTerminalIndex, q = pair->m_NegTerminalIndex;
        if (p < 0 || q < 0 || p >= n || q >= n || p == q)
            return false;
        M1[p][p] = Complex(0.5);
        M1[p][q] = Complex(1.0);
        M1[q][p] = Complex(-0.5);
        M1[q][q] = Complex(1.0);
        M2[p][p] = Complex(0.5);
        M2[p][q] = Complex(-0.5);
        M2[q][p] = Complex(1.0);
        M2[q][q] = Complex(1.0);
    }
    ComplexMatrix mixed = MultiplyComplexMatrices(MultiplyComplexMatrices(M2, *Y), M1);
    SetYMatrix(&mixed, true);
    m_YDerived = false;
    SetSMatrix(nullptr);
    SetZMatrix(nullptr);
    return true;
}

bool CNetworkTerminalData::ComputeDifferentialPairImpedances(
    const std::vector<const CQuexDifferentialPair*>& pairs, ComplexMatrix& out) const
{
    const int n = GetMatrixSize();
    if (!m_PortImpedance || !m_PortImpedance->GetStructure() || m_PortImpedance->GetMatrixSize() != n)
        return false;
    const CTerminalBlockStructure& st = *m_PortImpedance->GetStructure();
    ComplexMatrix result;
    m_PortImpedance->ToFullMatrix(result);
    for (const CQuexDifferentialPair* pair : pairs)
    {
        if (!pair)
            return false;
        const int p = pair->m_PosTerminalIndex, q = pair->m_NegTerminalIndex;
        if (p < 0 || q < 0 || p >= n || q >= n || p == q)
            return false;
        const int bp = st.GetBlockOf(p), bq = st.GetBlockOf(q);
        if (bp != bq && st.GetBlockIDs(bp).size() > 1 && st.GetBlockIDs(bq).size() > 1)
            return false;
        ComplexMatrix A(2, 2);
        A[0][0] = m_PortImpedance->GetElement(p, p);
        A[0][1] = m_PortImpedance->GetElement(p, q);
        A[1][0] = m_PortImpedance->GetElement(q, p);
        A[1][1] = m_PortImpedance->GetElement(q, q);
        ComplexVector lambda;
        ComplexMatrix V;
        if (!ComputeEigenDecomposition(A, lambda, V, true, true, false))
            return false;
        // The eigenvector closer to (1, -1) is the differential mode.
        const double s0 = (V[0][0] + V[1][0]).Abs(), s1 = (V[0][1] + V[1][1]).Abs();
        const Complex zDiff = (s0 < s1 ? lambda[0] : lambda[1]) * 2.0;
        const Complex zComm = (s0 < s1 ? lambda[1] : lambda[0]) * 0.5;
        result[p][p] = zComm;
        result[q][q] = zDiff;
        result[p][q] = result[q][p] = Complex(0.0);
    }
    out = result;
    return true;
}

// ---- block -----------------------------------------------------------------------------------
bool CNetworkTerminalData::WriteBlock(io::CBlock& block) const
{
    if (!CNetworkData::WriteBlock(block))
        return false;
    if (m_PortImpedance)
        block.Append(m_PortImpedance->WriteBlock("PortImpedance"));
    if (m_Gamma)
        block.Append(m_Gamma->WriteBlock("Gamma"));
    if (m_Transform)
        block.Append(WriteComplexMatrixItem(*m_Transform, "Transform"));
    return true;
}

namespace
{
// The sub-block form, else a full n x n matrix split by the owner's entries.
bool ReadPortMatrix(CTerminalPortMatrix& m, const io::CBlock_item* item, int n,
                    const CNetworkDataSolution* owner)
{
    const TerminalBlockStructurePtr keep = m.GetStructure();
    if (m.ReadBlock(item) && m.GetMatrixSize() == n)
    {
        TerminalBlockStructurePtr st = keep ? keep : CNetworkTerminalData::MakeOwnerStructure(owner, n);
        if (st->GetNumIDs() == n && static_cast<unsigned>(st->GetNumBlocks()) == m.GetNumberOfBlocks())
        {
            m.SetStructure(st);
            return true;
        }
    }
    ComplexMatrix full(n, n);
    if (!ReadComplexMatrixItem(full, item))
        return false;
    std::vector<const CNetworkMatrixEntry*> entries;
    for (int i = 0; owner && i < n; ++i)
        if (const CNetworkMatrixEntry* e = owner->GetMatrixEntry(static_cast<unsigned>(i)))
            entries.push_back(e);
    if (static_cast<int>(entries.size()) != n)
        return false;
    return m.SetFromFullMatrix(entries, full);
}
} // namespace

io::ReadError CNetworkTerminalData::Read(const io::CBlock& block)
{
    io::ReadError r = CNetworkData::Read(block);
    if (r != io::kNoError && r != io::kNotMade)
        return r;
    const int n = GetMatrixSize();
    if (n <= 0)
        return r;
    io::ReadError result = r; // a matrix the base could not read is reported too
    if (const io::CBlock_item* item = block.FindItem("PortImpedance"))
    {
        if (!m_PortImpedance)
            m_PortImpedance = new CTerminalPortMatrix();
        if (!ReadPortMatrix(*m_PortImpedance, item, n, m_Solution))
        {
            m_PortImpedance.reset();
            result = io::kNotMade;
        }
    }
    if (const io::CBlock_item* item = block.FindItem("Gamma"))
    {
        if (!m_Gamma)
            m_Gamma = new CTerminalPortMatrix();
        if (!ReadPortMatrix(*m_Gamma, item, n, m_Solution))
        {
            m_Gamma.reset();
        }
    }
    if (const io::CBlock_item* item = block.FindItem("Transform"))
    {
        if (!m_Transform)
            m_Transform = new ComplexMatrix(n, n);
        else if (!IsSquareOfSize(m_Transform.get(), n))
            m_Transform->newsize(n, n);
        if (!ReadComplexMatrixItem(*m_Transform, item))
        {
            m_Transform.reset();
            result = io::kNotMade;
        }
    }
    block.ResetFound();
    return result;
}
