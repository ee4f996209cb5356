#include "qx3d/QxSparseMatrix.h"

#include <algorithm>
#include <cassert>

namespace qx3d
{
void CQxSparseMatrix::BuildPattern(int rows, const std::vector<std::vector<int>>& rowColumns)
{
    m_Rows = rows;
    m_RowStart.assign(static_cast<size_t>(rows) + 1, 0);
    for (int r = 0; r < rows; ++r)
        m_RowStart[static_cast<size_t>(r) + 1] =
            m_RowStart[static_cast<size_t>(r)] +
            static_cast<std::int64_t>(rowColumns[static_cast<size_t>(r)].size());
    m_Cols.resize(static_cast<size_t>(m_RowStart.back()));
    for (int r = 0; r < rows; ++r)
        std::copy(rowColumns[static_cast<size_t>(r)].begin(), rowColumns[static_cast<size_t>(r)].end(),
                  m_Cols.begin() + m_RowStart[static_cast<size_t>(r)]);
    m_Values.assign(m_Cols.size(), Complex(0.0, 0.0));
}

void CQxSparseMatrix::Add(int r, int c, Complex v)
{
    if (r > c)
        std::swap(r, c);
    const auto b = m_Cols.begin() + m_RowStart[static_cast<size_t>(r)];
    const auto e = m_Cols.begin() + m_RowStart[static_cast<size_t>(r) + 1];
    const auto it = std::lower_bound(b, e, c);
    assert(it != e && *it == c);
    m_Values[static_cast<size_t>(it - m_Cols.begin())] += v;
}

void CQxSparseMatrix::Multiply(const Complex* x, Complex* y) const
{
    std::fill(y, y + m_Rows, Complex(0.0, 0.0));
    for (int r = 0; r < m_Rows; ++r)
        for (std::int64_t k = m_RowStart[static_cast<size_t>(r)]; k < m_RowStart[static_cast<size_t>(r) + 1];
             ++k)
        {
            const int c = m_Cols[static_cast<size_t>(k)];
            const Complex a = m_Values[static_cast<size_t>(k)];
            y[r] += a * x[c];
            if (c != r)
                y[c] += a * x[r];
        }
}
} // namespace qx3d
