#include "sparamlib/CPartitionedRangeInterpolator.h"

#include "basekit/diag/Assert.h"
#include "basekit/sys/Environment.h"
#include "sparamlib/CAdaptiveInterp.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace
{
// Tolerance of the candidate search used to leave every data kind unconverged.
constexpr double kTinyTolerance = 1e-60;
// Every data-kind bit.
constexpr unsigned kAllDataKinds = 0xFFFFFFFFu;

// x matches r, also for a reference of 0 (exact equality).
bool Matches(double x, double r)
{
    return x == r || std::abs(x - r) < CPartitionedRangeInterpolator::kRelFreqTolerance * std::abs(r);
}
} // namespace

// ---- construction ----------------------------------------------------------------------------
CPartitionedRangeInterpolator::CPartitionedRangeInterpolator(int matSize, int maxSubRangeBasisSize,
                                                             int minNumSubRanges)
    : m_MatSize(matSize), m_MaxSubRangeBasisSize(maxSubRangeBasisSize), m_MinNumSubRanges(minNumSubRanges)
{
    BK_ASSERT_MSG(matSize > 0, "matSize > 0");
    ReadEnvironment();
}

CPartitionedRangeInterpolator::CPartitionedRangeInterpolator(int matSize, double errorTolerance,
                                                             int maxBasisSize, int numSamples,
                                                             double lowSampleFreq, double highSampleFreq,
                                                             int maxSubRangeBasisSize, int minBasisSize,
                                                             int minNumSubRanges)
    : m_MatSize(matSize), m_ErrorTolerance(errorTolerance), m_MaxBasisSize(maxBasisSize),
      m_MinBasisSize(minBasisSize), m_LowSampleFreq(lowSampleFreq), m_HighSampleFreq(highSampleFreq),
      m_NumSamples(numSamples), m_MaxSubRangeBasisSize(maxSubRangeBasisSize),
      m_MinNumSubRanges(minNumSubRanges)
{
    BK_ASSERT_MSG(matSize > 0, "matSize > 0");
    BK_ASSERT_MSG(maxBasisSize > 0, "maxBasisSize > 0");
    BK_ASSERT_MSG((numSamples > 0) && (lowSampleFreq < highSampleFreq),
                  "(numSamples > 0) && (lowSampleFreq < highSampleFreq)");
    ReadEnvironment();
}

CPartitionedRangeInterpolator::CPartitionedRangeInterpolator(const CPartitionedRangeInterpolator& other)
{
    CopyFrom(other);
}

CPartitionedRangeInterpolator&
CPartitionedRangeInterpolator::operator=(const CPartitionedRangeInterpolator& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CPartitionedRangeInterpolator::~CPartitionedRangeInterpolator() = default;

void CPartitionedRangeInterpolator::CopyFrom(const CPartitionedRangeInterpolator& other)
{
    m_MatSize = other.m_MatSize;
    m_ErrorTolerance = other.m_ErrorTolerance;
    m_MaxBasisSize = other.m_MaxBasisSize;
    m_MinBasisSize = other.m_MinBasisSize;
    m_BasisSize = other.m_BasisSize;
    m_LowSampleFreq = other.m_LowSampleFreq;
    m_HighSampleFreq = other.m_HighSampleFreq;
    m_NumSamples = other.m_NumSamples;
    m_NumRanges = other.m_NumRanges;
    m_MaxSubRangeBasisSize = other.m_MaxSubRangeBasisSize;
    m_MinNumSubRanges = other.m_MinNumSubRanges;
    ClampSubRangeBasisSize();
    m_FreqSequence = other.m_FreqSequence;
    m_RangeInterpolators.clear();
    if (other.m_NumRanges > 0)
    {
        m_RangeLowFreqs = other.m_RangeLowFreqs;
        m_RangeHighFreqs = other.m_RangeHighFreqs;
        m_RangeLastFreqs = other.m_RangeLastFreqs;
        m_RangeInterpolators.resize(static_cast<size_t>(other.m_NumRanges));
    }
    else
    {
        m_RangeLowFreqs.clear();
        m_RangeHighFreqs.clear();
        m_RangeLastFreqs.clear();
    }
    m_InterpolatorsCreated = false;
}

void CPartitionedRangeInterpolator::ClampSubRangeBasisSize()
{
    m_MaxSubRangeBasisSize = std::clamp(m_MaxSubRangeBasisSize, kMinSubRangeBasisSize, kMaxSubRangeBasisSize);
}

void CPartitionedRangeInterpolator::ReadEnvironment()
{
    if (std::optional<long> v = sys::GetEnvInteger(kSubRangeBasisSizeVariable))
        m_MaxSubRangeBasisSize = static_cast<int>(std::clamp<long>(*v, INT_MIN, INT_MAX));
    ClampSubRangeBasisSize();
}

// ---- block -----------------------------------------------------------------------------------
io::ReadError CPartitionedRangeInterpolator::ReadFromBlock(const io::CBlock& block)
{
    block.Query("ErrorTolerance", m_ErrorTolerance);
    block.Query("MaxBasisSize", m_MaxBasisSize);
    block.Query("BasisSize", m_BasisSize);
    block.Query("LowSampleFreq", m_LowSampleFreq);
    block.Query("HighSampleFreq", m_HighSampleFreq);
    block.Query("NumSamples", m_NumSamples);
    if (block.Query("MaxSubRangeBasisSize", m_MaxSubRangeBasisSize))
        ClampSubRangeBasisSize();
    block.Query("MinNumSubRanges", m_MinNumSubRanges);
    if (m_NumSamples < 0 || m_NumSamples > kMaxNumSamples || m_BasisSize < 0 || m_MaxBasisSize < 0)
        return io::kBadValue;

    int numRanges = 1;
    block.Query("NumRanges", numRanges);
    size_t triples = 0;
    if (const io::CBlock_func* ranges = block.FindFunc("Ranges"))
    {
        std::vector<double> values;
        ranges->QueryUnamedValues(values);
        // Never more ranges than the item carries triples for.
        triples = numRanges > 0 ? std::min(static_cast<size_t>(numRanges), values.size() / 3) : 0;
        for (size_t i = 0; i < triples; ++i)
        {
            m_RangeLowFreqs.push_back(values[3 * i]);
            m_RangeHighFreqs.push_back(values[3 * i + 1]);
            m_RangeLastFreqs.push_back(values[3 * i + 2]);
            m_RangeInterpolators.emplace_back();
        }
        if (triples > 0)
            m_NumRanges = static_cast<int>(triples);
    }
    if (triples == 0)
    {
        m_RangeLowFreqs.push_back(m_LowSampleFreq);
        m_RangeHighFreqs.push_back(m_HighSampleFreq);
        m_RangeLastFreqs.push_back(0.0);
        m_RangeInterpolators.emplace_back();
    }
    if (const io::CBlock_func* sequence = block.FindFunc("FreqSequence"))
    {
        std::vector<double> values;
        sequence->QueryUnamedValues(values);
        m_FreqSequence.insert(m_FreqSequence.end(), values.begin(), values.end());
    }
    return io::kNoError;
}

bool CPartitionedRangeInterpolator::WriteToBlock(io::CBlock& block) const
{
    block.Add("ErrorTolerance", m_ErrorTolerance);
    block.Add("MaxBasisSize", m_MaxBasisSize);
    block.Add("BasisSize", m_BasisSize);
    block.Add("LowSampleFreq", m_LowSampleFreq);
    block.Add("HighSampleFreq", m_HighSampleFreq);
    block.Add("NumSamples", m_NumSamples);
    block.Add("MaxSubRangeBasisSize", m_MaxSubRangeBasisSize);
    block.Add("MinNumSubRanges", m_MinNumSubRanges);
    if (!m_FreqSequence.empty())
        block.Add("LastBasisFreq", m_FreqSequence.back());
    if (m_NumRanges > 0)
    {
        block.Add("NumRanges", m_NumRanges);
        io::CBlock_func& ranges = block.AddFunc("Ranges");
        for (int i = 0; i < m_NumRanges; ++i)
        {
            ranges.AddValue(m_RangeLowFreqs[static_cast<size_t>(i)]);
            ranges.AddValue(m_RangeHighFreqs[static_cast<size_t>(i)]);
            ranges.AddValue(m_RangeLastFreqs[static_cast<size_t>(i)]);
        }
        BK_ASSERT_MSG(m_BasisSize == static_cast<int>(m_FreqSequence.size()),
                      "m_BasisSize == m_FreqSequence.size()");
        io::CBlock_func& sequence = block.AddFunc("FreqSequence");
        const size_t n = std::min(static_cast<size_t>(std::max(m_BasisSize, 0)), m_FreqSequence.size());
        for (size_t i = 0; i < n; ++i)
            sequence.AddValue(m_FreqSequence[i]);
    }
    return true;
}

// ---- sub-ranges ------------------------------------------------------------------------------
void CPartitionedRangeInterpolator::InitializeRanges()
{
    if (m_InterpolatorsCreated)
        return;
    m_NumRanges = 1;
    m_RangeInterpolators.clear();
    m_RangeLowFreqs.assign(1, m_LowSampleFreq);
    m_RangeHighFreqs.assign(1, m_HighSampleFreq);
    m_RangeInterpolators.emplace_back(CreateRangeInterpolator());
    m_RangeLastFreqs.assign(1, 0.0);
    m_InterpolatorsCreated = true;
}

void CPartitionedRangeInterpolator::CreateMissingInterpolators()
{
    if (m_RangeInterpolators.size() < static_cast<size_t>(m_NumRanges))
        m_RangeInterpolators.resize(static_cast<size_t>(m_NumRanges));
    for (int i = 0; i < m_NumRanges; ++i)
    {
        auto& interp = m_RangeInterpolators[static_cast<size_t>(i)];
        if (!interp)
            interp.reset(CreateRangeInterpolator(m_RangeLowFreqs[static_cast<size_t>(i)],
                                                 m_RangeHighFreqs[static_cast<size_t>(i)]));
    }
    m_InterpolatorsCreated = true;
}

void CPartitionedRangeInterpolator::GiveLastFrequency(CAdaptiveInterp* interp, double f)
{
    if (!interp)
        return;
    interp->candidateFreq = std::abs(interp->freqScale) > 1e-30 ? f / interp->freqScale : f;
}

void CPartitionedRangeInterpolator::GiveLastFrequencies()
{
    for (int i = 0; i < m_NumRanges; ++i)
        GiveLastFrequency(GetRangeInterpolator(i), m_RangeLastFreqs[static_cast<size_t>(i)]);
}

CAdaptiveInterp* CPartitionedRangeInterpolator::GetRangeInterpolator(int rangeIndex) const
{
    if (!ValidRange(rangeIndex) || static_cast<size_t>(rangeIndex) >= m_RangeInterpolators.size())
        return nullptr;
    return m_RangeInterpolators[static_cast<size_t>(rangeIndex)].get();
}

double CPartitionedRangeInterpolator::GetRangeLastFrequency(int rangeIndex) const
{
    return ValidRange(rangeIndex) ? m_RangeLastFreqs[static_cast<size_t>(rangeIndex)] : 0.0;
}

int CPartitionedRangeInterpolator::FindRangeIndex(double f) const
{
    for (int i = 0; i < m_NumRanges; ++i)
    {
        const double high = m_RangeHighFreqs[static_cast<size_t>(i)];
        if (f < high || Matches(f, high))
            return i;
    }
    return m_NumRanges - 1;
}

void CPartitionedRangeInterpolator::GetRangeBounds(int rangeIndex, double& low, double& high) const
{
    low = high = 0.0;
    if (!ValidRange(rangeIndex))
        return;
    low = m_RangeLowFreqs[static_cast<size_t>(rangeIndex)];
    high = m_RangeHighFreqs[static_cast<size_t>(rangeIndex)];
}

int CPartitionedRangeInterpolator::GetRangeBasisSize(int rangeIndex) const
{
    const CAdaptiveInterp* interp = GetRangeInterpolator(rangeIndex);
    return interp ? interp->getNumFrequencies() : 0;
}

double CPartitionedRangeInterpolator::GetRangeError(int rangeIndex) const
{
    if (!ValidRange(rangeIndex))
        return 0.0;
    const CAdaptiveInterp* interp = GetRangeInterpolator(rangeIndex);
    if (interp && interp->getNumFrequencies() > 2)
        return interp->currentError;
    return 2.0 * m_ErrorTolerance;
}

bool CPartitionedRangeInterpolator::IsRangeConverged(int rangeIndex) const
{
    const CAdaptiveInterp* interp = GetRangeInterpolator(rangeIndex);
    return interp && m_ErrorTolerance > interp->currentError;
}

void CPartitionedRangeInterpolator::GetRangeFrequencies(int rangeIndex, std::vector<double>& list) const
{
    list.clear();
    BK_ASSERT_MSG((rangeIndex >= 0) && (rangeIndex < m_NumRanges),
                  "(rangeIndex >= 0) && (rangeIndex < m_NumRanges)");
    if (!ValidRange(rangeIndex))
        return;
    for (double x : m_FreqSequence)
    {
        const int r = FindRangeIndex(x);
        if (r == rangeIndex ||
            (r == rangeIndex - 1 && r >= 0 && Matches(x, m_RangeHighFreqs[static_cast<size_t>(r)])))
            list.push_back(x);
    }
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

void CPartitionedRangeInterpolator::GetRangeBasisFrequencies(int rangeIndex, std::vector<double>& list) const
{
    list.clear();
    const CAdaptiveInterp* interp = GetRangeInterpolator(rangeIndex);
    if (!interp || interp->getNumFrequencies() < 2)
        return;
    for (int j = 0; j < interp->getNumFrequencies(); ++j)
        list.push_back(interp->getFrequency(j));
}

double CPartitionedRangeInterpolator::GetMaxRangeBasisFrequency(int rangeIndex) const
{
    const CAdaptiveInterp* interp = GetRangeInterpolator(rangeIndex);
    if (!interp || interp->getNumFrequencies() < 3)
        return 0.0;
    double best = interp->getFrequency(0);
    for (int j = 1; j < interp->getNumFrequencies(); ++j)
        best = std::max(best, interp->getFrequency(j));
    return best;
}

bool CPartitionedRangeInterpolator::IsBasisFrequency(double f) const
{
    if (!m_InterpolatorsCreated)
        return false;
    const CAdaptiveInterp* interp = GetRangeInterpolator(FindRangeIndex(f));
    return interp && interp->hasFrequency(f);
}

// ---- settings --------------------------------------------------------------------------------
void CPartitionedRangeInterpolator::SetErrorTolerance(double tolerance)
{
    m_ErrorTolerance = tolerance;
    for (auto& interp : m_RangeInterpolators)
        if (interp)
            interp->setTolerance(tolerance);
}

bool CPartitionedRangeInterpolator::SetMaxBasisSize(int maxBasisSize)
{
    BK_ASSERT_MSG((m_NumRanges > 0) && !m_RangeInterpolators.empty() && (m_RangeInterpolators[0] != nullptr),
                  "(m_NumRanges > 0) && (m_RangeInterpolators[0] != 0)");
    if (maxBasisSize < m_BasisSize)
        return false;
    m_MaxBasisSize = maxBasisSize;
    return true;
}

bool CPartitionedRangeInterpolator::SetNumSamples(int numSamples)
{
    if (numSamples < 0 || numSamples > kMaxNumSamples)
        return false;
    m_NumSamples = numSamples;
    return true;
}

void CPartitionedRangeInterpolator::ResetDataKinds(unsigned mask)
{
    for (auto& interp : m_RangeInterpolators)
        if (interp)
            interp->resetDataTypes(mask);
}

int CPartitionedRangeInterpolator::RebuildRangeFits()
{
    int result = 0;
    for (int i = 0; i < m_NumRanges; ++i)
    {
        CAdaptiveInterp* interp = GetRangeInterpolator(i);
        BK_ASSERT_MSG(interp != nullptr, "interp != 0");
        if (!interp)
            continue;
        const int r = interp->buildInterpolants();
        if (r != 0 && result == 0)
            result = r;
    }
    return result;
}

void CPartitionedRangeInterpolator::SetupRangePassivityCheck(int rangeIndex, int numSamples, double tolerance,
                                                             bool& flag, unsigned mask)
{
    CAdaptiveInterp* interp = GetRangeInterpolator(rangeIndex);
    if (!interp)
        return;
    interp->setupPassivityCheck(m_RangeLowFreqs.front(),
                                m_RangeHighFreqs[static_cast<size_t>(m_NumRanges - 1)], numSamples, tolerance,
                                flag, mask);
}

// ---- sweep control ---------------------------------------------------------------------------
void CPartitionedRangeInterpolator::UpdateRangeStates(int& status, bool evaluate)
{
    BK_ASSERT_MSG(m_NumRanges > 0, "m_NumRanges > 0");
    status = 0;
    for (int i = 0; i < m_NumRanges; ++i)
    {
        CAdaptiveInterp* interp = GetRangeInterpolator(i);
        BK_ASSERT_MSG(interp != nullptr, "interp != 0");
        if (!interp)
            continue;
        GiveLastFrequency(interp, m_RangeLastFreqs[static_cast<size_t>(i)]);
        if (evaluate)
        {
            double candidate = 0.0, spacing = 0.0;
            status = interp->getNextFrequency(candidate, spacing, true);
        }
    }
}

bool CPartitionedRangeInterpolator::IsConverged()
{
    BK_ASSERT_MSG(m_NumRanges > 0, "m_NumRanges > 0");
    if (m_NumRanges <= 0)
        return false;
    if (m_BasisSize < m_MinBasisSize)
        return false;
    if (m_MinNumSubRanges >= 2 && m_BasisSize < 2 * m_MinNumSubRanges + 1)
        return false;
    if (m_BasisSize >= 4)
        return m_ErrorTolerance > GetInterpolationError();
    if (m_BasisSize == 3)
    {
        CAdaptiveInterp* first = GetRangeInterpolator(0);
        if (!first)
            return false;
        double candidate = 0.0, spacing = 0.0;
        return first->getNextFrequency(candidate, spacing, false) == 1;
    }
    return false;
}

double CPartitionedRangeInterpolator::GetNextFrequency(int& status, double& tolerance)
{
    if (m_NumRanges <= 0)
        InitializeRanges();
    double f = SelectNextFrequency(status, tolerance);
    if (f == 0.0 && status == 1 && m_BasisSize < m_MinBasisSize)
    {
        // Not enough points yet although every sub-range is content: ask again with a
        // tolerance no fit meets.
        const int keep = m_MinBasisSize;
        m_MinBasisSize = 0;
        for (auto& interp : m_RangeInterpolators)
            if (interp)
                interp->setTolerance(kTinyTolerance);
        ResetDataKinds(kAllDataKinds);
        f = GetNextFrequency(status, tolerance);
        for (auto& interp : m_RangeInterpolators)
            if (interp)
                interp->setTolerance(m_ErrorTolerance);
        m_MinBasisSize = keep;
    }
    return f;
}

double CPartitionedRangeInterpolator::SelectNextFrequency(int& status, double& tolerance)
{
    status = 1;
    tolerance = 0.0;
    auto propose = [&](double x)
    {
        status = 2;
        tolerance = kRelFreqTolerance * std::abs(x);
        return x;
    };
    std::vector<double> freqs;

    // Seeding: the band ends first, then the low bounds of evenly spaced sub-ranges.
    if (m_NumRanges < m_MinNumSubRanges)
    {
        if (GetRangeBasisSize(m_NumRanges - 1) == 0)
            return propose(m_HighSampleFreq);
        const double width = m_HighSampleFreq - m_LowSampleFreq;
        for (int k = 0; k < m_MinNumSubRanges; ++k)
        {
            if (k >= m_NumRanges)
                return propose(m_LowSampleFreq + k * width / m_MinNumSubRanges);
            GetRangeFrequencies(k, freqs);
            if (freqs.empty() || !Matches(freqs.front(), m_RangeLowFreqs[static_cast<size_t>(k)]))
                return propose(m_RangeLowFreqs[static_cast<size_t>(k)]);
        }
    }

    // Both bounds of every sub-range.
    for (int k = 0; k < m_NumRanges; ++k)
    {
        const double low = m_RangeLowFreqs[static_cast<size_t>(k)];
        const double high = m_RangeHighFreqs[static_cast<size_t>(k)];
        GetRangeFrequencies(k, freqs);
        if (freqs.empty() || !Matches(freqs.back(), high))
            return propose(high);
        if (!Matches(freqs.front(), low))
            return propose(low);
    }

    // Sub-ranges too thin for an error estimate get their middle.
    for (int k = 0; k < m_NumRanges; ++k)
    {
        if (GetRangeBasisSize(k) < 3)
        {
            const double low = m_RangeLowFreqs[static_cast<size_t>(k)];
            const double high = m_RangeHighFreqs[static_cast<size_t>(k)];
            status = 2;
            tolerance = std::min((high - low) / 8.0, kMaxFrequencyTolerance);
            return (low + high) / 2.0;
        }
    }

    // The candidate of the sub-range with the largest error.
    double best = sys::HasEnv(kUseMaxErrorVariable) ? std::numeric_limits<double>::lowest() : 0.0;
    double result = 0.0;
    for (int k = 0; k < m_NumRanges; ++k)
    {
        CAdaptiveInterp* interp = GetRangeInterpolator(k);
        if (!interp)
            continue;
        double candidate = 0.0, spacing = 0.0;
        const int s = interp->getNextFrequency(candidate, spacing, true);
        GiveLastFrequency(interp, m_RangeLastFreqs[static_cast<size_t>(k)]);
        if ((s == 2 || interp->passivityCheck) && interp->currentError > best)
        {
            best = interp->currentError;
            result = candidate;
            status = s;
            if (s == 1)
                tolerance = spacing;
            else
            {
                GetRangeFrequencies(k, freqs);
                auto above = std::upper_bound(freqs.begin(), freqs.end(), candidate);
                if (above != freqs.end() && above != freqs.begin())
                    tolerance = (*above - *(above - 1)) / 4.0;
            }
        }
    }
    tolerance = std::min(tolerance, kMaxFrequencyTolerance);
    if (result == 0.0)
        tolerance = 0.0;
    return result;
}

void CPartitionedRangeInterpolator::MergeFrequencySequence(const std::vector<double>& frequencies)
{
    const double low = m_LowSampleFreq;
    const double high = m_HighSampleFreq;
    const double width = high - low;
    if (m_FreqSequence.size() >= frequencies.size())
        return;

    double eps = kRelFreqTolerance;
    if (frequencies.size() >= 3 && width > 0.0 && high != 0.0)
    {
        const double step = width / 1000.0;
        const double x = frequencies[1];
        const double g = low + std::round((x - low) / step) * step;
        if (std::abs(g - x) < kRelFreqTolerance * std::abs(x))
            eps = width / 2000.0 / high;
    }

    auto present = [&](double x, double e)
    {
        return std::any_of(m_FreqSequence.begin(), m_FreqSequence.end(),
                           [&](double y) { return std::abs(y - x) < e * std::abs(high) || y == x; });
    };
    auto appendRest = [&]
    {
        for (double x : frequencies)
            if (!present(x, kRelFreqTolerance))
                m_FreqSequence.push_back(x);
    };
    if (!(width > 0.0) || high == 0.0)
    {
        appendRest();
        return;
    }

    // Stages over dyadic grids from low with step width, width/2, ...; only the grid points
    // near an entry are looked at, in ascending order.
    double step = width;
    while (m_FreqSequence.size() < frequencies.size())
    {
        std::vector<std::pair<double, size_t>> hits; // (grid index, position in frequencies)
        for (size_t i = 0; i < frequencies.size(); ++i)
        {
            const double x = frequencies[i];
            const double k = std::round((x - low) / step);
            if (k < 0.0)
                continue;
            const double g = low + k * step;
            if ((g - high) / high > eps || std::abs(g - x) / high >= eps)
                continue;
            hits.emplace_back(k, i);
        }
        std::stable_sort(hits.begin(), hits.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        bool appended = false;
        for (const auto& [k, i] : hits)
        {
            if (present(frequencies[i], eps))
                continue;
            m_FreqSequence.push_back(frequencies[i]);
            appended = true;
        }
        if (!appended)
        {
            appendRest();
            return;
        }
        step /= 2.0;
    }
}

int CPartitionedRangeInterpolator::EstimateRangeError(int k, CAdaptiveInterp* interp)
{
    const double last = m_RangeLastFreqs[static_cast<size_t>(k)];
    GiveLastFrequency(interp, last);
    double candidate = 0.0, spacing = 0.0;
    const int status = interp->getNextFrequency(candidate, spacing, false);
    GiveLastFrequency(interp, last);
    return status;
}

double CPartitionedRangeInterpolator::GetWeightedInterpolationError(int& rangeID)
{
    rangeID = -1;
    if (m_NumRanges <= 0)
        return 0.0;
    const double centre =
        (m_RangeHighFreqs[static_cast<size_t>(m_NumRanges - 1)] + m_RangeLowFreqs.front()) / 2.0;
    double sumErrors = 0.0, sumWeights = 0.0, largest = 0.0;
    for (int k = 0; k < m_NumRanges; ++k)
    {
        CAdaptiveInterp* interp = GetRangeInterpolator(k);
        if (!interp)
            continue;
        if (EstimateRangeError(k, interp) != 2)
            continue;
        const double width =
            m_RangeHighFreqs[static_cast<size_t>(k)] - m_RangeLowFreqs[static_cast<size_t>(k)];
        const double w = centre != 0.0 ? width / centre : width;
        const double e =
            interp->getNumFrequencies() < 3 ? w * 2.0 * m_ErrorTolerance : w * interp->currentError;
        sumErrors += e;
        sumWeights += w;
        if (rangeID == -1 || e > largest)
        {
            largest = e;
            rangeID = interp->getIdentifier();
        }
    }
    return sumWeights != 0.0 ? sumErrors / sumWeights : 0.0;
}

double CPartitionedRangeInterpolator::GetMaxRangeInterpolationError()
{
    double result = 0.0;
    bool found = false;
    for (int k = 0; k < m_NumRanges; ++k)
    {
        CAdaptiveInterp* interp = GetRangeInterpolator(k);
        if (!interp)
            continue;
        EstimateRangeError(k, interp);
        if (interp->getNumFrequencies() > 2 && (!found || interp->currentError > result))
        {
            result = interp->currentError;
            found = true;
        }
    }
    return result;
}
