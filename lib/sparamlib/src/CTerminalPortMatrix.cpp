#include "sparamlib/CTerminalPortMatrix.h"

#include "DenseKernels.h"
#include "basekit/diag/Assert.h"
#include "sparamlib/CNetworkMatrixEntry.h"
#include "sparamlib/ComplexItems.h"
#include "sparamlib/EigenDecomposition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;
using sparam::detail::cplx;

// =============================================================================================
// CTerminalBlockStructure
// =============================================================================================
CTerminalBlockStructure::CTerminalBlockStructure(const std::vector<AString>& blockNames,
                                                 const std::vector<const CNetworkMatrixEntry*>& entries)
    : m_BlockNames(blockNames)
{
    Build(entries);
}

CTerminalBlockStructure::CTerminalBlockStructure(int n)
{
    n = std::max(n, 0);
    m_NumIDs = m_NumBlocks = n;
    m_IDtoBlock.resize(static_cast<size_t>(n));
    m_IDtoBlockIndex.assign(static_cast<size_t>(n), 0);
    m_BlockIDs.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        m_IDtoBlock[static_cast<size_t>(i)] = i;
        m_BlockIDs[static_cast<size_t>(i)] = {i};
    }
    m_IsDiagonal = true;
}

void CTerminalBlockStructure::Build(const std::vector<const CNetworkMatrixEntry*>& entries)
{
    m_BlockIDs.clear();
    m_NumIDs = static_cast<int>(entries.size());
    m_NumBlocks = static_cast<int>(m_BlockNames.size());
    m_IDtoBlock.assign(static_cast<size_t>(m_NumIDs), -1);
    m_IDtoBlockIndex.assign(static_cast<size_t>(m_NumIDs), -1);
    std::vector<int> count(static_cast<size_t>(m_NumBlocks), 0);
    for (const CNetworkMatrixEntry* e : entries)
    {
        if (!e)
            continue;
        const int id = static_cast<int>(e->GetMatrixIndex());
        if (id < 0 || id >= m_NumIDs)
            continue;
        const int b = FindBlock(e->m_PortName);
        if (b >= m_NumBlocks)
            continue;
        m_IDtoBlock[static_cast<size_t>(id)] = b;
        m_IDtoBlockIndex[static_cast<size_t>(id)] = count[static_cast<size_t>(b)]++;
    }
    m_IsDiagonal = true;
    m_BlockIDs.resize(static_cast<size_t>(m_NumBlocks));
    for (int b = 0; b < m_NumBlocks; ++b)
    {
        m_BlockIDs[static_cast<size_t>(b)].assign(static_cast<size_t>(count[static_cast<size_t>(b)]), 0);
        if (count[static_cast<size_t>(b)] > 1)
            m_IsDiagonal = false;
    }
    for (int id = 0; id < m_NumIDs; ++id)
    {
        const int b = m_IDtoBlock[static_cast<size_t>(id)];
        if (b >= 0)
            m_BlockIDs[static_cast<size_t>(b)]
                      [static_cast<size_t>(m_IDtoBlockIndex[static_cast<size_t>(id)])] = id;
    }
}

bool CTerminalBlockStructure::SetModeSourceIndices(const std::vector<int>* modeSourceIndices)
{
    if (!BK_ASSERT_MSG(modeSourceIndices && modeSourceIndices->size() == m_IDtoBlock.size(),
                       "modeSourceIndices->size() == m_IDtoBlock.size()"))
        return false;
    const size_t n = m_IDtoBlock.size();
    for (int src : *modeSourceIndices)
        if (src < 0 || static_cast<size_t>(src) >= n)
            return false;
    std::vector<int> block(n), index(n);
    for (size_t i = 0; i < n; ++i)
    {
        block[i] = m_IDtoBlock[static_cast<size_t>((*modeSourceIndices)[i])];
        index[i] = m_IDtoBlockIndex[static_cast<size_t>((*modeSourceIndices)[i])];
    }
    m_IDtoBlock = std::move(block);
    m_IDtoBlockIndex = std::move(index);
    for (size_t i = 0; i < n; ++i)
    {
        const int b = m_IDtoBlock[i], k = m_IDtoBlockIndex[i];
        if (b >= 0 && static_cast<size_t>(b) < m_BlockIDs.size() && k >= 0 &&
            static_cast<size_t>(k) < m_BlockIDs[static_cast<size_t>(b)].size())
            m_BlockIDs[static_cast<size_t>(b)][static_cast<size_t>(k)] = static_cast<int>(i);
    }
    return true;
}

int CTerminalBlockStructure::FindBlock(const AString& name) const
{
    for (size_t b = 0; b < m_BlockNames.size(); ++b)
        if (m_BlockNames[b] == name)
            return static_cast<int>(b);
    return static_cast<int>(m_BlockNames.size());
}

int CTerminalBlockStructure::GetBlockOf(int id) const
{
    return id >= 0 && static_cast<size_t>(id) < m_IDtoBlock.size() ? m_IDtoBlock[static_cast<size_t>(id)]
                                                                   : -1;
}

int CTerminalBlockStructure::GetIndexInBlock(int id) const
{
    return id >= 0 && static_cast<size_t>(id) < m_IDtoBlockIndex.size()
               ? m_IDtoBlockIndex[static_cast<size_t>(id)]
               : -1;
}

const std::vector<int>& CTerminalBlockStructure::GetBlockIDs(int b) const
{
    static const std::vector<int> kNone;
    return b >= 0 && static_cast<size_t>(b) < m_BlockIDs.size() ? m_BlockIDs[static_cast<size_t>(b)] : kNone;
}

bool CTerminalBlockStructure::operator==(const CTerminalBlockStructure& o) const
{
    return m_NumIDs == o.m_NumIDs && m_NumBlocks == o.m_NumBlocks && m_IsDiagonal == o.m_IsDiagonal &&
           m_IDtoBlock == o.m_IDtoBlock && m_IDtoBlockIndex == o.m_IDtoBlockIndex &&
           m_BlockIDs == o.m_BlockIDs;
}

// =============================================================================================
// Matrix functions by eigen-decomposition
// =============================================================================================
namespace
{
constexpr double kHuge = std::numeric_limits<double>::max();

template <class F> bool MatrixFunctionByEigen(const ComplexMatrix& A, ComplexMatrix& out, F f)
{
    const int n = A.num_rows();
    if (n <= 0 || A.num_cols() != n)
        return false;
    if (n == 1)
    {
        out.newsize(1, 1);
        out[0][0] = f(A[0][0]);
        return true;
    }
    ComplexMatrix V, W;
    ComplexVector w;
    if (!ComputeEigenDecomposition(A, w, V, true, true, false))
        return false;
    if (InvertComplexMatrix(V, W) != 0)
        return false; // not diagonalisable: no function of it through its eigenvectors
    for (int i = 0; i < n; ++i)
    {
        const Complex fi = f(w[i]);
        for (int j = 0; j < n; ++j)
            W[i][j] = W[i][j] * fi;
    }
    out = MultiplyComplexMatrices(V, W);
    return true;
}

Complex InverseRoot(const Complex& z)
{
    const Complex w = PrincipalSqrt(z);
    const double n2 = w.Norm();
    if (n2 == 0.0)
        return Complex(kHuge, kHuge);
    return Complex(w.re / n2, -w.im / n2);
}

Complex Exponential(const Complex& z)
{
    const double m = std::exp(z.re);
    return Complex(m * std::cos(z.im), m * std::sin(z.im));
}
} // namespace

bool MatrixSqrtByEigen(const ComplexMatrix& A, ComplexMatrix& out)
{
    return MatrixFunctionByEigen(A, out, [](const Complex& z) { return PrincipalSqrt(z); });
}

bool MatrixInverseSqrtByEigen(const ComplexMatrix& A, ComplexMatrix& out)
{
    return MatrixFunctionByEigen(A, out, InverseRoot);
}

bool MatrixExpByEigen(const ComplexMatrix& A, ComplexMatrix& out)
{
    return MatrixFunctionByEigen(A, out, Exponential);
}

// =============================================================================================
// CTerminalPortMatrix
// =============================================================================================
CTerminalPortMatrix::CTerminalPortMatrix(TerminalBlockStructurePtr structure)
    : m_Structure(std::move(structure))
{
    Initialize();
}

CTerminalPortMatrix::CTerminalPortMatrix(const CTerminalPortMatrix& other)
    : m_Structure(other.m_Structure), m_MatrixSize(other.m_MatrixSize),
      m_NumberOfBlocks(other.m_NumberOfBlocks), m_Blocks(other.m_Blocks)
{
}

CTerminalPortMatrix& CTerminalPortMatrix::operator=(const CTerminalPortMatrix& other)
{
    if (this == &other)
        return *this;
    Clear();
    m_MatrixSize = other.m_MatrixSize;
    m_NumberOfBlocks = other.m_NumberOfBlocks;
    m_Structure = other.m_Structure;
    m_Blocks = other.m_Blocks;
    return *this;
}

void CTerminalPortMatrix::Initialize()
{
    Clear();
    if (!m_Structure)
        return;
    m_MatrixSize = m_Structure->GetNumIDs();
    m_NumberOfBlocks = static_cast<unsigned>(std::max(m_Structure->GetNumBlocks(), 0));
    m_Blocks.reserve(m_NumberOfBlocks);
    for (unsigned b = 0; b < m_NumberOfBlocks; ++b)
    {
        const int s = static_cast<int>(m_Structure->GetBlockIDs(static_cast<int>(b)).size());
        m_Blocks.emplace_back(s, s);
    }
}

void CTerminalPortMatrix::Clear()
{
    m_Blocks.clear();
    ClearCaches();
}

void CTerminalPortMatrix::ClearCaches() const
{
    for (auto& list : m_FunctionCache)
        list.clear();
}

bool CTerminalPortMatrix::HasSameStructure(const CTerminalPortMatrix& other) const
{
    if (m_Structure == other.m_Structure)
        return true;
    if (!m_Structure || !other.m_Structure)
        return false;
    return *m_Structure == *other.m_Structure;
}

bool CTerminalPortMatrix::SetFromFullMatrix(const ComplexMatrix& M)
{
    if (m_Blocks.empty() || !m_Structure)
        return false;
    ClearCaches();
    for (size_t b = 0; b < m_Blocks.size(); ++b)
    {
        const std::vector<int>& ids = m_Structure->GetBlockIDs(static_cast<int>(b));
        ComplexMatrix& B = m_Blocks[b];
        const int s = std::min(B.num_rows(), static_cast<int>(ids.size()));
        for (int j = 0; j < s; ++j)
            for (int k = 0; k < s; ++k)
            {
                const int r = ids[static_cast<size_t>(j)], c = ids[static_cast<size_t>(k)];
                if (r >= M.num_rows() || c >= M.num_cols())
                    return false;
                B[j][k] = M[r][c];
            }
    }
    return true;
}

bool CTerminalPortMatrix::SetFromFullMatrix(const std::vector<const CNetworkMatrixEntry*>& entries,
                                            const ComplexMatrix& M)
{
    Clear();
    std::vector<AString> names;
    for (const CNetworkMatrixEntry* e : entries)
        if (e)
            names.push_back(e->m_PortName);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    m_Structure = std::make_shared<CTerminalBlockStructure>(names, entries);
    Initialize();
    return SetFromFullMatrix(M);
}

void CTerminalPortMatrix::ToFullMatrix(ComplexMatrix& out, TerminalPortMatrixFunction kind) const
{
    out.newsize(m_MatrixSize, m_MatrixSize);
    out = Complex(0.0, 0.0);
    const std::vector<ComplexMatrix>* list = GetBlocks(kind);
    if (!list || !m_Structure)
        return;
    for (size_t b = 0; b < list->size() && b < m_NumberOfBlocks; ++b)
    {
        const std::vector<int>& ids = m_Structure->GetBlockIDs(static_cast<int>(b));
        const ComplexMatrix& B = (*list)[b];
        const int s = std::min(B.num_rows(), static_cast<int>(ids.size()));
        for (int j = 0; j < s; ++j)
            for (int k = 0; k < s; ++k)
            {
                const int r = ids[static_cast<size_t>(j)], c = ids[static_cast<size_t>(k)];
                if (r < m_MatrixSize && c < m_MatrixSize)
                    out[r][c] = B[j][k];
            }
    }
}

Complex CTerminalPortMatrix::GetElement(int row, int col) const
{
    if (m_Blocks.empty() || !m_Structure)
        return Complex(0.0, 0.0);
    const int b = m_Structure->GetBlockOf(row);
    if (b < 0 || b != m_Structure->GetBlockOf(col) || static_cast<size_t>(b) >= m_Blocks.size())
        return Complex(0.0, 0.0);
    const ComplexMatrix& B = m_Blocks[static_cast<size_t>(b)];
    const int j = m_Structure->GetIndexInBlock(row), k = m_Structure->GetIndexInBlock(col);
    if (j < 0 || k < 0 || j >= B.num_rows() || k >= B.num_cols())
        return Complex(0.0, 0.0);
    return B[j][k];
}

bool CTerminalPortMatrix::SetBlock(unsigned b, const ComplexMatrix& m)
{
    if (b >= m_Blocks.size() || m.num_rows() != m_Blocks[b].num_rows() ||
        m.num_cols() != m_Blocks[b].num_cols())
        return false;
    m_Blocks[b] = m;
    ClearCaches();
    return true;
}

bool CTerminalPortMatrix::SetElement(const Complex& value, int row, int col)
{
    if (m_Blocks.empty() || !m_Structure)
        return false;
    ClearCaches();
    const int b = m_Structure->GetBlockOf(row);
    if (b < 0 || b != m_Structure->GetBlockOf(col) || static_cast<size_t>(b) >= m_Blocks.size())
        return false;
    ComplexMatrix& B = m_Blocks[static_cast<size_t>(b)];
    const int j = m_Structure->GetIndexInBlock(row), k = m_Structure->GetIndexInBlock(col);
    if (j < 0 || k < 0 || j >= B.num_rows() || k >= B.num_cols())
        return false;
    B[j][k] = value;
    return true;
}

void CTerminalPortMatrix::GetDiagonal(ComplexVector& v) const
{
    if (v.dim() != m_MatrixSize)
        v.newsize(m_MatrixSize);
    if (!m_Structure)
        return;
    for (size_t b = 0; b < m_Blocks.size(); ++b)
    {
        const std::vector<int>& ids = m_Structure->GetBlockIDs(static_cast<int>(b));
        for (size_t j = 0; j < ids.size() && static_cast<int>(j) < m_Blocks[b].num_rows(); ++j)
            if (ids[j] < m_MatrixSize)
                v[ids[j]] = m_Blocks[b][static_cast<int>(j)][static_cast<int>(j)];
    }
}

const ComplexMatrix* CTerminalPortMatrix::GetBlockByName(const AString& name) const
{
    if (!m_Structure)
        return nullptr;
    const int b = m_Structure->FindBlock(name);
    return b >= 0 && static_cast<size_t>(b) < m_Blocks.size() ? &m_Blocks[static_cast<size_t>(b)] : nullptr;
}

uint32_t CTerminalPortMatrix::GetMemorySize() const
{
    uint64_t bytes = 0;
    for (const ComplexMatrix& B : m_Blocks)
        bytes += 16ull * static_cast<uint64_t>(B.num_rows()) * static_cast<uint64_t>(B.num_cols());
    return bytes > 0xffffffffull ? 0xffffffffu : static_cast<uint32_t>(bytes);
}

void CTerminalPortMatrix::Conjugate()
{
    for (ComplexMatrix& B : m_Blocks)
        for (Complex& e : B)
            e.im = -e.im;
    ClearCaches();
}

bool CTerminalPortMatrix::Scale(const Complex& factor)
{
    for (ComplexMatrix& B : m_Blocks)
        for (Complex& e : B)
            e = e * factor;
    ClearCaches();
    return true;
}

const std::vector<ComplexMatrix>* CTerminalPortMatrix::GetBlocks(int kind) const
{
    if (kind == kPlainMatrix)
        return &m_Blocks;
    if (kind < kSquareRoot || kind > kInverse)
        return nullptr;
    std::vector<ComplexMatrix>& list = m_FunctionCache[static_cast<size_t>(kind - 1)];
    if (list.empty() && !m_Blocks.empty())
    {
        list.reserve(m_Blocks.size());
        for (const ComplexMatrix& B : m_Blocks)
        {
            ComplexMatrix F(B.num_rows(), B.num_cols());
            bool done = false;
            switch (kind)
            {
            case kSquareRoot:
                done = MatrixSqrtByEigen(B, F);
                break;
            case kInverseSquareRoot:
                done = MatrixInverseSqrtByEigen(B, F);
                break;
            case kExponential:
                done = MatrixExpByEigen(B, F);
                break;
            default:
                done = InvertComplexMatrix(B, F) == 0;
                break;
            }
            if (!done) // a block whose function does not exist acts as a zero block
                F = ComplexMatrix(B.num_rows(), B.num_cols());
            list.push_back(std::move(F));
        }
    }
    return &list;
}

bool CTerminalPortMatrix::Multiply(const ComplexMatrix& M, ComplexMatrix& out, int side, int kind) const
{
    const int n = M.num_rows();
    out.newsize(n, n);
    out = Complex(0.0, 0.0);
    const std::vector<ComplexMatrix>* list = GetBlocks(kind);
    if (n != m_MatrixSize || M.num_cols() != n || !list || list->size() != m_NumberOfBlocks || !m_Structure)
        return false;
    for (size_t b = 0; b < list->size(); ++b)
    {
        const ComplexMatrix& B = (*list)[b];
        const std::vector<int>& ids = m_Structure->GetBlockIDs(static_cast<int>(b));
        const int s = std::min(B.num_rows(), static_cast<int>(ids.size()));
        for (int j = 0; j < s; ++j)
            for (int k = 0; k < s; ++k)
            {
                const int ij = ids[static_cast<size_t>(j)], ik = ids[static_cast<size_t>(k)];
                if (ij >= n || ik >= n)
                    continue;
                if (side == 1)
                {
                    const Complex f = B[k][j];
                    for (int l = 0; l < n; ++l)
                        out[l][ij] += M[l][ik] * f;
                }
                else
                {
                    const Complex f = B[j][k];
                    const Complex* src = M[ik];
                    Complex* dst = out[ij];
                    for (int l = 0; l < n; ++l)
                        dst[l] += f * src[l];
                }
            }
    }
    return true;
}

bool CTerminalPortMatrix::MultiplyVector(const ComplexVector& v, ComplexVector& out, int side, int kind) const
{
    const int n = v.dim();
    out.newsize(n);
    out = Complex(0.0, 0.0);
    const std::vector<ComplexMatrix>* list = GetBlocks(kind);
    if (n != m_MatrixSize || !list || list->size() != m_NumberOfBlocks || !m_Structure)
        return false;
    for (size_t b = 0; b < list->size(); ++b)
    {
        const ComplexMatrix& B = (*list)[b];
        const std::vector<int>& ids = m_Structure->GetBlockIDs(static_cast<int>(b));
        const int s = std::min(B.num_rows(), static_cast<int>(ids.size()));
        for (int k = 0; k < s; ++k)
            for (int l = 0; l < s; ++l)
            {
                const int ik = ids[static_cast<size_t>(k)], il = ids[static_cast<size_t>(l)];
                if (ik < n && il < n)
                    out[ik] += side == 1 ? v[il] * B[l][k] : B[k][l] * v[il];
            }
    }
    return true;
}

namespace
{
AString BlockKey(unsigned i)
{
    return AString("Block") + AString(std::to_string(i));
}
} // namespace

io::CBlockPtr CTerminalPortMatrix::WriteBlock(const AString& name) const
{
    auto block = std::make_shared<io::CBlock>(name);
    block->Add("MatrixSize", m_MatrixSize);
    block->Add("NumberOfBlocks", m_NumberOfBlocks);
    for (unsigned i = 0; i < m_NumberOfBlocks && i < m_Blocks.size(); ++i)
    {
        const AString key = BlockKey(i);
        block->Add(key + "_Size", m_Blocks[i].num_rows());
        block->Append(WriteComplexMatrixItem(m_Blocks[i], key));
    }
    return block;
}

bool CTerminalPortMatrix::ReadBlock(const io::CBlock_item* item)
{
    if (!item || !item->IsBlock())
        return false;
    const io::CBlock& block = *item->AsBlock();
    Clear();
    int size = 0;
    long long blocks = 0;
    const bool ok = block.Query("MatrixSize", size) && block.Query("NumberOfBlocks", blocks);
    block.ResetFound();
    if (!ok || size < 0 || size > kMaxMatrixSize || blocks < 0 || blocks > size)
        return false;
    m_MatrixSize = size;
    m_NumberOfBlocks = static_cast<unsigned>(blocks);
    int total = 0;
    for (unsigned i = 0; i < m_NumberOfBlocks; ++i)
    {
        const AString key = BlockKey(i);
        int s = 0;
        block.Query(key + "_Size", s);
        const io::CBlock_item* sub = block.FindItem(key);
        block.ResetFound();
        if (!sub)
            continue;
        if (s < 0 || s > m_MatrixSize - total) // the blocks partition the full matrix
            return true;
        ComplexMatrix B(s, s);
        if (!ReadComplexMatrixItem(B, sub))
            return true;
        total += s;
        m_Blocks.push_back(std::move(B));
    }
    return true;
}
