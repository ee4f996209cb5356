#pragma once
// The interface through which a network solution fills a data point at a frequency it has not
// solved. The solution makes the new point, owned by it, and calls the visit operation of its
// own class; a visit answers true when it filled the point (the solution then keeps it) and
// false otherwise (the solution deletes it). Every visit answers false unless overridden.

class CNetworkDataSolution;
class CNetworkData;
class CNetworkModalSolution;
class CNetworkModalData;
class CNetworkTerminalSolution;
class CNetworkTerminalData;
class CQuexModalSolution;
class CQuexModalData;

class CInterpolateVisitor
{
public:
    virtual ~CInterpolateVisitor() = default;
    virtual bool VisitQuexModalData(CQuexModalSolution&, CQuexModalData*) { return false; }
    virtual bool VisitModalData(CNetworkModalSolution&, CNetworkModalData*) { return false; }
    virtual bool VisitTerminalData(CNetworkTerminalSolution&, CNetworkTerminalData*) { return false; }
    virtual bool VisitData(CNetworkDataSolution&, CNetworkData*) { return false; }
};
