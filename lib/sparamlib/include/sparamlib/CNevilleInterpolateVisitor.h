#pragma once
// Fills a new point from all solved points of a solution by rational-function interpolation
// over frequency: the Y matrices in a 50-ohm scattering form (with a relative interpolation
// error), modal port impedances, propagation constants and terminal transforms, and the
// product quantities Zpi, Zpv and the terminal T and P matrices.
// Terminal points get their propagation and port-impedance matrices interpolated block by block
// (at 0 Hz the DC values).

#include "sparamlib/CInterpolateVisitor.h"

class CNevilleInterpolateVisitor : public CInterpolateVisitor
{
public:
    // The modal interpolation, then Zpi, Zpv, P and T when the first solved point has them.
    bool VisitQuexModalData(CQuexModalSolution& solution, CQuexModalData* point) override;
    // The Y interpolation (its result not used), then port impedances, propagation constants
    // (when every solved point has them) and terminal transforms; S rebuilt from Y.
    bool VisitModalData(CNetworkModalSolution& solution, CNetworkModalData* point) override;
    // The Y interpolation (its result not used), then the terminal port data of the point;
    // S rebuilt from Y with the new port impedances.
    bool VisitTerminalData(CNetworkTerminalSolution& solution, CNetworkTerminalData* point) override;
    // Y of every solved point converted to a 50-ohm S, interpolated, converted back and
    // adopted as the point's Y; the interpolation error is stored on the point.
    bool VisitData(CNetworkDataSolution& solution, CNetworkData* point) override;
};
