#include "sparamlib/AdmittanceScatteringConversion.h"

using sparam::Complex;
using sparam::ComplexMatrix;

namespace
{
// X := (I + a M)^-1 (I - a M) for square M.
void SolveCayley(const ComplexMatrix& m, double a, ComplexMatrix& x)
{
    const int n = m.num_rows();
    ComplexMatrix minus(m.num_rows(), m.num_cols()), plus(m.num_rows(), m.num_cols());
    for (int i = 0; i < m.num_rows(); ++i)
        for (int j = 0; j < m.num_cols(); ++j)
        {
            const Complex v = m[i][j] * a;
            minus[i][j] = -v;
            plus[i][j] = v;
        }
    for (int i = 0; i < n && i < m.num_cols(); ++i)
    {
        minus[i][i] += 1.0;
        plus[i][i] += 1.0;
    }
    if (SolveComplexMatrixSystem(plus, minus, x) != 0)
        x = ComplexMatrix(plus.num_cols(), minus.num_cols()); // documented: zero, not an error
}
} // namespace

void ConvertYMatrixToSMatrix(const ComplexMatrix& y, ComplexMatrix& s)
{
    SolveCayley(y, kScatteringReferenceImpedance, s);
}

void ConvertSMatrixToYMatrix(const ComplexMatrix& s, ComplexMatrix& y)
{
    SolveCayley(s, 1.0, y);
    const double g = 1.0 / kScatteringReferenceImpedance;
    for (int i = 0; i < y.num_rows(); ++i)
        for (int j = 0; j < y.num_cols(); ++j)
            y[i][j] *= g;
}
