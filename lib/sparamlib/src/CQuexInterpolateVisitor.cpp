#include "sparamlib/CQuexInterpolateVisitor.h"

#include "basekit/diag/Assert.h"
#include "sparamlib/CQuexInterpolator.h"
#include "sparamlib/CQuexModalData.h"
#include "sparamlib/CQuexModalSolution.h"

bool CQuexInterpolateVisitor::VisitQuexModalData(CQuexModalSolution& solution, CQuexModalData* point)
{
    CQuexInterpolator* interp = solution.GetInterpolator();
    BK_ASSERT_MSG(interp != nullptr, "interp != 0");
    if (!interp || !point)
        return false;

    // What the solved points hold decides what the new point computes.
    bool hasY = false, hasZ = false;
    if (auto first = solution.FrequencyMapBegin(); first != solution.FrequencyMapEnd() && first->second)
    {
        hasY = first->second->GetYMatrix(false) != nullptr;
        hasZ = first->second->GetZMatrix(false) != nullptr;
    }
    if (!interp->InterpolateDataPoint(point))
        return false;
    if (hasY && point->GetPortImpedance())
        point->GetYMatrix(true);
    if (hasZ && point->GetPortImpedance())
        point->GetZMatrix(true);
    return true;
}

bool CQuexInterpolateVisitor::VisitData(CNetworkDataSolution& solution, CNetworkData* point)
{
    auto* quex = dynamic_cast<CQuexModalSolution*>(&solution);
    if (!quex)
        return false;
    return VisitQuexModalData(*quex, dynamic_cast<CQuexModalData*>(point));
}
