#include "sparamlib/CQuexInterpolator.h"

#include "basekit/diag/Assert.h"
#include "sparamlib/CQuexAdaptiveInterp.h"
#include "sparamlib/CQuexModalData.h"
#include "sparamlib/CQuexTerminalData.h"

#include <algorithm>
#include <cmath>
#include <memory>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
// The interpolated value as an n x n matrix (a flat vector of n*n entries is accepted too).
bool ToMatrix(const CAdaptiveInterp::InterpolatedData& d, int n, ComplexMatrix& out)
{
    if (d.matrix)
    {
        out = *d.matrix;
        return true;
    }
    if (d.vector && n > 0 && d.vector->dim() == n * n)
    {
        out = ComplexMatrix(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                out[i][j] = (*d.vector)[i * n + j];
        return true;
    }
    return false;
}

// The interpolated value as a vector (a one-row or one-column matrix is accepted too).
bool ToVector(const CAdaptiveInterp::InterpolatedData& d, ComplexVector& out)
{
    if (d.vector)
    {
        out = *d.vector;
        return true;
    }
    if (d.matrix && (d.matrix->num_rows() == 1 || d.matrix->num_cols() == 1))
    {
        out = ComplexVector(d.matrix->num_rows() * d.matrix->num_cols());
        for (int k = 0; k < out.dim(); ++k)
            out[k] = d.matrix->data()[k];
        return true;
    }
    return false;
}

// 1/2 T T^T (plain transpose).
ComplexMatrix HalfTTTranspose(const ComplexMatrix& T)
{
    const int rows = T.num_rows(), cols = T.num_cols();
    ComplexMatrix out(rows, rows);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < rows; ++j)
        {
            Complex s(0.0);
            for (int k = 0; k < cols; ++k)
                s += T[i][k] * T[j][k];
            out[i][j] = s * 0.5;
        }
    return out;
}
} // namespace

// ---- construction ----------------------------------------------------------------------------
CQuexInterpolator::CQuexInterpolator(int matSize, int minNumSubRanges, int maxSubRangeBasisSize, int optionA,
                                     bool optionB, int mask)
    : CPartitionedRangeInterpolator(matSize, maxSubRangeBasisSize, minNumSubRanges), m_InterpOptionA(optionA),
      m_InterpOptionB(optionB), m_InterpMask(mask)
{
}

CQuexInterpolator::CQuexInterpolator(int matSize, double errorTolerance, int maxBasisSize, int numSamples,
                                     double lowSampleFreq, double highSampleFreq, int minBasisSize,
                                     int minNumSubRanges, int maxSubRangeBasisSize, int optionA, bool optionB,
                                     bool passivityCheck, double passivityTolerance, int mask)
    : CPartitionedRangeInterpolator(matSize, errorTolerance, maxBasisSize, numSamples, lowSampleFreq,
                                    highSampleFreq, maxSubRangeBasisSize, minBasisSize, minNumSubRanges),
      m_InterpOptionA(optionA), m_InterpOptionB(optionB), m_PassivityCheck(passivityCheck),
      m_PassivityTolerance(passivityTolerance), m_InterpMask(mask)
{
}

CQuexInterpolator::CQuexInterpolator(const CQuexInterpolator& other)
    : CPartitionedRangeInterpolator(other), m_InterpOptionA(other.m_InterpOptionA),
      m_InterpOptionB(other.m_InterpOptionB), m_PassivityCheck(other.m_PassivityCheck),
      m_PassivityTolerance(other.m_PassivityTolerance), m_InterpMask(other.m_InterpMask)
{
}

CQuexInterpolator& CQuexInterpolator::operator=(const CQuexInterpolator& other)
{
    if (this == &other)
        return *this;
    CPartitionedRangeInterpolator::operator=(other);
    m_InterpOptionA = other.m_InterpOptionA;
    m_InterpOptionB = other.m_InterpOptionB;
    m_PassivityCheck = other.m_PassivityCheck;
    m_PassivityTolerance = other.m_PassivityTolerance;
    m_InterpMask = other.m_InterpMask;
    return *this;
}

CQuexInterpolator::~CQuexInterpolator() = default;

CAdaptiveInterp* CQuexInterpolator::CreateRangeInterpolator()
{
    return CreateRangeInterpolator(m_LowSampleFreq, m_HighSampleFreq);
}

CAdaptiveInterp* CQuexInterpolator::CreateRangeInterpolator(double low, double high)
{
    const unsigned mask = static_cast<unsigned>(m_InterpMask);
    auto* interp = new CQuexAdaptiveInterp(
        low, high, m_MatSize, m_ErrorTolerance, m_MaxSubRangeBasisSize + 1, m_InterpOptionA, m_InterpOptionB,
        m_SelectedSMatrixConvEntries.empty() ? nullptr : &m_SelectedSMatrixConvEntries, mask);
    if (m_PassivityCheck)
    {
        bool enabled = true;
        interp->setupPassivityCheck(m_LowSampleFreq, m_HighSampleFreq, m_NumSamples, m_PassivityTolerance,
                                    enabled, mask);
    }
    return interp;
}

double CQuexInterpolator::GetInterpolationError()
{
    int rangeID = -1;
    return GetWeightedInterpolationError(rangeID);
}

void CQuexInterpolator::SetSelectedSMatrixConvEntries(const std::vector<std::pair<int, int>>& entries)
{
    BK_ASSERT_MSG(entries.size() > 0, "selectedSMatrixConvEntries.size() > 0");
    for (const auto& [row, col] : entries)
        m_SelectedSMatrixConvEntries.push_back(row * m_MatSize + col);
}

// ---- adding points ---------------------------------------------------------------------------
bool CQuexInterpolator::AddDataPoint(CNetworkData* data, int kindMask, bool addToSequence, bool forceSplit)
{
    if (!data)
        return false;
    if (m_NumRanges <= 0)
        InitializeRanges();
    if (!m_InterpolatorsCreated)
        CreateMissingInterpolators();
    const int r = FindRangeIndex(data->GetFrequency());
    CAdaptiveInterp* interp = GetRangeInterpolator(r);
    BK_ASSERT_MSG(interp != nullptr, "interp != 0");
    if (!interp)
        return false;
    return AddDataPointToRange(r, data, kindMask, true, addToSequence, forceSplit);
}

bool CQuexInterpolator::AddDataPointToRange(int r, CNetworkData* data, int kindMask, bool top,
                                            bool addToSequence, bool forceSplit)
{
    auto* modal = dynamic_cast<CQuexModalData*>(data);
    auto* terminal = dynamic_cast<CQuexTerminalData*>(data);
    if (!modal && !terminal)
        return false;
    CAdaptiveInterp* q = GetRangeInterpolator(r);
    if (!q)
        return false;
    const double e = data->GetFrequency();
    double lo = 0.0, hi = 0.0;
    GetRangeBounds(r, lo, hi);
    const double h = std::min(kRelFreqTolerance * m_HighSampleFreq, 0.005 * (hi - lo));
    bool result = true;
    int chosen = r;

    bool split = false;
    if (forceSplit || q->getNumFrequencies() >= m_MaxSubRangeBasisSize)
    {
        double d = e;
        if (!forceSplit)
        {
            const double middle = (lo + hi) / 2.0;
            d = q->getFrequency(0);
            for (int j = 1; j < q->getNumFrequencies(); ++j)
                if (std::abs(q->getFrequency(j) - middle) < std::abs(d - middle))
                    d = q->getFrequency(j);
        }
        // A split point on a bound would leave an empty sub-range: then the point is added
        // without a split.
        split = d - lo > h && hi - d > h;
        if (split)
        {
            const size_t left = static_cast<size_t>(r), right = left + 1;
            std::unique_ptr<CAdaptiveInterp> old = std::move(m_RangeInterpolators[left]);
            m_RangeInterpolators[left].reset(CreateRangeInterpolator(lo, d));
            m_RangeInterpolators.insert(m_RangeInterpolators.begin() + static_cast<std::ptrdiff_t>(right),
                                        std::unique_ptr<CAdaptiveInterp>(CreateRangeInterpolator(d, hi)));
            m_RangeLowFreqs.insert(m_RangeLowFreqs.begin() + static_cast<std::ptrdiff_t>(right), d);
            m_RangeHighFreqs.insert(m_RangeHighFreqs.begin() + static_cast<std::ptrdiff_t>(right), hi);
            m_RangeLastFreqs.insert(m_RangeLastFreqs.begin() + static_cast<std::ptrdiff_t>(right), 0.0);
            m_RangeHighFreqs[left] = d;
            // Counted at once so that the moves below address both halves; a failed move leaves
            // both halves in place, holding what was moved so far.
            ++m_NumRanges;

            // Last frequency of each half: the last solved frequency within its bounds.
            const size_t known =
                std::min(static_cast<size_t>(std::max(m_BasisSize, 0)), m_FreqSequence.size());
            auto lastWithin = [&](double a, double b)
            {
                double last = 0.0;
                for (size_t i = 0; i < known; ++i)
                    if (a - h < m_FreqSequence[i] && m_FreqSequence[i] < b + h)
                        last = m_FreqSequence[i];
                return last;
            };
            const double lastLeft = lastWithin(lo, d);
            const double lastRight = lastWithin(d, hi);

            // Move every basis point of the old interpolator into the halves.
            std::unique_ptr<CNetworkData> temp;
            if (modal)
                temp = std::make_unique<CQuexModalData>(*modal);
            else
                temp = std::make_unique<CQuexTerminalData>(*terminal);
            for (int j = 0; j < old->getNumFrequencies(); ++j)
            {
                const double E = old->getFrequency(j);
                temp->SetFrequency(E);
                temp->SetSMatrix(nullptr);
                if (!FillDataPoint(old.get(), temp.get()))
                    return false;
                bool moved = true;
                if (std::abs(E - d) < h)
                {
                    moved = AddDataPointToRange(r, temp.get(), kindMask, false, false, false);
                    moved = AddDataPointToRange(r + 1, temp.get(), kindMask, false, false, false) && moved;
                }
                else
                    moved = AddDataPointToRange(E < d ? r : r + 1, temp.get(), kindMask, false, false, false);
                if (!moved)
                    result = false;
            }
            m_RangeLastFreqs[left] = lastLeft;
            m_RangeLastFreqs[right] = lastRight;
            GiveLastFrequency(m_RangeInterpolators[left].get(), lastLeft);
            GiveLastFrequency(m_RangeInterpolators[right].get(), lastRight);

            // The point itself.
            if (std::abs(e - d) < h)
            {
                if (!AddDataPointToRange(r + 1, data, kindMask, false, false, false))
                    result = false;
                chosen = r;
            }
            else
                chosen = e < d ? r : r + 1;
        }
    }
    if (!split && top && !forceSplit && r < m_NumRanges - 1 && std::abs(e - hi) < h)
    {
        // On the shared bound: the upper neighbour gets the point too.
        if (!AddDataPointToRange(r + 1, data, kindMask, false, false, false))
            return false;
    }

    if (addToSequence)
    {
        if (m_BasisSize >= m_MaxBasisSize)
            return false;
        ++m_BasisSize;
        m_FreqSequence.push_back(e);
    }

    CAdaptiveInterp* target = GetRangeInterpolator(chosen);
    if (!target || !AddKinds(target, data, kindMask, e))
        result = false;
    m_RangeLastFreqs[static_cast<size_t>(chosen)] = e;
    GiveLastFrequency(target, e);
    return result;
}

bool CQuexInterpolator::AddKinds(CAdaptiveInterp* interp, CNetworkData* data, int kindMask, double f)
{
    auto* quex = dynamic_cast<CQuexAdaptiveInterp*>(interp);
    if (!quex)
        return false;
    auto* modal = dynamic_cast<CQuexModalData*>(data);
    auto* terminal = dynamic_cast<CQuexTerminalData*>(data);
    bool ok = true;
    auto addMatrix = [&](unsigned kind, const ComplexMatrix* m)
    {
        if (m && quex->addMatrixData(kind, f, m) != 0)
            ok = false;
    };
    auto addVector = [&](unsigned kind, const ComplexVector* v)
    {
        if (v && quex->addVectorData(kind, f, v) != 0)
            ok = false;
    };

    if (kindMask & kAddSMatrix)
        addMatrix(kSMatrix, data->GetSMatrix(false));
    if (modal)
    {
        if (kindMask & kAddZpi)
            addVector(kZpi, modal->GetZpi());
        if (kindMask & kAddZpv)
            addVector(kZpv, modal->GetZpv());
        if (kindMask & kAddZvi)
            addVector(kZvi, modal->GetZvi());
        if (kindMask & kAddGamma)
            addVector(kGamma, modal->GetGammaVector());
        if (kindMask & kAddTMatrix)
            addMatrix(kTMatrix, modal->GetTerminalTMatrix());
        if (kindMask & kAddPMatrix)
            addMatrix(kPMatrix, modal->GetTerminalPMatrix());
        if (kindMask & kAddTerminalGammaMatrix)
            addMatrix(kTerminalGammaMatrix, modal->GetTerminalGammaMatrix());
        if ((kindMask & kAddTerminalZoMatrix) && modal->GetTerminalTMatrix())
        {
            const ComplexMatrix zo = HalfTTTranspose(*modal->GetTerminalTMatrix());
            addMatrix(kTerminalZoMatrix, &zo);
        }
    }
    else if (terminal)
    {
        if (kindMask & kAddTMatrix)
        {
            if (!terminal->GetTMatrix())
                return false;
            addMatrix(kTMatrix, terminal->GetTMatrix());
        }
        if (kindMask & kAddPMatrix)
        {
            if (!terminal->GetPMatrix())
                return false;
            addMatrix(kPMatrix, terminal->GetPMatrix());
        }
    }
    return ok;
}

// ---- filling points --------------------------------------------------------------------------
bool CQuexInterpolator::InterpolateDataPoint(CNetworkData* data)
{
    BK_ASSERT_MSG(data != nullptr, "data != 0");
    if (!data)
        return false;
    CAdaptiveInterp* interp = GetRangeInterpolator(FindRangeIndex(data->GetFrequency()));
    if (!interp)
        return false;
    return FillDataPoint(interp, data);
}

bool CQuexInterpolator::FillDataPoint(CAdaptiveInterp* interp, CNetworkData* data)
{
    auto* modal = dynamic_cast<CQuexModalData*>(data);
    auto* terminal = dynamic_cast<CQuexTerminalData*>(data);
    if ((!modal && !terminal) || !interp)
        return false;
    const double f = data->GetFrequency();
    const int n = m_MatSize;
    auto has = [&](unsigned kind) { return interp->getNumSamples(kind) > 0; };
    auto matrixAt = [&](unsigned kind, double freq, ComplexMatrix& out)
    { return ToMatrix(interp->getInterpolatedData(kind, freq), n, out); };
    auto vectorAt = [&](unsigned kind, ComplexVector& out)
    { return ToVector(interp->getInterpolatedData(kind, f), out); };

    ComplexMatrix m;
    if (has(kSMatrix) && matrixAt(kSMatrix, f, m))
        data->SetSMatrix(new ComplexMatrix(m), false);

    if (has(kPMatrix))
    {
        if (!matrixAt(kPMatrix, std::max(f, m_LowSampleFreq), m))
            return false;
        if (modal)
            modal->SetTerminalPMatrix(&m, true);
        else
            terminal->SetPMatrix(&m, true);
    }

    if (has(kTMatrix))
    {
        if (!matrixAt(kTMatrix, f, m))
            return false;
        if (modal)
            modal->SetTerminalTMatrix(&m, true);
        else
            terminal->SetTMatrix(&m, true);
    }
    else if (terminal)
        return false;

    if (modal && has(kTerminalGammaMatrix) && matrixAt(kTerminalGammaMatrix, f, m))
        modal->SetTerminalGammaMatrix(&m, true);

    if (terminal)
        return true;

    ComplexVector v;
    if (has(kZpi))
    {
        if (!vectorAt(kZpi, v))
            return false;
        modal->SetZpi(&v, true);
    }
    if (has(kZpv))
    {
        if (!vectorAt(kZpv, v))
            return false;
        modal->SetZpv(&v, true);
    }
    if (has(kGamma))
    {
        if (!vectorAt(kGamma, v))
            return false;
        modal->SetGammaVector(&v, true);
    }
    // Zvi follows from Zpi and Zpv: a cached one would be stale.
    modal->SetZvi(nullptr);
    return true;
}
