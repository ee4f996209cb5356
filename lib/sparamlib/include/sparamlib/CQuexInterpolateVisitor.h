#pragma once
// Fills a new point of a product modal solution from the solution's partitioned-range
// interpolator (CQuexInterpolator). Other solutions are not served (false).

#include "sparamlib/CInterpolateVisitor.h"

class CQuexInterpolateVisitor : public CInterpolateVisitor
{
public:
    // The interpolator fills the point; Y and Z are then computed on the point when the
    // solution's first solved point holds them and the point has port impedances.
    bool VisitQuexModalData(CQuexModalSolution& solution, CQuexModalData* point) override;
    // The product visit for a product modal solution, false otherwise.
    bool VisitData(CNetworkDataSolution& solution, CNetworkData* point) override;
};
