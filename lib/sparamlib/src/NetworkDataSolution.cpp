#include "sparamlib/NetworkDataSolution.h"

#include "basekit/diag/Assert.h"

#include <limits>

using sparam::ComplexMatrix;
using sparam::ComplexVector;

CNetworkDataSolution::CNetworkDataSolution(const std::vector<CNetworkMatrixEntry>& entries)
{
    m_MatrixEntries.reserve(entries.size());
    for (const CNetworkMatrixEntry& e : entries)
        AddMatrixEntry(e);
}

CNetworkDataSolution::~CNetworkDataSolution() = default;

unsigned CNetworkDataSolution::GetMatrixSize() const
{
    BK_ASSERT(m_MatrixEntries.size() <= std::numeric_limits<unsigned>::max());
    return static_cast<unsigned>(m_MatrixEntries.size());
}

const CNetworkMatrixEntry* CNetworkDataSolution::GetMatrixEntry(unsigned index) const
{
    return index < m_MatrixEntries.size() ? &m_MatrixEntries[index] : nullptr;
}

void CNetworkDataSolution::AddMatrixEntry(const CNetworkMatrixEntry& entry)
{
    m_MatrixEntries.push_back(entry);
    m_MatrixEntries.back().SetMatrixIndex(static_cast<unsigned>(m_MatrixEntries.size() - 1));
}

void CNetworkDataSolution::SetStoredEntryMapping(int storedSize, std::vector<int> storedToKept)
{
    if (!BK_ASSERT(storedSize >= 0 && storedToKept.size() == static_cast<size_t>(storedSize)))
        return;
    m_StoredSize = storedSize;
    m_StoredToKept = std::move(storedToKept);
}

int CNetworkDataSolution::GetStoredMatrixSize() const
{
    return m_StoredSize >= 0 ? m_StoredSize : static_cast<int>(GetMatrixSize());
}

int CNetworkDataSolution::GetKeptEntryIndex(int storedIndex) const
{
    if (m_StoredSize < 0 || storedIndex < 0 || storedIndex >= static_cast<int>(m_StoredToKept.size()))
        return -1;
    const int k = m_StoredToKept[static_cast<size_t>(storedIndex)];
    return k >= 0 && k < static_cast<int>(GetMatrixSize()) ? k : -1;
}

void CNetworkDataSolution::ReduceStoredMatrix(ComplexMatrix& m) const
{
    const int kept = static_cast<int>(GetMatrixSize());
    if (m_StoredSize < 0 || m.num_rows() <= kept || m.num_cols() <= kept)
        return;
    ComplexMatrix r(kept, kept);
    const int rows = m.num_rows() < m_StoredSize ? m.num_rows() : m_StoredSize;
    const int cols = m.num_cols() < m_StoredSize ? m.num_cols() : m_StoredSize;
    for (int i = 0; i < rows; ++i)
    {
        const int ki = GetKeptEntryIndex(i);
        if (ki < 0)
            continue;
        for (int j = 0; j < cols; ++j)
        {
            const int kj = GetKeptEntryIndex(j);
            if (kj >= 0)
                r[ki][kj] = m[i][j];
        }
    }
    m = std::move(r);
}

void CNetworkDataSolution::ReduceStoredVector(ComplexVector& v) const
{
    const int kept = static_cast<int>(GetMatrixSize());
    if (m_StoredSize < 0 || v.dim() <= kept)
        return;
    ComplexVector r(kept);
    for (int i = 0; i < v.dim() && i < m_StoredSize; ++i)
        if (const int k = GetKeptEntryIndex(i); k >= 0)
            r[k] = v[i];
    v = std::move(r);
}

void CNetworkDataSolution::ReduceStoredColumns(const ComplexMatrix& m, ComplexMatrix** output) const
{
    if (!output)
        return;
    delete *output;
    const int kept = static_cast<int>(GetMatrixSize());
    if (m_StoredSize < 0 || m.num_cols() <= kept)
    {
        *output = new ComplexMatrix(m);
        return;
    }
    auto* r = new ComplexMatrix(m.num_rows(), kept);
    for (int j = 0; j < m.num_cols() && j < m_StoredSize; ++j)
    {
        const int k = GetKeptEntryIndex(j);
        if (k < 0)
            continue;
        for (int i = 0; i < m.num_rows(); ++i)
            (*r)[i][k] = m[i][j];
    }
    *output = r;
}

CNetworkModalSolution::CNetworkModalSolution(const std::vector<AString>& portNames,
                                             const std::vector<int>& modesPerPort)
    : m_PortNames(portNames), m_NumberOfModes(modesPerPort)
{
    BK_ASSERT(portNames.size() == modesPerPort.size());
    m_NumberOfModes.resize(m_PortNames.size(), 1);
    for (size_t p = 0; p < m_PortNames.size(); ++p)
    {
        if (m_NumberOfModes[p] > 1)
            m_HasMultiModePorts = true;
        for (int k = 1; k <= m_NumberOfModes[p]; ++k)
            AddMatrixEntry(CNetworkMatrixEntry(m_PortNames[p], k, 0));
    }
}

int CNetworkModalSolution::GetPortNames(std::vector<AString>& names) const
{
    names.insert(names.end(), m_PortNames.begin(), m_PortNames.end());
    return static_cast<int>(names.size());
}

int CNetworkModalSolution::GetNumModes(int port) const
{
    return port >= 0 && port < static_cast<int>(m_NumberOfModes.size()) ? m_NumberOfModes[static_cast<size_t>(port)]
                                                                          : 0;
}
