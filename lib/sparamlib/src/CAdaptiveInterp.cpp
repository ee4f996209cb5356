#include "sparamlib/CAdaptiveInterp.h"

#include "basekit/diag/Assert.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace
{
std::atomic<int> g_NextIdentifier{1};
constexpr double kSameFrequency = 1e-30;
} // namespace

CAdaptiveInterp::CAdaptiveInterp(unsigned numTypes, int size, int capacity, int method)
    : numSamples(numTypes, 0u), tolerance(numTypes, 0.0), passCount(numTypes, 0),
      valueScale(numTypes, AComplex<double>(1.0, 0.0)), interpMethod(numTypes, method),
      signRefFreq(numTypes, 0.0), signMask(numTypes), errorMode(numTypes, 0), numDataTypes(numTypes),
      matrixSize(size > 0 ? size : 0), requiredPasses(numTypes, 1), maxSamples(capacity > 0 ? capacity : 0),
      basisOrder(static_cast<size_t>(capacity > 0 ? capacity : 0), 0), defaultMethod(method),
      m_Identifier(g_NextIdentifier.fetch_add(1))
{
}

CAdaptiveInterp::~CAdaptiveInterp() = default;

void CAdaptiveInterp::resetDataTypes(unsigned) {}

void CAdaptiveInterp::setupPassivityCheck(double, double, int, double, bool& enabled, unsigned)
{
    enabled = false;
}

int CAdaptiveInterp::buildInterpolants()
{
    return 0;
}

void CAdaptiveInterp::setRange(double fLow, double fHigh, double tol)
{
    basisSize = 0;
    candidateFreq = 0;
    currentError = 0;
    peakError = 0;
    const double mid = (fLow + fHigh) * 0.5;
    if (mid > 1e-30 && mid < 1e30)
        freqScale = mid;
    lowFreq = NormalizeFrequency(fLow);
    highFreq = NormalizeFrequency(fHigh);
    if (lowFreq > highFreq)
        std::swap(lowFreq, highFreq);
    setTolerance(tol);
}

void CAdaptiveInterp::setTolerance(double tol)
{
    tolerance.assign(numDataTypes, tol);
}

void CAdaptiveInterp::setTolerance(unsigned data_type, double tol)
{
    if (!BK_ASSERT(data_type < tolerance.size()))
        return;
    tolerance[data_type] = tol;
}

double CAdaptiveInterp::getTolerance(unsigned type) const
{
    return type < tolerance.size() ? tolerance[type] : 0.0;
}

bool CAdaptiveInterp::isActive(unsigned type) const
{
    return getTolerance(type) != 0.0;
}

void CAdaptiveInterp::setRequiredPasses(int passes)
{
    requiredPasses.assign(numDataTypes, passes);
}

int CAdaptiveInterp::getRequiredPasses(unsigned type) const
{
    return type < requiredPasses.size() ? requiredPasses[type] : 1;
}

int CAdaptiveInterp::getPassCount(unsigned type) const
{
    return type < passCount.size() ? passCount[type] : 0;
}

void CAdaptiveInterp::setConverged(unsigned type, bool converged)
{
    if (type >= passCount.size())
        return;
    passCount[type] = converged ? getRequiredPasses(type) : 0;
}

void CAdaptiveInterp::updateConvergence(unsigned type, double error)
{
    if (type >= passCount.size())
        return;
    if (error >= getTolerance(type))
        passCount[type] = 0;
    else
        ++passCount[type];
}

bool CAdaptiveInterp::isConverged(unsigned type) const
{
    if (type >= passCount.size())
        return false;
    return passCount[type] >= getRequiredPasses(type);
}

double CAdaptiveInterp::NormalizeFrequency(double f) const
{
    return std::fabs(freqScale) > 1e-30 ? f / freqScale : f;
}

double CAdaptiveInterp::DenormalizeFrequency(double x) const
{
    return x * freqScale;
}

int CAdaptiveInterp::addFrequency(double f)
{
    if (!frequencies)
    {
        frequencies = std::make_unique<TNT::Vector<double>>(maxSamples, 0.0);
        numFrequencies = 0;
    }
    if (findFrequency(f) >= 0)
        return 0;
    if (numFrequencies >= maxSamples)
        return 3;
    (*frequencies)[numFrequencies++] = f;
    return 0;
}

int CAdaptiveInterp::findFrequency(double f) const
{
    if (!frequencies)
        return -1;
    const int count = std::min(numFrequencies, frequencies->size());
    for (int i = count - 1; i >= 0; --i)
    {
        if (std::fabs((*frequencies)[i] - f) < kSameFrequency)
            return i;
    }
    return -1;
}

bool CAdaptiveInterp::hasFrequency(double f) const
{
    return findFrequency(NormalizeFrequency(f)) >= 0;
}

double CAdaptiveInterp::getFrequency(int i) const
{
    if (!frequencies || i < 0 || i >= frequencies->size())
        return 0.0;
    return DenormalizeFrequency((*frequencies)[i]);
}

int CAdaptiveInterp::setBasisOrder(int count, const std::vector<int>& order)
{
    if (count > maxSamples || count < 0 || count > static_cast<int>(order.size()))
        return 4;
    if (basisOrder.size() < static_cast<size_t>(maxSamples))
        basisOrder.resize(static_cast<size_t>(maxSamples), 0);
    for (int i = 0; i < count; ++i)
        basisOrder[static_cast<size_t>(i)] = order[static_cast<size_t>(i)];
    basisSize = count;
    return 0;
}

int CAdaptiveInterp::getNumSamples(unsigned type) const
{
    return type < numSamples.size() ? static_cast<int>(numSamples[type]) : 0;
}

void CAdaptiveInterp::countSample(unsigned type)
{
    if (type < numSamples.size())
        ++numSamples[type];
}

void CAdaptiveInterp::setValueScale(unsigned type, const AComplex<double>& scale)
{
    if (type < valueScale.size())
        valueScale[type] = scale;
}

AComplex<double> CAdaptiveInterp::getValueScale(unsigned type) const
{
    return type < valueScale.size() ? valueScale[type] : AComplex<double>(1.0, 0.0);
}

void CAdaptiveInterp::setInterpMethod(unsigned type, int method)
{
    if (type < interpMethod.size())
        interpMethod[type] = method;
}

int CAdaptiveInterp::getInterpMethod(unsigned type) const
{
    return type < interpMethod.size() ? interpMethod[type] : 0;
}

void CAdaptiveInterp::setSignRefFreq(unsigned type, double f)
{
    if (type < signRefFreq.size())
        signRefFreq[type] = f;
}

double CAdaptiveInterp::getSignRefFreq(unsigned type) const
{
    return type < signRefFreq.size() ? signRefFreq[type] : 0.0;
}

void CAdaptiveInterp::setSignMask(unsigned type, const std::vector<bool>& mask)
{
    if (type < signMask.size())
        signMask[type] = mask;
}

std::vector<bool> CAdaptiveInterp::getSignMask(unsigned type) const
{
    return type < signMask.size() ? signMask[type] : std::vector<bool>();
}

void CAdaptiveInterp::setErrorMode(unsigned type, int mode)
{
    if (type < errorMode.size())
        errorMode[type] = mode;
}

int CAdaptiveInterp::getErrorMode(unsigned type) const
{
    return type < errorMode.size() ? errorMode[type] : 2;
}
