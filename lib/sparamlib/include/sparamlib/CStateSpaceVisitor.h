#pragma once
// Fills a new point from the solution's rational state-space model of S.
//
// Terminal solutions are not served here yet (VisitTerminalData answers false).

#include "sparamlib/CInterpolateVisitor.h"

class CStateSpaceVisitor : public CInterpolateVisitor
{
public:
    // Forwards to VisitModalData.
    bool VisitQuexModalData(CQuexModalSolution& solution, CQuexModalData* point) override;
    // VisitData (its result not used), then every port impedance set to 50 ohm; true.
    bool VisitModalData(CNetworkModalSolution& solution, CNetworkModalData* point) override;
    // Every S element of the point from the model at the point's frequency.
    bool VisitData(CNetworkDataSolution& solution, CNetworkData* point) override;
};
