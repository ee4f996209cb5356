#pragma once
// The visitor over network solutions through which network-file readers and writers reach a
// solution: each solution's Accept calls the operation for its own class. Every visit answers
// false unless overridden.

class CNetworkDataSolution;
class CNetworkModalSolution;
class CNetworkTerminalSolution;
class CQuexModalSolution;

class CNetworkSolutionVisitor
{
public:
    virtual ~CNetworkSolutionVisitor() = default;
    virtual bool VisitReserved(CNetworkDataSolution&) { return false; }
    virtual bool VisitQuexModalSolution(CQuexModalSolution&) { return false; }
    virtual bool VisitTerminalSolution(CNetworkTerminalSolution&) { return false; }
    virtual bool VisitModalSolution(CNetworkModalSolution&) { return false; }
    virtual bool VisitDataSolution(CNetworkDataSolution&) { return false; }
};
