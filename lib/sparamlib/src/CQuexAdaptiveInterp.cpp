#include "sparamlib/CQuexAdaptiveInterp.h"

#include "FitMethodSelection.h"
#include "basekit/diag/Assert.h"
#include "basekit/diag/DebugLog.h"
#include "basekit/sys/Environment.h"
#include "sparamlib/CReflectExplor.h"
#include "sparamlib/Interpolator.h"

#include <algorithm>
#include <cmath>

namespace
{
using Cplx = AComplex<double>;

constexpr const char* kTraceCategory = "QuexAdaptiveInterp";
constexpr double kSpeedOfLight = 299792458.0;
constexpr double kPi = 3.14159265358979323846;

const char* const kTypeNames[CQuexAdaptiveInterp::kNumDataTypes] = {"kSMatrix\n",
                                                                    "kZpi\n",
                                                                    "kZpv\n",
                                                                    "kZvi\n",
                                                                    "kGamma\n",
                                                                    "kTMatrix\n",
                                                                    "kPMatrix\n",
                                                                    "kField\n",
                                                                    "kTerminalGammaMatrix\n",
                                                                    "kTerminalZoMatrix\n"};

// Order in which the next-frequency step examines the types.
constexpr unsigned kExamineOrder[] = {
    kSMatrix, kGamma, kZpi, kZpv, kZvi, kTMatrix, kPMatrix, kField, kTerminalGammaMatrix, kTerminalZoMatrix};

bool IsImpedanceLike(unsigned type)
{
    return type >= kZpi && type <= kGamma;
}

bool IsSquareMatrixType(unsigned type)
{
    return type == kSMatrix || type == kTMatrix || type == kPMatrix || type == kTerminalGammaMatrix ||
           type == kTerminalZoMatrix;
}

sparam::ComplexMatrix Add(const sparam::ComplexMatrix& a, const sparam::ComplexMatrix& b, double sign)
{
    sparam::ComplexMatrix r(a.num_rows(), a.num_cols());
    for (int i = 0; i < a.num_rows(); ++i)
        for (int j = 0; j < a.num_cols(); ++j)
            r[i][j] = a[i][j] + b[i][j] * sign;
    return r;
}

TNT::Vector<int> ToTnt(const std::vector<int>& v, int count)
{
    TNT::Vector<int> r(count, 0);
    for (int i = 0; i < count && i < static_cast<int>(v.size()); ++i)
        r[i] = v[static_cast<size_t>(i)];
    return r;
}

const std::vector<std::unique_ptr<sparam::ComplexVector>> kEmptyStore;
} // namespace

// ---------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------
CQuexAdaptiveInterp::CQuexAdaptiveInterp(double fLow, double fHigh, int size, double tol, int capacity,
                                         int method, bool absOnly, const std::vector<int>* entries,
                                         unsigned monitored)
    : CAdaptiveInterp(kNumDataTypes, size, capacity, method)
{
    setRange(fLow, fHigh, tol);
    absoluteErrorOnly = absOnly;
    initProductSettings(entries, monitored, true);
}

CQuexAdaptiveInterp::CQuexAdaptiveInterp(double fLow, double fHigh, int size, int rows, int cols, double tol,
                                         int capacity, int method, bool absOnly,
                                         const std::vector<int>* entries, unsigned monitored)
    : CQuexAdaptiveInterp(fLow, fHigh, size, tol, capacity, method, absOnly, entries, monitored)
{
    fieldRows = rows > 0 ? rows : 0;
    fieldCols = cols > 0 ? cols : 0;
}

CQuexAdaptiveInterp::CQuexAdaptiveInterp(int method, bool absOnly, const std::vector<int>* entries,
                                         unsigned monitored)
    : CAdaptiveInterp(kNumDataTypes, 0, 0, method)
{
    absoluteErrorOnly = absOnly;
    initProductSettings(entries, monitored, false);
}

CQuexAdaptiveInterp::~CQuexAdaptiveInterp() = default;

void CQuexAdaptiveInterp::initProductSettings(const std::vector<int>* entries, unsigned monitored,
                                              bool withRange)
{
    sEntrySubset.clear();
    if (entries)
    {
        sEntrySubset = *entries;
        std::sort(sEntrySubset.begin(), sEntrySubset.end());
    }
    monitoredTypes = monitored;
    for (unsigned t = kZpi; t <= kZvi; ++t)
        valueScale[t] = Cplx(50.0, 0.0);
    for (unsigned t = 0; t < kNumDataTypes; ++t)
        errorMode[t] = (t <= kPMatrix && !absoluteErrorOnly) ? 1 : 0;
    if (withRange)
    {
        for (unsigned t = kZpi; t <= kZvi; ++t)
            signRefFreq[t] = lowFreq;
        signRefFreq[kGamma] = highFreq;
        valueScale[kGamma] = Cplx(2.0 * kPi * (highFreq * freqScale) / kSpeedOfLight, 0.0);
    }
}

unsigned CQuexAdaptiveInterp::dataTypeBit(unsigned type)
{
    if (type > kTerminalZoMatrix)
        return 0;
    if (type == kField)
        return 4096;
    return type < kField ? (1u << type) : (1u << (type - 1));
}

void CQuexAdaptiveInterp::resetDataTypes(unsigned mask)
{
    for (unsigned t = 0; t < kNumDataTypes; ++t)
    {
        if (mask & (1u << t))
            passCount[t] = 0;
    }
}

int CQuexAdaptiveInterp::numEntries(unsigned type) const
{
    if (type == kField)
        return fieldRows * fieldCols;
    if (IsImpedanceLike(type))
        return matrixSize;
    if (IsSquareMatrixType(type))
        return matrixSize * matrixSize;
    return 0;
}

const std::vector<std::unique_ptr<sparam::ComplexVector>>&
CQuexAdaptiveInterp::getSampleStore(unsigned type) const
{
    return type < kNumDataTypes ? m_Stores[type] : kEmptyStore;
}

// ---------------------------------------------------------------------------------------
// Samples
// ---------------------------------------------------------------------------------------
int CQuexAdaptiveInterp::createSampleStore(unsigned type, int count)
{
    if (type >= kNumDataTypes || maxSamples <= 0 || count <= 0)
        return 4;
    if (type == kField && (fieldRows <= 0 || fieldCols <= 0))
        return 0;
    for (int i = 0; i < count; ++i)
        m_Stores[type].push_back(std::make_unique<sparam::ComplexVector>(maxSamples, Cplx(0.0, 0.0)));
    if (IsImpedanceLike(type))
    {
        m_VectorResults[type] = std::make_unique<sparam::ComplexVector>(matrixSize, Cplx(0.0, 0.0));
        signMask[type].assign(static_cast<size_t>(count), true);
    }
    else if (type == kField)
        m_MatrixResults[type] = std::make_unique<sparam::ComplexMatrix>(fieldRows, fieldCols, Cplx(0.0, 0.0));
    else
        m_MatrixResults[type] =
            std::make_unique<sparam::ComplexMatrix>(matrixSize, matrixSize, Cplx(0.0, 0.0));
    return 0;
}

int CQuexAdaptiveInterp::slotFor(double freq, int& k)
{
    if (!frequencies)
    {
        frequencies = std::make_unique<TNT::Vector<double>>(maxSamples, 0.0);
        numFrequencies = 0;
    }
    const double x = NormalizeFrequency(freq);
    k = findFrequency(x);
    if (k >= 0)
        return 0;
    if (numFrequencies >= maxSamples)
        return 3;
    k = numFrequencies;
    return addFrequency(x);
}

void CQuexAdaptiveInterp::markSlot(unsigned type, int k)
{
    std::vector<bool>& filled = m_FilledSlots[type];
    if (filled.size() < static_cast<size_t>(maxSamples))
        filled.resize(static_cast<size_t>(maxSamples), false);
    filled[static_cast<size_t>(k)] = true;
    // The fits run over the leading slots, so only an unbroken run of samples counts.
    unsigned run = 0;
    while (run < filled.size() && filled[run])
        ++run;
    numSamples[type] = run;
    // Fits made before this sample no longer describe the data.
    releaseInterpolants(type);
}

int CQuexAdaptiveInterp::addMatrixData(unsigned type, double freq, const sparam::ComplexMatrix* m)
{
    if (!m || type >= kNumDataTypes || IsImpedanceLike(type))
        return 4;
    const int rows = type == kField ? fieldRows : matrixSize;
    const int cols = type == kField ? fieldCols : matrixSize;
    if (rows <= 0 || cols <= 0 || m->num_rows() != rows || m->num_cols() != cols)
        return 4;
    if (!m_Stores[type].empty() && static_cast<int>(m_Stores[type].size()) != rows * cols)
        return 4;
    if (maxSamples <= 0)
        return 3;

    double sigma = 0;
    if (type == kSMatrix && passivityCheck && samplesPassive)
    {
        sparam::ComplexMatrix U, V;
        sparam::ComplexVector s(rows);
        U.newsize(rows, rows);
        V.newsize(rows, rows);
        if (maxSingularValue(*m, U, V, s, sigma) != 0)
            return 4;
    }

    int k = 0;
    if (const int rc = slotFor(freq, k))
        return rc;
    if (m_Stores[type].empty())
    {
        if (const int rc = createSampleStore(type, rows * cols))
            return rc;
    }
    auto& store = m_Stores[type];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            (*store[static_cast<size_t>(r * cols + c)])[k] = (*m)[r][c];
    if (type == kSMatrix && passivityCheck && samplesPassive && sigma - 1.0 >= passivityTolerance)
        samplesPassive = false;
    markSlot(type, k);
    return 0;
}

int CQuexAdaptiveInterp::addVectorData(unsigned type, double freq, const sparam::ComplexVector* v)
{
    if (!v || type >= kNumDataTypes)
        return 4;
    const int length = v->size();
    const int expected = numEntries(type);
    if (length <= 0 || length != expected)
        return 4;
    if (!m_Stores[type].empty() && static_cast<int>(m_Stores[type].size()) != length)
        return 4;
    if (maxSamples <= 0)
        return 3;

    int k = 0;
    if (const int rc = slotFor(freq, k))
        return rc;
    if (m_Stores[type].empty())
    {
        if (const int rc = createSampleStore(type, length))
            return rc;
    }
    auto& store = m_Stores[type];
    if (IsImpedanceLike(type))
    {
        if (const int rc = recordSigns(type, (*frequencies)[k], *v))
            return rc;
        for (int i = 0; i < length; ++i)
            (*store[static_cast<size_t>(i)])[k] = toStoredValue(type, (*v)[i]);
    }
    else
    {
        for (int i = 0; i < length; ++i)
            (*store[static_cast<size_t>(i)])[k] = (*v)[i];
    }
    markSlot(type, k);

    if (type == kSMatrix && passivityCheck && samplesPassive)
    {
        const int b = static_cast<int>(std::sqrt(static_cast<double>(length)) + 0.01);
        if (b * b == length)
        {
            sparam::ComplexMatrix S(b, b), U(b, b), V(b, b);
            sparam::ComplexVector s(b);
            for (int r = 0; r < b; ++r)
                for (int c = 0; c < b; ++c)
                    S[r][c] = (*v)[r * b + c];
            double sigma = 0;
            if (maxSingularValue(S, U, V, s, sigma) != 0)
                return 4;
            if (sigma - 1.0 >= passivityTolerance)
                samplesPassive = false;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Sign handling and stored form of types 1..4
// ---------------------------------------------------------------------------------------
AComplex<double> CQuexAdaptiveInterp::toStoredValue(unsigned type, const Cplx& v) const
{
    if (!IsImpedanceLike(type))
        return v;
    Cplx s = getValueScale(type);
    if (s.Abs() <= 1e-30)
        s = Cplx(1.0, 0.0);
    const Cplx q = v / s;
    return q * q;
}

AComplex<double> CQuexAdaptiveInterp::fromStoredValue(unsigned type, const Cplx& w) const
{
    if (!IsImpedanceLike(type))
        return w;
    Cplx s = getValueScale(type);
    if (s.Abs() <= 1e-30)
        s = Cplx(1.0, 0.0);
    Cplx x = w;
    if (type == kGamma && x.im < 0)
        x.im = 0;
    return s * PrincipalSqrt(x);
}

int CQuexAdaptiveInterp::recordSigns(unsigned type, double x, const sparam::ComplexVector& values)
{
    if (!IsImpedanceLike(type))
        return 0;
    if (type >= signMask.size())
        return 4;
    if (std::fabs(x - signRefFreq[type]) >= 1e-30)
        return 0;
    std::vector<bool> mask = signMask[type];
    if (mask.size() < static_cast<size_t>(matrixSize))
        mask.resize(static_cast<size_t>(matrixSize), true);
    for (int i = 0; i < values.size() && i < static_cast<int>(mask.size()); ++i)
    {
        if (std::fabs(values[i].re) < 1e-6 && values[i].im < 0)
            mask[static_cast<size_t>(i)] = false;
    }
    signMask[type] = mask;
    return 0;
}

int CQuexAdaptiveInterp::fixSigns(unsigned type, sparam::ComplexVector& values) const
{
    if (!IsImpedanceLike(type))
        return 0;
    if (type >= signMask.size())
        return 4;
    const std::vector<bool>& mask = signMask[type];
    for (int i = 0; i < matrixSize && i < values.size(); ++i)
    {
        const bool preferPositive = static_cast<size_t>(i) >= mask.size() || mask[static_cast<size_t>(i)];
        Cplx& z = values[i];
        if (std::fabs(z.re) >= 1e-6)
            continue;
        if ((preferPositive && z.im < 0) || (!preferPositive && z.im > 0))
            z.im = -z.im;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Interpolants
// ---------------------------------------------------------------------------------------
bool CQuexAdaptiveInterp::hasInterpolants(unsigned type) const
{
    return type < kNumDataTypes && m_Interpolators[type] != nullptr;
}

void CQuexAdaptiveInterp::releaseInterpolants(unsigned type)
{
    if (type < kNumDataTypes)
        m_Interpolators[type].reset();
}

int CQuexAdaptiveInterp::createInterpolants(unsigned type)
{
    if (type >= kNumDataTypes)
        return 4;
    if (numSamples[type] == 0 || !frequencies)
        return 0;
    const int count = numEntries(type);
    if (count <= 0)
        return 0;
    const auto& store = m_Stores[type];
    if (static_cast<int>(store.size()) != count)
        return 4;
    auto list = std::make_unique<std::vector<std::unique_ptr<Interpolator>>>();
    list->reserve(static_cast<size_t>(count));
    const int n = static_cast<int>(numSamples[type]);
    for (int e = 0; e < count; ++e)
    {
        std::unique_ptr<Interpolator> interp;
        if (const int rc = CreateInterpolator(interpMethod[type], interp))
            return rc;
        interp->fit(n, *frequencies, *store[static_cast<size_t>(e)], nullptr);
        list->push_back(std::move(interp));
    }
    m_Interpolators[type] = std::move(list);
    return 0;
}

int CQuexAdaptiveInterp::buildInterpolants()
{
    for (unsigned t = 0; t < kNumDataTypes; ++t)
    {
        releaseInterpolants(t);
        if (const int rc = createInterpolants(t))
            return rc;
    }
    return 0;
}

CAdaptiveInterp::InterpolatedData CQuexAdaptiveInterp::getInterpolatedData(unsigned type, double freq)
{
    if (type >= kNumDataTypes)
        return {};
    DEBUG_LOG(kTraceCategory, 1, "%s", kTypeNames[type]);
    if (numSamples[type] == 0)
        return {};
    if (!m_Interpolators[type] && createInterpolants(type) != 0)
        return {};
    if (!m_Interpolators[type])
        return {};
    auto& interps = *m_Interpolators[type];
    const double x = NormalizeFrequency(freq);
    if (IsImpedanceLike(type))
    {
        sparam::ComplexVector* out = m_VectorResults[type].get();
        if (!out || out->size() < static_cast<int>(interps.size()))
            return {};
        for (size_t i = 0; i < interps.size(); ++i)
            (*out)[static_cast<int>(i)] = fromStoredValue(type, interps[i]->evaluate(x));
        if (fixSigns(type, *out) != 0)
            return {};
        InterpolatedData d;
        d.vector = out;
        return d;
    }
    sparam::ComplexMatrix* out = m_MatrixResults[type].get();
    if (!out || out->num_rows() * out->num_cols() != static_cast<int>(interps.size()))
        return {};
    const int cols = out->num_cols();
    for (int r = 0; r < out->num_rows(); ++r)
        for (int c = 0; c < cols; ++c)
            (*out)[r][c] = interps[static_cast<size_t>(r * cols + c)]->evaluate(x);
    InterpolatedData d;
    d.matrix = out;
    return d;
}

// ---------------------------------------------------------------------------------------
// Next frequency
// ---------------------------------------------------------------------------------------
int CQuexAdaptiveInterp::getNextFrequency(double& freq, int numPoints, const std::vector<int>* indices,
                                          bool reorder)
{
    double spacing = 0;
    return selectNextFrequency(freq, spacing, numPoints, indices, reorder, false);
}

int CQuexAdaptiveInterp::getNextFrequency(double& freq)
{
    double spacing = 0;
    return getNextFrequency(freq, spacing, false);
}

int CQuexAdaptiveInterp::getNextFrequency(double& freq, double& spacing, bool checkPassivity)
{
    return selectNextFrequency(freq, spacing, numFrequencies, nullptr, true, checkPassivity);
}

int CQuexAdaptiveInterp::selectNextFrequency(double& freq, double& spacing, int n,
                                             const std::vector<int>* indices, bool reorder,
                                             bool checkPassivity)
{
    freq = 0;
    if (n < 0)
        return 4;
    if (n > maxSamples)
        return 3;
    if (n <= 2)
    {
        const double x = n == 0 ? highFreq : (n == 1 ? lowFreq : (lowFreq + highFreq) * 0.5);
        freq = DenormalizeFrequency(x);
        candidateFreq = freq;
        return 2;
    }
    if (indices && static_cast<int>(indices->size()) < n)
        return 4;
    if (reorder)
    {
        if (const int rc = buildBasisOrder(n, indices))
            return rc;
    }
    else if (basisOrder.empty())
        return 4;

    for (unsigned type : kExamineOrder)
    {
        if (!isMonitored(type) || isConverged(type) || m_Stores[type].empty())
            continue;
        DEBUG_LOG(kTraceCategory, 1, "%s", kTypeNames[type]);
        const int rc =
            type == kSMatrix ? estimateError(type, n, indices) : estimateErrorRatPoly(type, n, indices, true);
        if (rc != 0)
            return rc;
        freq = candidateFreq;
        updateConvergence(type, currentError);
        if (!isConverged(type))
            return 2;
    }

    if (!passivityCheck || !checkPassivity || !passivityFreqs || m_Stores[kSMatrix].empty())
        return 1;

    DEBUG_LOG(kTraceCategory, 1, "kSMatrix PassivityCheck\n");
    buildInterpolants();
    if (!samplesPassive)
        return 6;
    if (const int rc = checkInterpolantPassivity(kSMatrix, *passivityFreqs, spacing))
        return rc;
    freq = candidateFreq;
    return 1;
}

int CQuexAdaptiveInterp::findNearestUnusedSample(int count, const TNT::Vector<double>& freqs, double f,
                                                 const std::vector<int>* excluded)
{
    if (count < 1 || freqs.size() < count)
        return -1;
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < count; ++i)
    {
        if (excluded && std::find(excluded->begin(), excluded->end(), i) != excluded->end())
            continue;
        const double d = std::fabs(freqs[i] - f);
        if (best < 0 || d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int CQuexAdaptiveInterp::buildBasisOrder(int n, const std::vector<int>* indices)
{
    if (n <= 2 || n > maxSamples || !frequencies || numFrequencies < n)
        return 4;
    if (indices && static_cast<int>(indices->size()) < n)
        return 4;
    if (basisOrder.size() < static_cast<size_t>(maxSamples))
        basisOrder.resize(static_cast<size_t>(maxSamples), 0);

    if (candidateFreq > 1e-30)
    {
        double distance = 0;
        int newest = -1;
        if (indices)
            newest = findNearestSample(n, *frequencies, candidateFreq, ToTnt(*indices, n), distance);
        else
            newest = findNearestSample(n, *frequencies, candidateFreq, distance);
        if (newest < 0)
            return 4;
        int count = 0;
        bool removed = false;
        for (int i = 0; i < n; ++i)
        {
            const int s = indices ? (*indices)[static_cast<size_t>(i)] : i;
            if (!removed && s == newest)
            {
                removed = true;
                continue;
            }
            if (count < maxSamples)
                basisOrder[static_cast<size_t>(count++)] = s;
        }
        basisSize = n - 1;
        return 0;
    }

    // Rebuild the order in which the adaptive process would have chosen the samples.
    double distance = 0;
    const int first = findNearestSample(n, *frequencies, lowFreq, distance);
    std::vector<int> excludeFirst{first};
    const int second = findNearestUnusedSample(n, *frequencies, highFreq, &excludeFirst);
    if (first < 0 || second < 0)
        return 4;
    basisOrder[0] = first;
    basisOrder[1] = second;
    basisSize = 1;
    for (int i = 2; i <= n - 2; ++i)
    {
        std::vector<int> used(basisOrder.begin(), basisOrder.begin() + i);
        double f = 0;
        const int rc = getNextFrequency(f, i, &used, false);
        if (rc == 3 || rc == 4)
            return rc;
        const int next = findNearestUnusedSample(n, *frequencies, NormalizeFrequency(f), &used);
        if (next < 0)
            return 4;
        basisOrder[static_cast<size_t>(i)] = next;
        ++basisSize;
    }
    ++basisSize;
    if (!passivityCheck)
    {
        candidateFreq = 0;
        currentError = 0;
        peakError = 0;
        std::fill(passCount.begin(), passCount.end(), 0);
    }
    return 0;
}

int CQuexAdaptiveInterp::runEstimate(unsigned type, int n, const std::vector<int>* indices, int methodKind,
                                     bool useErrorMode, bool useSubset)
{
    if (type >= kNumDataTypes || !frequencies || numFrequencies < n || static_cast<int>(numSamples[type]) < n)
        return 4;
    if (!isMonitored(type))
        return 0;
    const auto& store = m_Stores[type];
    if (store.empty() || basisSize > n)
        return 4;

    std::unique_ptr<CReflectExplor> method;
    if (const int rc = CreateInterpolationMethod(methodKind, method, true))
        return rc;

    if (type != kSMatrix)
    {
        double ref = 0;
        for (const auto& entry : store)
        {
            if (entry->size() < n)
            {
                ref = 0;
                break;
            }
            for (int i = 0; i < n; ++i)
            {
                const int s = indices ? (*indices)[static_cast<size_t>(i)] : i;
                if (s >= 0 && s < entry->size())
                    ref = std::max(ref, (*entry)[s].Abs());
            }
        }
        if (ref > 1e-30)
            method->setDataScale(Cplx(ref, 0.0));
    }
    else if (useSubset && !sEntrySubset.empty())
        method->setEntrySubset(&sEntrySubset);

    const double threshold = getFilterTolerance(getTolerance(type), currentError);
    if (threshold < 1)
        method->setFilterThreshold(threshold);
    if (useErrorMode)
        method->setErrorMode(errorMode[type]);

    CReflectExplor::EntryData data;
    data.reserve(store.size());
    for (const auto& entry : store)
        data.push_back(entry.get());
    const TNT::Vector<int> reduced = ToTnt(basisOrder, basisSize);
    int rc = 0;
    if (indices)
    {
        const TNT::Vector<int> full = ToTnt(*indices, n);
        rc = method->fit(n, &full, *frequencies, data, basisSize, &reduced);
    }
    else
        rc = method->fit(n, nullptr, *frequencies, data, basisSize, &reduced);
    if (rc != 0)
        return rc;

    candidateFreq = method->getNextSample() * freqScale;
    currentError = method->getOverallError();
    peakError = method->getWorstIntervalError();
    lastDataType = static_cast<int>(type);
    if (!intervalErrors)
        intervalErrors = std::make_unique<TNT::Vector<double>>();
    *intervalErrors = method->getIntervalErrors();
    return 0;
}

int CQuexAdaptiveInterp::estimateError(unsigned type, int n, const std::vector<int>* indices)
{
    if (type >= kNumDataTypes)
        return 4;
    return runEstimate(type, n, indices, interpMethod[type], true, true);
}

int CQuexAdaptiveInterp::estimateErrorRatPoly(unsigned type, int n, const std::vector<int>* indices,
                                              bool ratPoly)
{
    if (type >= kNumDataTypes)
        return 4;
    if (!isMonitored(type))
        return 0;
    if (!ratPoly || n < 4)
        return estimateError(type, n, indices);
    const int rc = runEstimate(type, n, indices, 0, false, false);
    if (rc == 0)
        interpMethod[type] = 0;
    return rc;
}

int CQuexAdaptiveInterp::updateAllErrors()
{
    const int n = numFrequencies;
    if (n < 0)
        return 4;
    if (n > maxSamples)
        return 3;
    if (n < 3)
        return 0;
    const double saved = candidateFreq;
    int rc = buildBasisOrder(n, nullptr);
    static constexpr unsigned kOrder[] = {
        kGamma, kZpi, kZpv, kZvi, kTMatrix, kPMatrix, kTerminalGammaMatrix, kTerminalZoMatrix, kField};
    for (unsigned type : kOrder)
    {
        if (rc != 0)
            break;
        if (isMonitored(type) && !m_Stores[type].empty())
            rc = estimateErrorRatPoly(type, n, nullptr, true);
    }
    candidateFreq = saved;
    return rc;
}

// ---------------------------------------------------------------------------------------
// Passivity
// ---------------------------------------------------------------------------------------
int CQuexAdaptiveInterp::maxSingularValue(const sparam::ComplexMatrix& A, sparam::ComplexMatrix& U,
                                          sparam::ComplexMatrix& V, sparam::ComplexVector& sigma,
                                          double& largest)
{
    const int n = A.num_rows();
    if (A.num_cols() != n || U.num_rows() != n || U.num_cols() != n || V.num_rows() != n ||
        V.num_cols() != n || sigma.size() != n)
        return 1;
    largest = 0;
    if (n == 0)
        return 0;
    // A failed decomposition is a failed check, never a passive sample.
    if (!ComputeComplexSVD(A, U, sigma, V))
        return 1;
    for (int i = 0; i < sigma.size(); ++i)
        largest = std::max(largest, sigma[i].Abs());
    return 0;
}

void CQuexAdaptiveInterp::setupPassivityCheck(double fStart, double fStop, int numPoints, double tol,
                                              bool& enabled, unsigned monitored)
{
    passivityCheck = true;
    passivityTolerance = tol;
    std::vector<double> kept;
    const double lo = lowFreq * freqScale;
    const double hi = highFreq * freqScale;
    for (int k = 0; k < numPoints; ++k)
    {
        const double f = k == 0 ? fStart : fStart + k * (fStop - fStart) / (numPoints - 1);
        if (lo <= f && f <= hi)
            kept.push_back(f);
    }
    if (!passivityFreqs)
        passivityFreqs = std::make_unique<std::vector<double>>();
    *passivityFreqs = kept;
    enabled = checkSamplesPassive();
    passivityCheck = enabled;
    monitoredTypes = monitored;
}

bool CQuexAdaptiveInterp::checkSamplesPassive()
{
    if (!frequencies || numFrequencies == 0)
        return true;
    const auto& store = m_Stores[kSMatrix];
    const int entries = static_cast<int>(store.size());
    const int b = static_cast<int>(std::sqrt(static_cast<double>(entries)) + 0.01);
    if (b * b != entries)
        BK_ASSERT_MSG(false, "false");
    if (b == 0)
        return true;
    const std::vector<bool>& filled = m_FilledSlots[kSMatrix];
    sparam::ComplexMatrix S(b, b), U(b, b), V(b, b);
    sparam::ComplexVector s(b);
    for (int k = 0; k < numFrequencies; ++k)
    {
        if (static_cast<size_t>(k) >= filled.size() || !filled[static_cast<size_t>(k)])
            continue;
        for (int r = 0; r < b; ++r)
            for (int c = 0; c < b; ++c)
                S[r][c] = (*store[static_cast<size_t>(r * b + c)])[k];
        double sigma = 0;
        if (maxSingularValue(S, U, V, s, sigma) != 0 || !(passivityTolerance > sigma - 1.0))
            return false;
    }
    return true;
}

int CQuexAdaptiveInterp::renormaliseTo50(double c, const sparam::ComplexMatrix& S, sparam::ComplexMatrix& S50)
{
    const int n = S.num_rows();
    const sparam::ComplexMatrix I = IdentityComplexMatrix(n);
    if (numSamples[kZpi] > 0)
    {
        const InterpolatedData zd = getInterpolatedData(kZpi, c);
        if (!zd.vector || zd.vector->size() < n)
            return 4;
        const sparam::ComplexVector& z = *zd.vector;
        sparam::ComplexMatrix X;
        if (SolveComplexMatrixSystem(Add(I, S, 1.0), Add(I, S, -1.0), X) != 0)
            return 4;
        sparam::ComplexMatrix y(n, n);
        for (int r = 0; r < n; ++r)
            for (int k = 0; k < n; ++k)
                y[r][k] = Cplx(50.0, 0.0) * X[r][k] / (PrincipalSqrt(z[r]) * PrincipalSqrt(z[k]));
        if (SolveComplexMatrixSystem(Add(I, y, 1.0), Add(I, y, -1.0), S50) != 0)
            return 4;
        return 0;
    }
    const InterpolatedData td = getInterpolatedData(kTMatrix, c);
    if (!td.matrix || td.matrix->num_rows() != n || td.matrix->num_cols() != n)
        return 4;
    sparam::ComplexMatrix Tinv, IpSinv;
    InverseOf(Tinv, *td.matrix);
    InverseOf(IpSinv, Add(I, S, 1.0));
    sparam::ComplexMatrix Y = MultiplyComplexMatrices(
        MultiplyComplexMatrices(MultiplyComplexMatrices(Tinv, Add(I, S, -1.0)), IpSinv), Tinv);
    sparam::ComplexMatrix y(n, n);
    for (int r = 0; r < n; ++r)
        for (int k = 0; k < n; ++k)
            y[r][k] = Y[r][k] * 100.0;
    sparam::ComplexMatrix IpYinv;
    InverseOf(IpYinv, Add(I, y, 1.0));
    S50 = MultiplyComplexMatrices(Add(I, y, -1.0), IpYinv);
    return 0;
}

int CQuexAdaptiveInterp::checkInterpolantPassivity(int type, const std::vector<double>& checkFreqs,
                                                   double& spacing)
{
    if (checkFreqs.empty())
    {
        currentError = 0;
        candidateFreq = 0;
        return 0;
    }
    const int nF = frequencies ? std::min(numFrequencies, frequencies->size()) : 0;
    std::vector<double> F(static_cast<size_t>(nF));
    for (int i = 0; i < nF; ++i)
        F[static_cast<size_t>(i)] = (*frequencies)[i];
    std::sort(F.begin(), F.end());
    std::vector<double> violation(static_cast<size_t>(nF > 1 ? nF - 1 : 0), 0.0);
    const bool midpointMode = sys::HasEnv("USE_PASSIVITY_MIDPOINT_FREQ");

    int j = 1;
    double L = 0, M = -1, N = 0, O = -1;
    int iMax = 0;
    auto closeInterval = [&](int i)
    {
        if (L <= 1 || i < 0 || static_cast<size_t>(i) >= violation.size())
            return;
        const double v = L - 1;
        violation[static_cast<size_t>(i)] = v;
        if (v > N)
        {
            iMax = i;
            N = v;
            if (!midpointMode)
            {
                O = M;
                spacing = std::min(M - F[static_cast<size_t>(i)] * freqScale,
                                   F[static_cast<size_t>(i + 1)] * freqScale - M) /
                          2;
            }
        }
    };

    bool closeLast = true;
    sparam::ComplexMatrix S50;
    for (double c : checkFreqs)
    {
        const double p = NormalizeFrequency(c);
        if (p < lowFreq || p > highFreq)
            continue;
        if (j >= nF)
            break;
        bool passedLast = false;
        while (p > F[static_cast<size_t>(j)])
        {
            closeInterval(j - 1);
            ++j;
            L = 0;
            if (j >= nF)
            {
                passedLast = true;
                break;
            }
        }
        if (passedLast)
        {
            closeLast = false;
            break;
        }
        if (passivityCheck && type == kSMatrix)
        {
            const InterpolatedData sd = getInterpolatedData(kSMatrix, c);
            if (!sd.matrix)
                return 4;
            const sparam::ComplexMatrix S = *sd.matrix;
            if (renormaliseTo50(c, S, S50) != 0)
                return 4;
            const int n = S50.num_rows();
            sparam::ComplexMatrix U(n, n), V(n, n);
            sparam::ComplexVector s(n);
            double sigma = 0;
            if (maxSingularValue(S50, U, V, s, sigma) != 0)
                return 4;
            if (sigma > L)
            {
                L = sigma;
                if (!midpointMode)
                    M = c;
            }
        }
    }
    if (closeLast)
        closeInterval(j - 1);

    if (N > 0)
    {
        currentError = N;
        peakError = N;
        lastDataType = type;
        if (!intervalErrors)
            intervalErrors = std::make_unique<TNT::Vector<double>>();
        *intervalErrors = TNT::Vector<double>(static_cast<int>(violation.size()), 0.0);
        for (size_t i = 0; i < violation.size(); ++i)
            (*intervalErrors)[static_cast<int>(i)] = violation[i];
        candidateFreq =
            midpointMode ? (F[static_cast<size_t>(iMax)] + F[static_cast<size_t>(iMax + 1)]) / 2 * freqScale
                         : O;
    }
    else
    {
        currentError = 0;
        candidateFreq = 0;
    }
    return 0;
}
