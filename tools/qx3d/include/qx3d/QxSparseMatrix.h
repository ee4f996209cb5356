#pragma once
// Complex symmetric sparse matrix kept as its upper triangle in compressed rows (column
// indices ascending in each row, diagonal always present).

#include "qx3d/QxTypes.h"

#include <cstdint>
#include <vector>

namespace qx3d
{
class CQxSparseMatrix
{
public:
    int Rows() const { return m_Rows; }
    std::int64_t NonZeros() const { return static_cast<std::int64_t>(m_Cols.size()); }
    const std::vector<std::int64_t>& RowStart() const { return m_RowStart; }
    const std::vector<int>& Columns() const { return m_Cols; }
    const std::vector<Complex>& Values() const { return m_Values; }
    std::vector<Complex>& Values() { return m_Values; }

    // Pattern from the unknowns coupled in each element (entries < 0 skipped); values zero.
    void BuildPattern(int rows, const std::vector<std::vector<int>>& rowColumns);
    // Adds to entry (min(r,c), max(r,c)); the entry must be in the pattern.
    void Add(int r, int c, Complex v);
    // y = A x for the full symmetric matrix.
    void Multiply(const Complex* x, Complex* y) const;

private:
    int m_Rows = 0;
    std::vector<std::int64_t> m_RowStart;
    std::vector<int> m_Cols;
    std::vector<Complex> m_Values;
};
} // namespace qx3d
