#pragma once
// Fills a new point from the solution's rational state-space model of S.
//
// Terminal points take the model's S as their Y (50-ohm reference) and their port data from the
// solved points.

#include "sparamlib/CInterpolateVisitor.h"

class CStateSpaceVisitor : public CInterpolateVisitor
{
public:
    // Forwards to VisitModalData.
    bool VisitQuexModalData(CQuexModalSolution& solution, CQuexModalData* point) override;
    // VisitData (its result not used), then every port impedance set to 50 ohm; true.
    bool VisitModalData(CNetworkModalSolution& solution, CNetworkModalData* point) override;
    // VisitData, the model's S converted to Y (S dropped), then the terminal port data; false
    // when the model gave no S.
    bool VisitTerminalData(CNetworkTerminalSolution& solution, CNetworkTerminalData* point) override;
    // Every S element of the point from the model at the point's frequency.
    bool VisitData(CNetworkDataSolution& solution, CNetworkData* point) override;
};
