#include "sparamlib/CNevilleInterpolateVisitor.h"

#include "NetworkInterpolationKernels.h"
#include "NetworkLocalFunctions.h"
#include "sparamlib/AdmittanceScatteringConversion.h"
#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/CNetworkModalData.h"
#include "sparamlib/CNetworkModalSolution.h"
#include "sparamlib/CNetworkTerminalSolution.h"
#include "sparamlib/CQuexModalData.h"
#include "sparamlib/CQuexModalSolution.h"

#include <cmath>
#include <vector>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
template <class T> TNT::Vector<const T*> ToSamples(const std::vector<const T*>& list)
{
    TNT::Vector<const T*> v(static_cast<int>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        v[static_cast<int>(i)] = list[i];
    return v;
}

TNT::Vector<double> ToFrequencies(const std::vector<double>& list)
{
    TNT::Vector<double> v(static_cast<int>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        v[static_cast<int>(i)] = list[i];
    return v;
}
} // namespace

bool CNevilleInterpolateVisitor::VisitData(CNetworkDataSolution& solution, CNetworkData* point)
{
    if (!point)
        return false;
    const double f = point->GetFrequency();
    auto begin = solution.FrequencyMapBegin(), end = solution.FrequencyMapEnd();
    if (begin == end || !begin->second)
        return false;
    if (!begin->second->GetSMatrix(false) && !begin->second->GetYMatrix(false))
        return false;

    // Every solved Y in the 50-ohm scattering form (converted once per point and kept by the
    // solution across requests).
    std::vector<const ComplexMatrix*> pointers;
    std::vector<double> frequencies;
    if (!solution.GetSolvedScattering50(pointers, frequencies))
        return false;

    if (pointers.size() == 1)
    {
        point->SetSMatrix(const_cast<ComplexMatrix*>(pointers.front()), true);
        point->SetInterpolationMeasure(1.0);
        return true;
    }

    ComplexMatrix S, dS;
    if (!InterpolateMatrixRational(f, S, ToSamples(pointers), ToFrequencies(frequencies), dS))
        return false;

    auto Y = std::make_unique<ComplexMatrix>();
    if (ConvertSMatrixToYMatrix(S, *Y) != 0)
        return false; // I + S singular: no admittance for this point
    point->SetYMatrix(Y.release(), false);

    // Relative size of the last corrections: |S + dS|^2 - |S|^2 against |S|^2, summed.
    double num = 0.0, den = 0.0;
    for (int k = 0; k < S.size(); ++k)
    {
        const Complex s = S.data()[k], d = dS.data()[k];
        num += std::abs(2.0 * (d * s.Conj()).re) + d.Norm();
        den += s.Norm();
    }
    point->SetInterpolationMeasure(num / den);
    return true;
}

bool CNevilleInterpolateVisitor::VisitModalData(CNetworkModalSolution& solution, CNetworkModalData* point)
{
    if (!point)
        return false;
    VisitData(solution, point);
    const double f = point->GetFrequency();
    const int n = point->GetMatrixSize();

    std::vector<const ComplexVector*> gammas, impedances;
    std::vector<const ComplexMatrix*> transforms;
    std::vector<double> frequencies, transformFrequencies;
    bool allGamma = true;
    for (auto it = solution.FrequencyMapBegin(); it != solution.FrequencyMapEnd(); ++it)
    {
        auto* solved = dynamic_cast<CNetworkModalData*>(it->second.get());
        if (!solved)
            return false;
        gammas.push_back(solved->GetGammaVector());
        allGamma = allGamma && solved->GetGammaVector() != nullptr;
        impedances.push_back(solved->GetPortImpedance());
        if (const ComplexMatrix* t = solved->GetTerminalTransform())
        {
            transforms.push_back(t);
            transformFrequencies.push_back(solved->GetFrequency());
        }
        frequencies.push_back(solved->GetFrequency());
    }
    const TNT::Vector<double> freqs = ToFrequencies(frequencies);

    auto* z = new ComplexVector(n);
    if (!InterpolateVectorRational3(f, *z, ToSamples(impedances), freqs))
    {
        delete z;
        return false;
    }
    point->SetPortImpedanceVector(z, false);

    if (allGamma)
    {
        auto* g = new ComplexVector(n);
        if (!InterpolateVectorQuadratic(f, *g, ToSamples(gammas), freqs))
        {
            delete g;
            return false;
        }
        point->SetGammaVector(g, false);
    }

    // S again from the interpolated Y and the new port impedances.
    point->SetSMatrix(nullptr);
    point->GetSMatrix(true);

    if (!transforms.empty())
    {
        ComplexMatrix T(n, n);
        if (InterpolateMatrixQuadratic(f, T, ToSamples(transforms), ToFrequencies(transformFrequencies)))
            point->SetTerminalTransform(T);
    }
    return true;
}

bool CNevilleInterpolateVisitor::VisitTerminalData(CNetworkTerminalSolution& solution,
                                                   CNetworkTerminalData* point)
{
    if (!point)
        return false;
    VisitData(solution, point);
    return FillTerminalPortData(solution, *point);
}

bool CNevilleInterpolateVisitor::VisitQuexModalData(CQuexModalSolution& solution, CQuexModalData* point)
{
    if (!VisitModalData(solution, point))
        return false;
    const double f = point->GetFrequency();
    const int n = point->GetMatrixSize();

    std::vector<const ComplexVector*> zpi, zpv;
    std::vector<const ComplexMatrix*> p, t;
    std::vector<double> frequencies;
    for (auto it = solution.FrequencyMapBegin(); it != solution.FrequencyMapEnd(); ++it)
    {
        auto* solved = dynamic_cast<CQuexModalData*>(it->second.get());
        if (!solved)
            return false;
        zpi.push_back(solved->GetZpi());
        zpv.push_back(solved->GetZpv());
        p.push_back(solved->GetTerminalPMatrix());
        t.push_back(solved->GetTerminalTMatrix());
        solved->GetZvi(); // keeps the solved point's Zvi for its block
        frequencies.push_back(solved->GetFrequency());
    }
    if (frequencies.empty())
        return false;
    const TNT::Vector<double> freqs = ToFrequencies(frequencies);

    ComplexVector v(n);
    if (zpi.front())
    {
        if (!InterpolateVectorQuadratic(f, v, ToSamples(zpi), freqs))
            return false;
        point->SetZpi(&v, true);
    }
    if (zpv.front())
    {
        if (!InterpolateVectorQuadratic(f, v, ToSamples(zpv), freqs))
            return false;
        point->SetZpv(&v, true);
    }
    ComplexMatrix m, error;
    if (p.front())
    {
        if (!InterpolateMatrixRational(f, m, ToSamples(p), freqs, error))
            return false;
        point->SetTerminalPMatrix(&m, true);
    }
    if (t.front())
    {
        if (!InterpolateMatrixRational(f, m, ToSamples(t), freqs, error))
            return false;
        point->SetTerminalTMatrix(&m, true);
    }
    return true;
}
