#include "sparamlib/AdmittanceScatteringConversion.h"

#include <algorithm>

using sparam::ComplexMatrix;

namespace
{
// The status SolveComplexMatrixSystem gives for an input that is not square.
constexpr int kNotSquare = 2;
} // namespace

int ConvertYMatrixToSMatrix(const ComplexMatrix& y, ComplexMatrix& s)
{
    if (y.num_rows() != y.num_cols())
    {
        s = ComplexMatrix(y.num_cols(), y.num_cols());
        return kNotSquare;
    }
    // I - 50 Y over I + 50 Y is the Cayley map of 50 Y.
    return CayleyTransform(AffineComplexMatrix(0.0, kScatteringReferenceImpedance, y), 1.0, 1.0, s);
}

int ConvertSMatrixToYMatrix(const ComplexMatrix& s, ComplexMatrix& y)
{
    if (s.num_rows() != s.num_cols())
    {
        y = ComplexMatrix(s.num_cols(), s.num_cols());
        return kNotSquare;
    }
    const int status = CayleyTransform(s, 1.0, 1.0, y);
    if (status != 0)
        return status;
    const double g = 1.0 / kScatteringReferenceImpedance;
    for (int i = 0; i < y.num_rows(); ++i)
        for (int j = 0; j < y.num_cols(); ++j)
            y[i][j] *= g;
    return 0;
}

bool IsValidPortOrder(int size, int count, const std::vector<int>& order)
{
    if (count < 0 || count > size || static_cast<size_t>(count) > order.size())
        return false;
    std::vector<bool> seen(static_cast<size_t>(size), false);
    for (int i = 0; i < count; ++i)
    {
        const int k = order[static_cast<size_t>(i)];
        if (k < 0 || k >= size || seen[static_cast<size_t>(k)])
            return false;
        seen[static_cast<size_t>(k)] = true;
    }
    return true;
}

bool ReorderMatrixPorts(ComplexMatrix& m, int count, const std::vector<int>& order)
{
    if (m.num_rows() != m.num_cols() || !IsValidPortOrder(m.num_rows(), count, order))
        return false;
    ComplexMatrix out(count, count);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            out[i][j] = m[order[static_cast<size_t>(i)]][order[static_cast<size_t>(j)]];
    m = std::move(out);
    return true;
}
