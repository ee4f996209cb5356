// Port reordering of whole network solutions.

#include "NetworkLocalFunctions.h"
#include "basekit/diag/Assert.h"
#include "sparamlib/AdmittanceScatteringConversion.h"
#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CNetworkTerminalSolution.h"

#include <vector>

using sparam::ComplexMatrix;

namespace
{
constexpr const char* kIndexCountMismatch = "Reordering indices size doesn't match the matrix size";

// Everything a reordering needs, checked before anything changes.
bool CanReorder(CNetworkDataSolution* solution, const std::vector<CNetworkMatrixEntry*>& newEntries,
                const std::vector<int>& indices)
{
    if (!solution || indices.empty())
        return false;
    const int n = static_cast<int>(solution->GetMatrixSize());
    if (!BK_ASSERT_MSG(static_cast<int>(indices.size()) == n, kIndexCountMismatch))
        return false;
    if (!IsValidPortOrder(n, n, indices) || static_cast<int>(newEntries.size()) != n)
        return false;
    for (const CNetworkMatrixEntry* e : newEntries)
        if (!e)
            return false;
    auto fits = [n](CNetworkData* point)
    {
        for (const ComplexMatrix* m :
             {point->GetSMatrix(false), point->GetYMatrix(false), point->GetZMatrix(false)})
            if (m && (m->num_rows() != n || m->num_cols() != n))
                return false;
        return true;
    };
    for (auto it = solution->FrequencyMapBegin(); it != solution->FrequencyMapEnd(); ++it)
        if (it->second && !fits(it->second.get()))
            return false;
    for (auto it = solution->InterpolatedMapBegin(); it != solution->InterpolatedMapEnd(); ++it)
        if (it->second && !fits(it->second.get()))
            return false;
    return true;
}

// The checked reordering itself.
bool ApplyReorder(CNetworkDataSolution& solution, const std::vector<CNetworkMatrixEntry*>& newEntries,
                  const std::vector<int>& indices)
{
    solution.SetMatrixEntries(newEntries, true);
    const int n = static_cast<int>(indices.size());
    bool ok = true;
    for (auto it = solution.FrequencyMapBegin(); it != solution.FrequencyMapEnd(); ++it)
        if (it->second)
            ok = it->second->ReorderPorts(n, indices) && ok;
    for (auto it = solution.InterpolatedMapBegin(); it != solution.InterpolatedMapEnd(); ++it)
        if (it->second)
            ok = it->second->ReorderPorts(n, indices) && ok;
    return ok; // always true after CanReorder
}
} // namespace

bool ReorderSolutionPorts(CNetworkDataSolution* solution, const std::vector<CNetworkMatrixEntry*>& newEntries,
                          const std::vector<int>& indices)
{
    return CanReorder(solution, newEntries, indices) && ApplyReorder(*solution, newEntries, indices);
}

bool ReorderTerminalSolutionPorts(CNetworkTerminalSolution* solution,
                                  const std::vector<CNetworkMatrixEntry*>& newEntries,
                                  const std::vector<int>& indices)
{
    if (!CanReorder(solution, newEntries, indices))
        return false;
    // The structure of the old order (built from the old entries if needed), then permuted.
    const TerminalBlockStructurePtr structure = solution->GetTerminalPortMatrix();
    if (!structure || structure->GetNumIDs() != static_cast<int>(indices.size()))
        return false;
    if (!ApplyReorder(*solution, newEntries, indices))
        return false;
    return structure->SetModeSourceIndices(&indices);
}
