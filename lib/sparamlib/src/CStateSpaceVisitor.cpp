#include "sparamlib/CStateSpaceVisitor.h"
#include "NetworkLocalFunctions.h"
#include "sparamlib/AdmittanceScatteringConversion.h"

#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CNetworkModalData.h"
#include "sparamlib/CNetworkModalSolution.h"
#include "sparamlib/CNetworkTerminalSolution.h"
#include "sparamlib/CQuexModalData.h"
#include "sparamlib/CQuexModalSolution.h"
#include "sparamlib/CStateSpaceModel.h"

namespace
{
// Port impedance the model's S refers to.
constexpr double kModelReferenceImpedance = 50.0;
} // namespace

bool CStateSpaceVisitor::VisitData(CNetworkDataSolution& solution, CNetworkData* point)
{
    if (!point)
        return false;
    auto first = solution.FrequencyMapBegin();
    if (first == solution.FrequencyMapEnd() || !first->second)
        return false;
    if (!first->second->GetSMatrix(false) && !first->second->GetYMatrix(false))
        return false;
    const CStateSpaceModel* model = solution.GetStateSpaceModel();
    if (!model)
        return false;
    const double f = point->GetFrequency();
    const int n = point->GetMatrixSize();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            point->SetElement(kQuantityS, model->Evaluate(i, j, f), i, j);
    return true;
}

bool CStateSpaceVisitor::VisitModalData(CNetworkModalSolution& solution, CNetworkModalData* point)
{
    if (!point)
        return false;
    VisitData(solution, point);
    const int n = point->GetMatrixSize();
    for (int i = 0; i < n; ++i)
        point->SetElement(kQuantityPortImpedance, sparam::Complex(kModelReferenceImpedance), i, i);
    return true;
}

bool CStateSpaceVisitor::VisitTerminalData(CNetworkTerminalSolution& solution, CNetworkTerminalData* point)
{
    if (!point)
        return false;
    // Without the model's S there is nothing to convert: no point.
    if (!VisitData(solution, point) || !point->GetSMatrix(false))
        return false;
    auto Y = std::make_unique<sparam::ComplexMatrix>();
    if (ConvertSMatrixToYMatrix(*point->GetSMatrix(false), *Y) != 0)
        return false; // I + S singular: no admittance for this point
    point->SetYMatrix(Y.release(), false);
    point->SetSMatrix(nullptr);
    return FillTerminalPortData(solution, *point);
}

bool CStateSpaceVisitor::VisitQuexModalData(CQuexModalSolution& solution, CQuexModalData* point)
{
    return VisitModalData(solution, point);
}
