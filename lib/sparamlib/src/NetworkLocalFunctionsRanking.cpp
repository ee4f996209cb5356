// Ranking of the intervals of a terminal frequency sweep.

#include "NetworkLocalFunctions.h"
#include "basekit/diag/Assert.h"
#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CNetworkTerminalData.h"

#include <algorithm>
#include <cmath>
#include <vector>

using sparam::ComplexMatrix;

namespace
{
constexpr int kProbesPerInterval = 8;
constexpr double kIntervalDivisions = 10.0;
constexpr double kProbeTolerance = 1e-5;
constexpr double kErrorWeight = 1.5;
constexpr double kScoreWeight = 5.0;
// Changes of S (dimensionless, of order 1) at rounding level, as the interpolation of a
// constant S gives, are no change: such an interval keeps its lower end as candidate.
constexpr double kNoChange = 1e-10;

CNetworkTerminalData* TerminalPointAt(CNetworkDataSolution& solution, double f)
{
    // Raw data: the ranking looks at the solution's own samples and interpolants.
    return dynamic_cast<CNetworkTerminalData*>(solution.GetPostprocessedData(f, kProbeTolerance, true, true));
}

// Largest entry modulus of a - b (0 when either is missing or the shapes differ).
double LargestDifference(const ComplexMatrix* a, const ComplexMatrix* b)
{
    if (!a || !b || a->num_rows() != b->num_rows() || a->num_cols() != b->num_cols())
        return 0.0;
    double d = 0.0;
    for (int i = 0; i < a->num_rows(); ++i)
        for (int j = 0; j < a->num_cols(); ++j)
        {
            const sparam::Complex e = (*a)[i][j] - (*b)[i][j];
            d = std::max(d, std::hypot(e.re, e.im));
        }
    return d;
}
} // namespace

bool RankTerminalSweepIntervals(CNetworkDataSolution& solution, const double* startFrequency,
                                bool findResonance, double& resonanceFrequency,
                                std::map<double, double>& ranking)
{
    std::vector<double> freqs;
    solution.GetFrequencies(freqs, false);
    if (freqs.size() < 3)
        return false;
    resonanceFrequency = solution.FrequencyMapBegin()->first;
    double sharpest = 0.0;
    const double span = freqs.back() - freqs.front();

    for (size_t k = 0; k + 1 < freqs.size(); ++k)
    {
        double a = freqs[k];
        const double b = freqs[k + 1];
        if (startFrequency && !(b > *startFrequency))
            continue;
        if (a < 0.0)
        {
            if (b < 0.0)
                continue;
            a = 0.0;
        }
        const double h = (b - a) / kIntervalDivisions;
        double score = 0.0, largestChange = 0.0, errorAtChange = 0.0, candidate = a;
        for (int l = 1; l <= kProbesPerInterval; ++l)
        {
            const double u = a + l * h;
            CNetworkTerminalData* point = TerminalPointAt(solution, u);
            if (!BK_ASSERT_MSG(point, "need terminal data!"))
                return false;
            CNetworkTerminalData* below = TerminalPointAt(solution, u - h);
            CNetworkTerminalData* above = TerminalPointAt(solution, u + h);
            double change = 0.0;
            if (below && above)
                change = LargestDifference(above->GetSMatrix(true), below->GetSMatrix(true)) *
                         std::min(b - u, u - a) / (2.0 * h);
            const double error = kErrorWeight * point->GetInterpolationMeasure();
            score += kScoreWeight * error * h / span;
            if (change > kNoChange && change > largestChange)
            {
                largestChange = change;
                errorAtChange = error;
                candidate = u;
            }
            if (findResonance)
                if (const ComplexMatrix* y = point->GetYMatrix(true))
                    for (int j = 0; j < y->num_rows() && j < y->num_cols(); ++j)
                    {
                        const double sharpness = std::fabs((*y)[j][j].im / (*y)[j][j].re);
                        if (sharpness > sharpest)
                        {
                            sharpest = sharpness;
                            resonanceFrequency = u;
                        }
                    }
        }
        ranking.emplace(score + errorAtChange, candidate);
    }
    return true;
}
