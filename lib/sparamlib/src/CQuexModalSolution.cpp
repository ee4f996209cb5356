#include "sparamlib/CQuexModalSolution.h"
#include "sparamlib/CNetworkTerminalSolution.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/TokenStream.h"
#include "sparamlib/CInterpolateVisitor.h"
#include "sparamlib/CNetworkSolutionVisitor.h"
#include "sparamlib/CNevilleInterpolateVisitor.h"
#include "sparamlib/CQuexInterpolateVisitor.h"
#include "sparamlib/CQuexInterpolator.h"
#include "sparamlib/CQuexTerminalData.h"
#include "sparamlib/LumpedPortCalibration.h"

#include <algorithm>
#include <cmath>

using sparam::Complex;
using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
bool IsPermutation(const std::vector<int>& order, size_t n)
{
    if (order.size() != n)
        return false;
    std::vector<bool> seen(n, false);
    for (int k : order)
    {
        if (k < 0 || static_cast<size_t>(k) >= n || seen[static_cast<size_t>(k)])
            return false;
        seen[static_cast<size_t>(k)] = true;
    }
    return true;
}

// M'(i, j) = M(p[i], p[j]), or rows only.
void PermuteMatrix(const ComplexMatrix* m, const std::vector<int>& p, bool rowsOnly, ComplexMatrix& out)
{
    const int n = static_cast<int>(p.size());
    out = *m;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m->num_cols(); ++j)
            out[i][j] = (*m)[p[static_cast<size_t>(i)]][rowsOnly || j >= n ? j : p[static_cast<size_t>(j)]];
}

void PermuteVector(const ComplexVector* v, const std::vector<int>& p, ComplexVector& out)
{
    out = *v;
    for (size_t i = 0; i < p.size(); ++i)
        out[static_cast<int>(i)] = (*v)[p[i]];
}

template <class T> std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& p)
{
    return p ? std::make_unique<T>(*p) : nullptr;
}
} // namespace

// ---- construction ----------------------------------------------------------------------------
CQuexModalSolution::CQuexModalSolution()
{
    m_ObjectType = kObjectQuexModal;
}

CQuexModalSolution::CQuexModalSolution(const std::vector<AString>& portNames,
                                       const std::vector<int>& numberOfModes,
                                       const std::vector<AString>& portTerminals)
    : CNetworkModalSolution(portNames, numberOfModes, portTerminals)
{
    m_ObjectType = kObjectQuexModal;
}

CQuexModalSolution::CQuexModalSolution(const CQuexModalSolution& other)
    : CNetworkModalSolution(), IQuexModalDataOwner()
{
    m_ObjectType = kObjectQuexModal;
    *this = other;
}

CQuexModalSolution& CQuexModalSolution::operator=(const CQuexModalSolution& other)
{
    if (this == &other)
        return *this;
    CNetworkModalSolution::operator=(other);
    m_PreferredImpedance = other.m_PreferredImpedance;
    m_LastSolvedFreq = other.m_LastSolvedFreq;
    m_ModalData = other.m_ModalData;
    m_LocalPostprocessing = CopyOf(other.m_LocalPostprocessing);
    m_PostprocOrder = CopyOf(other.m_PostprocOrder);
    m_InversePostprocOrder = CopyOf(other.m_InversePostprocOrder);
    m_IeEnergyError = other.m_IeEnergyError;
    // Points copied by the base belong to this solution now.
    for (auto& kv : m_FrequencyMap)
        kv.second->SetSolution(this);
    for (auto& kv : m_InterpolatedFrequencyMap)
        kv.second->SetSolution(this);
    // The basis: the same partition and sequence, refilled from this solution's own points.
    // The DC fit is not copied; this solution fits again on first use.
    m_Interpolator.reset();
    if (other.m_Interpolator)
    {
        m_Interpolator = MakeReaderInterpolator();
        *m_Interpolator = *other.m_Interpolator;
        RebuildInterpolator(false);
    }
    return *this;
}

CQuexModalSolution::~CQuexModalSolution()
{
    // Post-processed copies refer to this solution: drop them while it is still whole.
    ClearPostprocessedData();
}

// ---- interpolation basis ---------------------------------------------------------------------
std::unique_ptr<CQuexInterpolator> CQuexModalSolution::MakeReaderInterpolator() const
{
    const int n = std::max(1, static_cast<int>(m_MatrixEntries.size()));
    return std::make_unique<CQuexInterpolator>(n, 1, 20, 0, true, -1);
}

void CQuexModalSolution::SetInterpolator(CQuexInterpolator* interpolator)
{
    m_Interpolator.reset(interpolator);
    m_SolutionType = kQuexInterpolatingSweep;
    m_DCFitNeeded = true;
}

void CQuexModalSolution::AddSequencePointsToBasis(CQuexInterpolator& basis, int dataKinds)
{
    for (double f : basis.GetFreqSequence())
    {
        auto it = m_FrequencyMap.find(f);
        if (!BK_ASSERT_MSG(it != m_FrequencyMap.end(), "dataIter != m_FrequencyMap.end()"))
            continue;
        basis.AddDataPoint(it->second.get(), dataKinds, false, false);
    }
}

void CQuexModalSolution::RebuildInterpolator(bool evaluateRangeErrors)
{
    if (!m_Interpolator)
        return;
    const bool sequenceSet = m_Interpolator->GetFreqSequence().empty();
    if (sequenceSet)
    {
        std::vector<double> solved;
        CNetworkModalSolution::GetFrequencies(solved, false);
        m_Interpolator->MergeFrequencySequence(solved);
    }
    // A copy keeps the partition and the sequence and starts with empty sub-range fits.
    auto rebuilt = std::make_unique<CQuexInterpolator>(*m_Interpolator);
    AddSequencePointsToBasis(*rebuilt, 255);
    m_Interpolator = std::move(rebuilt);
    if (sequenceSet && evaluateRangeErrors)
    {
        int status = 0;
        m_Interpolator->UpdateRangeStates(status, true);
    }
}

void CQuexModalSolution::FillInterpolationGrid()
{
    if (!m_Interpolator)
        return;
    const int N = m_Interpolator->GetNumSamples();
    const double low = m_Interpolator->GetLowSampleFreq();
    const double step = N < 2 ? 0.0 : (m_Interpolator->GetHighSampleFreq() - low) / (N - 1);
    CQuexInterpolateVisitor visitor;
    for (int i = 0; i < N; ++i)
    {
        const double f = low + i * step;
        if (m_InterpolatedFrequencyMap.count(f))
            continue;
        std::unique_ptr<CNetworkData> point(CreateData(f));
        auto* quex = dynamic_cast<CQuexModalData*>(point.get());
        if (!quex || !visitor.VisitQuexModalData(*this, quex))
            continue;
        point->SetDataType(CNetworkData::kInterpolated);
        m_InterpolatedFrequencyMap[f] = std::move(point);
    }
}

CNetworkDataSolution* CQuexModalSolution::Clone() const
{
    auto* c = new CQuexModalSolution();
    *c = *this;
    return c;
}

bool CQuexModalSolution::Accept(CNetworkSolutionVisitor& visitor)
{
    return visitor.VisitQuexModalSolution(*this);
}

// ---- settings --------------------------------------------------------------------------------
void CQuexModalSolution::SetLocalPostprocessing(const CNetworkPostprocSetup* setup)
{
    m_LocalPostprocessing = setup ? std::make_unique<CNetworkPostprocSetup>(*setup) : nullptr;
}

void CQuexModalSolution::BuildInverseOrder()
{
    m_InversePostprocOrder.reset();
    if (!m_PostprocOrder)
        return;
    const size_t n = m_PostprocOrder->size();
    m_InversePostprocOrder = std::make_unique<std::vector<int>>(n, 0);
    for (size_t i = 0; i < n; ++i)
    {
        const int k = (*m_PostprocOrder)[i];
        if (k >= 0 && static_cast<size_t>(k) < n)
            (*m_InversePostprocOrder)[static_cast<size_t>(k)] = static_cast<int>(i);
    }
}

bool CQuexModalSolution::SetPostprocOrder(const std::vector<int>& order)
{
    if (!IsPermutation(order, m_MatrixEntries.size()))
        return false;
    m_PostprocOrder = std::make_unique<std::vector<int>>(order);
    BuildInverseOrder();
    return true;
}

// ---- points ----------------------------------------------------------------------------------
CNetworkData* CQuexModalSolution::CreateData(const CNetworkData* source)
{
    if (!source)
        return CreateData();
    if (const auto* quex = dynamic_cast<const CQuexModalData*>(source))
    {
        auto* p = new CQuexModalData(*quex);
        p->SetSolution(this);
        return p;
    }
    auto* p = new CQuexModalData(this, source->GetFrequency());
    static_cast<CNetworkData&>(*p) = *source;
    p->SetSolution(this);
    return p;
}

CNetworkData* CQuexModalSolution::CreateData(double frequency)
{
    return new CQuexModalData(this, frequency);
}

CNetworkData* CQuexModalSolution::CreateData()
{
    return new CQuexModalData();
}

CNetworkData* CQuexModalSolution::GetPostprocessedData(double frequency, double tolerance, bool interpolate,
                                                       bool)
{
    if (m_SolutionType == kDiscreteSweep)
        interpolate = false;
    if (IsDataMemoryOverLimit(frequency))
        FlushPostprocessedData(frequency);
    CNetworkData* point =
        CNetworkDataSolution::GetPostprocessedData(frequency, tolerance, interpolate, false);
    CNetworkPostprocSetup* setup = m_PostprocSetup.get();
    if (point && !setup && !m_ModalData)
        if (auto* quex = dynamic_cast<CQuexModalData*>(point))
            point = PresentAsTerminal(*quex);
    if (point && setup && setup->HasPostprocessing())
        point = PostprocessPoint(frequency, point, *setup);
    ApplyDCExtrapolation(frequency, point);
    return point;
}

CNetworkData* CQuexModalSolution::PresentAsTerminal(CQuexModalData& point)
{
    if (auto* held = dynamic_cast<CQuexTerminalData*>(point.GetTerminalDataSlot()))
        return held;
    auto* terminal = new CQuexTerminalData();
    terminal->SetSolution(this);
    terminal->SetFrequency(point.GetFrequency());
    terminal->SetDataType(point.GetDataType());
    terminal->SetSMatrix(point.GetSMatrix(false));
    terminal->SetYMatrix(point.GetYMatrix(false));
    terminal->SetZMatrix(point.GetZMatrix(false));
    if (const ComplexMatrix* P = point.GetTerminalPMatrix())
    {
        ComplexMatrix copy = *P;
        terminal->SetPMatrix(&copy, true);
    }
    point.SetTerminalDataSlot(terminal);
    return terminal;
}

CNetworkData* CQuexModalSolution::PostprocessPoint(double frequency, CNetworkData* point,
                                                   CNetworkPostprocSetup& setup)
{
    auto* quex = dynamic_cast<CQuexModalData*>(point);
    if (!quex)
        return point;
    if (CNetworkData* kept = quex->GetPostprocessedPoint(); kept != quex)
        return kept;
    CNetworkPostprocSetup* setup_ = &setup;
    CNetworkData* copy = CreateData(quex);
    setup_->ApplyPortCharImpedances(*copy);
    if (setup_->NeedsDeembedding() && copy->GetSMatrix(false))
        if (const TNT::Vector<double>* d = setup_->GetDeembedDistances())
            copy->Deembed(*d, setup_->LosslessDeembed, true);
    if (setup_->IsModal && !setup_->DiffPairList().empty() && setup_->RenormToPortImpeds == 0)
        ApplyDifferentialPairs(*copy, setup_->GetDiffPairs());
    if (setup_->NeedsRenormalization() && static_cast<CQuexModalData*>(copy)->GetPortImpedance())
        copy->Renormalize(setup_->GetRenormImpedances());
    quex->SetPostprocessedData(copy);
    CalibrateLumpedPorts(frequency, copy, setup_, m_NumberOfModes, GetNumPorts());
    return copy;
}

CNetworkData* CQuexModalSolution::GetTerminalData(double frequency, double tolerance, bool interpolate)
{
    bool multiMode = false;
    for (int m : m_NumberOfModes)
        multiMode = multiMode || m > 1;
    const CNetworkPostprocSetup* setup = m_PostprocSetup.get();
    if (m_ModalData && multiMode && (!setup || setup->IsModal))
        return nullptr;
    if (multiMode && m_PortTerminals.empty())
        return nullptr;
    if (m_SolutionType == kDiscreteSweep)
        interpolate = false;
    CNetworkData* point = GetPostprocessedData(frequency, tolerance, interpolate, false);
    auto* modal = dynamic_cast<CQuexModalData*>(point);
    if (!modal)
        return point;
    if ((modal->GetTerminalTMatrix() || !m_ModalData) && (!setup || !setup->IsModal))
        return m_ModalData ? modal->GetTerminalData(true) : point;
    if (multiMode)
        return nullptr;
    if (auto* held = dynamic_cast<CQuexTerminalData*>(modal->GetTerminalDataSlot()))
        return held;
    CNetworkData* source = modal;
    if (CNetworkTerminalData* held = modal->GetTerminalDataSlot())
        source = held;
    const ComplexMatrix* S = source->GetSMatrix(false);
    if (!S)
        return nullptr;
    auto* terminal = new CQuexTerminalData();
    terminal->SetSolution(this);
    terminal->SetFrequency(modal->GetFrequency());
    terminal->SetDataType(modal->GetDataType());
    ComplexMatrix copy = *S;
    terminal->SetSMatrix(&copy, true);
    if (const ComplexVector* z = modal->GetPortImpedance())
        for (int j = 0; j < z->dim(); ++j)
            terminal->SetElement(kQuantityPortImpedance, (*z)[j], j, j);
    modal->SetTerminalDataSlot(terminal);
    return terminal;
}

bool CQuexModalSolution::Deembed(const TNT::Vector<double>& distances, bool lossless, bool)
{
    ClearPostprocessedData();
    if (!m_Interpolator)
    {
        for (auto& kv : m_FrequencyMap)
            kv.second->Deembed(distances, lossless, true);
        return true;
    }
    // The interpolating sweep becomes a discrete sweep on its sample grid: the basis cannot
    // be de-embedded, its interpolated grid points can.
    ClearInterpolatedData();
    FillInterpolationGrid();
    for (auto& kv : m_InterpolatedFrequencyMap)
        kv.second->Deembed(distances, lossless, true);
    m_Interpolator.reset();
    m_SolutionType = kDiscreteSweep;
    m_FrequencyMap = std::move(m_InterpolatedFrequencyMap);
    m_InterpolatedFrequencyMap.clear();
    m_DCFitNeeded = true;
    return true;
}

CNetworkData* CQuexModalSolution::Interpolate(double frequency, CInterpolateVisitor& visitor, bool)
{
    if (m_Interpolator)
    {
        if (!dynamic_cast<CQuexInterpolateVisitor*>(&visitor))
            return nullptr;
    }
    else if (!(m_SolutionType == kInterpolateNeville ||
               (m_SolutionType == kDiscreteSweep && dynamic_cast<CNevilleInterpolateVisitor*>(&visitor))))
    {
        return nullptr;
    }
    std::unique_ptr<CNetworkData> point(CreateData(frequency));
    auto* quex = dynamic_cast<CQuexModalData*>(point.get());
    if (!quex || !visitor.VisitQuexModalData(*this, quex))
        return nullptr;
    point->SetDataType(CNetworkData::kInterpolated);
    CNetworkData* raw = point.get();
    m_InterpolatedFrequencyMap[frequency] = std::move(point);
    return raw;
}

void CQuexModalSolution::SetPostprocSetup(const CNetworkPostprocSetup* setup)
{
    m_DCFitNeeded = true;
    CNetworkModalSolution::SetPostprocSetup(setup);
}

// ---- frequencies -----------------------------------------------------------------------------
int CQuexModalSolution::GetNumFrequencies() const
{
    if (m_Interpolator)
        return m_Interpolator->GetNumSamples();
    return static_cast<int>(m_FrequencyMap.size());
}

unsigned CQuexModalSolution::GetFrequencies(std::vector<double>& list, bool sweepGrid) const
{
    if (!m_Interpolator || !sweepGrid)
    {
        for (const auto& kv : m_FrequencyMap)
            list.push_back(kv.first);
        return static_cast<unsigned>(list.size());
    }
    const bool fromDC = m_PostprocSetup && m_PostprocSetup->ExtrapToDC;
    const double low = fromDC ? 0.0 : m_Interpolator->GetLowSampleFreq();
    const double high = m_Interpolator->GetHighSampleFreq();
    const int N = m_Interpolator->GetNumSamples();
    for (int i = 0; i + 1 < N; ++i)
        list.push_back(low + (high - low) * i / (N - 1));
    if (N > 0)
        list.push_back(high);
    return static_cast<unsigned>(list.size());
}

unsigned CQuexModalSolution::GetInterpolatedFrequencies(std::vector<double>& list) const
{
    return GetFrequencies(list, true);
}

bool CQuexModalSolution::GetFrequencyRange(double& low, double& high) const
{
    low = high = 0.0;
    if (m_FrequencyMap.empty())
        return false;
    if (m_Interpolator)
    {
        low = m_PostprocSetup && m_PostprocSetup->ExtrapToDC ? 0.0 : m_Interpolator->GetLowSampleFreq();
        high = m_Interpolator->GetHighSampleFreq();
    }
    else
    {
        low = m_FrequencyMap.begin()->first;
        high = m_FrequencyMap.rbegin()->first;
    }
    return m_SolutionType == kInterpolateNeville || m_SolutionType == kQuexFastSweep ||
           m_SolutionType == kQuexInterpolatingSweep;
}

bool CQuexModalSolution::HasUniformSweepGrid()
{
    if (m_SolutionType != kDiscreteSweep || m_FrequencyMap.empty())
        return false;
    CNetworkData* first = GetPostprocessedData(m_FrequencyMap.begin()->first, 1e-5, true, false);
    const bool shownAsMatrix = dynamic_cast<CNetworkTerminalData*>(first) ||
                               (dynamic_cast<CNetworkModalData*>(first) && !HasMultiModePorts()) ||
                               !m_ModalData;
    if (!shownAsMatrix || m_FrequencyMap.size() < 500)
        return false;
    std::vector<double> list;
    GetFrequencies(list, true);
    if (list.size() < 2)
        return false;
    const double step = list[1] - list[0];
    for (size_t i = 2; i < list.size(); ++i)
        if (std::fabs(list[i] - list[i - 1] - step) > 1e-5)
            return false;
    return true;
}

bool CQuexModalSolution::HasDiscreteSweepData()
{
    if (m_SolutionType != kDiscreteSweep || m_FrequencyMap.empty())
        return false;
    CNetworkData* first = GetPostprocessedData(m_FrequencyMap.begin()->first, 1e-5, false, false);
    if (!dynamic_cast<CNetworkTerminalData*>(first) && m_ModalData)
        return false;
    return m_FrequencyMap.size() >= 20;
}

bool CQuexModalSolution::SetRenormImpedances(const ComplexVector& impedances, bool)
{
    RenormList pairs;
    for (int i = 0; i < impedances.dim(); ++i)
        pairs.emplace_back(i, impedances[i]);
    UpdatePostprocessing(pairs, {});
    return true;
}

void CQuexModalSolution::CalibrateLumpedPorts(double frequency, CNetworkData* point,
                                              const CNetworkPostprocSetup* setup,
                                              const std::vector<int>& portModes, int numPorts)
{
    if (!point || !setup || !setup->HasPortsToCalibrate() || point->m_LumpedPortsCalibrated)
        return;
    CalibratePointLumpedPorts(frequency, point, setup->CalibratePorts, setup->PortLengths, setup->PortWidths,
                              portModes, numPorts, setup->GetRenormImpedances(),
                              m_InversePostprocOrder.get());
}

// ---- layout ----------------------------------------------------------------------------------
AString CQuexModalSolution::GetEntryPortAndMode(int index, AString& portName, int& modeIndex) const
{
    if (!BK_ASSERT_MSG(index >= 0 && index < static_cast<int>(m_MatrixEntries.size()),
                       "(index >= 0) && (index < (int) m_MatrixEntries.size())"))
        return AString();
    int before = 0;
    for (size_t p = 0; p < m_NumberOfModes.size() && p < m_PortNames.size(); ++p)
    {
        if (index < before + m_NumberOfModes[p])
        {
            portName = m_PortNames[p];
            modeIndex = index - before;
            return portName;
        }
        before += m_NumberOfModes[p];
    }
    return AString();
}

namespace
{
// Names the entries of solution port by port: port name, terminal names (when there are any)
// and "%s:%d" with the port name and the entry's number within its port from 1.
void NameEntriesByPort(CNetworkDataSolution& solution, const std::vector<AString>& portNames,
                       const std::vector<int>& counts, const std::vector<AString>& terminals)
{
    const size_t ports = std::min(portNames.size(), counts.size());
    const size_t entries = solution.GetMatrixSize();
    size_t j = 0;
    for (size_t i = 0; i < ports; ++i)
        for (int m = 1; m <= counts[i]; ++m, ++j)
        {
            if (!BK_ASSERT_MSG(j < entries, "modeIndex < (int) m_MatrixEntries.size()"))
                return;
            CNetworkMatrixEntry& e = *solution.GetMatrixEntry(static_cast<unsigned>(j));
            e.m_PortName = portNames[i];
            if (!terminals.empty())
            {
                if (!BK_ASSERT_MSG(j < terminals.size(), "modeIndex < (int) m_PortTerminals.size()"))
                    return;
                e.m_TerminalName = e.m_TerminalEntryName = e.m_ParameterName = terminals[j];
            }
            e.m_ModalEntryName = AString::Fmt("%s:%d", portNames[i], m);
        }
}
} // namespace

void CQuexModalSolution::NameMatrixEntries()
{
    BuildMatrixEntries();
    NameEntriesByPort(*this, m_PortNames, m_NumberOfModes, m_PortTerminals);
}

void CQuexModalSolution::NameTerminalSolutionEntries(CNetworkTerminalSolution& solution)
{
    solution.BuildMatrixEntries();
    NameEntriesByPort(solution, solution.GetPortNames(), solution.GetTerminalsPerPort(),
                      solution.GetPortTerminals());
    solution.OnMatrixEntriesChanged();
}

void CQuexModalSolution::PermuteDataPoint(CQuexModalData& point, const std::vector<int>& order)
{
    const int n = static_cast<int>(order.size());
    if (!IsPermutation(order, order.size()))
        return;
    auto fits = [n](const ComplexMatrix* m) { return m && m->num_rows() == n && m->num_cols() >= n; };
    ComplexMatrix tmp;
    if (ComplexMatrix* S = point.GetSMatrix(false); fits(S) && S->num_cols() == n)
    {
        PermuteMatrix(S, order, false, tmp);
        *S = tmp;
    }
    const bool hasT = point.GetTerminalTMatrix() != nullptr;
    if (fits(point.GetTerminalPMatrix()) && point.GetTerminalPMatrix()->num_cols() == n)
    {
        PermuteMatrix(point.GetTerminalPMatrix(), order, false, tmp);
        point.SetTerminalPMatrix(&tmp);
    }
    if (fits(point.GetTerminalTMatrix()) && point.GetTerminalTMatrix()->num_cols() == n)
    {
        PermuteMatrix(point.GetTerminalTMatrix(), order, false, tmp);
        point.SetTerminalTMatrix(&tmp);
    }
    if (fits(point.GetTerminalGammaMatrix()) && point.GetTerminalGammaMatrix()->num_cols() == n)
    {
        PermuteMatrix(point.GetTerminalGammaMatrix(), order, false, tmp);
        point.SetTerminalGammaMatrix(&tmp);
    }
    if (fits(point.GetTerminalRMatrix()))
    {
        PermuteMatrix(point.GetTerminalRMatrix(), order, true, tmp);
        point.SetTerminalRMatrix(&tmp);
    }
    if (hasT)
        return;
    ComplexVector v;
    if (const ComplexVector* zpi = point.GetZpi(); zpi && zpi->dim() == n)
    {
        PermuteVector(zpi, order, v);
        point.SetZpi(&v);
    }
    if (const ComplexVector* zpv = point.GetZpv(); zpv && zpv->dim() == n)
    {
        PermuteVector(zpv, order, v);
        point.SetZpv(&v);
    }
    if (const ComplexVector* g = point.GetGammaVector(); g && g->dim() == n)
    {
        PermuteVector(g, order, v);
        point.SetGammaVector(&v);
    }
}

// ---- block -----------------------------------------------------------------------------------
bool CQuexModalSolution::WriteData(io::CBlock& block, bool includeInterpolated) const
{
    if (!CNetworkModalSolution::WriteData(block, includeInterpolated))
        return false;
    block.Add("ModalData", m_ModalData);
    block.Add("LastSolvedFreq", m_LastSolvedFreq);
    block.Add("IeEnergyError", m_IeEnergyError);
    block.Add("PreferredImpedance", m_PreferredImpedance == kQuantityZpi   ? "Zpi"
                                    : m_PreferredImpedance == kQuantityZpv ? "Zpv"
                                                                           : "Zvi");
    if (m_Interpolator)
    {
        io::CBlock basis("InterpolationBasis");
        if (m_Interpolator->WriteToBlock(basis))
            block.AddBlock(std::move(basis));
    }
    if (m_LocalPostprocessing)
    {
        io::CBlock local("LocalPostprocessing");
        if (m_LocalPostprocessing->Write(local))
            block.AddBlock(std::move(local));
    }
    if (m_PostprocOrder)
    {
        io::CBlock_func& f = block.AddFunc("PostprocOrder");
        for (int k : *m_PostprocOrder)
            f.AddValue(k);
    }
    return true;
}

io::ReadError CQuexModalSolution::Read(const io::CBlock& block)
{
    return ReadModalBlock(block, 255, nullptr, nullptr);
}

io::ReadError CQuexModalSolution::ReadModalBlock(const io::CBlock& block, int dataKinds,
                                                 const std::vector<int>* portOrder,
                                                 const std::vector<int>* entryOrder)
{
    io::ReadError status = CNetworkModalSolution::Read(block);
    const size_t n = m_MatrixEntries.size();
    const bool baseOk = status == io::kNoError;

    // Matched terminal form of every point, when the last point carries propagation data.
    bool lastHasT = false;
    if (!m_FrequencyMap.empty())
    {
        auto* last = dynamic_cast<CQuexModalData*>(m_FrequencyMap.rbegin()->second.get());
        if (last && last->GetGammaVector())
            for (auto& kv : m_FrequencyMap)
                if (auto* q = dynamic_cast<CQuexModalData*>(kv.second.get()))
                    ConvertPointAfterRead(*q);
        lastHasT = last && last->GetTerminalTMatrix();
    }

    if (portOrder)
    {
        const bool entriesOk = entryOrder && IsPermutation(*entryOrder, n);
        const bool portsOk = IsPermutation(*portOrder, m_PortNames.size());
        BK_ASSERT_MSG(entriesOk && portsOk, "valid port and entry orders");
        if (entriesOk && portsOk)
        {
            bool anyT = false;
            for (auto& kv : m_FrequencyMap)
                if (auto* q = dynamic_cast<CQuexModalData*>(kv.second.get()))
                {
                    PermuteDataPoint(*q, *entryOrder);
                    anyT = anyT || q->GetTerminalTMatrix();
                }
            if (anyT)
            {
                SetTerminalPortMatrix(nullptr);
                GetTerminalPortMatrix()->SetModeSourceIndices(entryOrder);
            }
            OnMatrixEntriesChanged();
            const std::vector<AString> names = m_PortNames;
            const std::vector<int> modes = m_NumberOfModes;
            for (size_t i = 0; i < portOrder->size() && i < names.size() && i < modes.size(); ++i)
            {
                m_PortNames[i] = names[static_cast<size_t>((*portOrder)[i])];
                m_NumberOfModes[i] = modes[static_cast<size_t>((*portOrder)[i])];
            }
            if (m_PortTerminals.size() == n)
            {
                const std::vector<AString> terminals = m_PortTerminals;
                for (size_t i = 0; i < n; ++i)
                {
                    m_PortTerminals[i] = terminals[static_cast<size_t>((*entryOrder)[i])];
                    m_MatrixEntries[i]->m_TerminalName = m_PortTerminals[i];
                }
            }
        }
    }
    if (status != io::kNoError && status != io::kNotMade)
        return status;

    m_ModalData = true;
    block.Query("ModalData", m_ModalData);
    block.Query("LastSolvedFreq", m_LastSolvedFreq);
    block.Query("IeEnergyError", m_IeEnergyError);
    AString preferred;
    block.Query("PreferredImpedance", preferred);
    m_PreferredImpedance = preferred == "Zvi"   ? kQuantityZvi
                           : preferred == "Zpv" ? kQuantityZpv
                                                : kQuantityZpi;
    if (const io::CBlock* basis = block.FindBlock("InterpolationBasis"))
    {
        m_Interpolator = MakeReaderInterpolator();
        if (m_Interpolator->ReadFromBlock(*basis) != io::kNoError)
            m_Interpolator.reset();
        else
        {
            if (m_Interpolator->GetFreqSequence().empty())
            {
                std::vector<double> solved;
                CNetworkModalSolution::GetFrequencies(solved, false);
                m_Interpolator->MergeFrequencySequence(solved);
            }
            if (dataKinds != 0)
                AddSequencePointsToBasis(*m_Interpolator, dataKinds);
        }
    }
    if (m_SolutionType == kSolutionNone)
        m_SolutionType = kQuexInterpolatingSweep;

    if (baseOk)
    {
        if (const io::CBlock* local = block.FindBlock("LocalPostprocessing"))
        {
            long long entries = 0;
            for (int m : m_NumberOfModes)
                entries += m > 0 ? m : 0;
            m_LocalPostprocessing = std::make_unique<CNetworkPostprocSetup>(
                entries <= CNetworkPostprocSetup::kMaxEntries ? m_NumberOfModes : std::vector<int>());
            status = static_cast<io::ReadError>(m_LocalPostprocessing->Read(*local));
        }
        if (lastHasT)
        {
            if (entryOrder)
            {
                m_PostprocOrder = std::make_unique<std::vector<int>>(*entryOrder);
                m_PostprocOrder->resize(n, 0);
            }
            else if (const io::CBlock_func* f = block.FindFunc("PostprocOrder"))
            {
                std::vector<int> values;
                f->QueryUnamedValues(values);
                m_PostprocOrder = std::make_unique<std::vector<int>>(n, 0);
                for (size_t i = 0; i < n && i < values.size(); ++i)
                    (*m_PostprocOrder)[i] = values[i];
            }
            BuildInverseOrder();
        }
    }
    for (size_t i = 0; i < m_MatrixEntries.size(); ++i)
        m_MatrixEntries[i]->SetMatrixIndex(static_cast<unsigned>(i));
    block.ResetFound();
    return status;
}

// ---- the field solver's result stream --------------------------------------------------------
namespace
{
// Round-trip precision of doubles in the stream, restored when the writer is done.
class RoundTripPrecision
{
public:
    explicit RoundTripPrecision(io::CAbstract_ostream& stream)
        : m_Stream(stream), m_Saved(stream.GetDoubleFormat())
    {
        m_Stream.SetDoubleFormat(io::DoubleFormat{0, 17});
    }
    ~RoundTripPrecision() { m_Stream.SetDoubleFormat(m_Saved); }
    RoundTripPrecision(const RoundTripPrecision&) = delete;
    RoundTripPrecision& operator=(const RoundTripPrecision&) = delete;

private:
    io::CAbstract_ostream& m_Stream;
    io::DoubleFormat m_Saved;
};

constexpr int kStreamReadFailed = -2;
} // namespace

bool CQuexModalSolution::WriteStreamSolution(io::CAbstract_ostream& stream) const
{
    io::CBlock block("Soln");
    if (!WriteData(block, false))
        return false;
    RoundTripPrecision precision(stream);
    stream << block;
    return !stream.fail();
}

bool CQuexModalSolution::WriteStreamPoint(io::CAbstract_ostream& stream, const CQuexModalData& point,
                                          const StreamPointKeys& keys)
{
    io::CBlock block("freq");
    if (!point.WriteBlock(block))
        return false;
    block.Add("ForceSubrangeSplit", keys.forceSubrangeSplit);
    block.Add("UpdateInterpProperties", keys.updateInterpProperties);
    if (keys.updateInterpProperties)
    {
        block.Add("MaxBasisSize", keys.maxBasisSize);
        block.Add("ErrorTolerance", keys.errorTolerance);
        block.Add("NumSamples", keys.numSamples);
    }
    RoundTripPrecision precision(stream);
    stream << block;
    return !stream.fail();
}

int CQuexModalSolution::ReadFromStream(io::CAbstract_istream& stream, int dataKinds,
                                       const std::vector<int>* portOrder, const std::vector<int>* entryOrder,
                                       const std::vector<std::pair<int, int>>* convergenceEntries,
                                       bool derivativeData, bool convertTerminalMatrices)
{
    io::CBlock soln("Soln");
    if (!stream.ReadBlock(soln))
        return kStreamReadFailed;

    // The solution's header and solved points.
    int status = CNetworkModalSolution::Read(soln);
    if (status != io::kNoError && status != io::kNotMade)
        return status;
    const bool headerOk = status == io::kNoError;
    m_ModalData = true;
    soln.Query("ModalData", m_ModalData);
    soln.Query("LastSolvedFreq", m_LastSolvedFreq);
    soln.Query("IeEnergyError", m_IeEnergyError);
    AString preferred;
    soln.Query("PreferredImpedance", preferred);
    m_PreferredImpedance = preferred == "Zvi"   ? kQuantityZvi
                           : preferred == "Zpv" ? kQuantityZpv
                                                : kQuantityZpi;
    const size_t n = m_MatrixEntries.size();

    // The basis: settings, partition and sequence from the block; its fits follow below.
    if (const io::CBlock* basis = soln.FindBlock("InterpolationBasis"))
    {
        m_Interpolator = std::make_unique<CQuexInterpolator>(std::max(1, static_cast<int>(n)), 1, 20, 0,
                                                             !derivativeData, -1);
        if (m_Interpolator->ReadFromBlock(*basis) != io::kNoError)
            m_Interpolator.reset();
        else
        {
            if (m_Interpolator->GetFreqSequence().empty())
            {
                std::vector<double> solved;
                CNetworkModalSolution::GetFrequencies(solved, false);
                m_Interpolator->MergeFrequencySequence(solved);
            }
            if (convergenceEntries && !convergenceEntries->empty())
                m_Interpolator->SetSelectedSMatrixConvEntries(*convergenceEntries);
        }
    }
    if (headerOk)
        if (const io::CBlock* local = soln.FindBlock("LocalPostprocessing"))
        {
            long long entries = 0;
            for (int m : m_NumberOfModes)
                entries += m > 0 ? m : 0;
            m_LocalPostprocessing = std::make_unique<CNetworkPostprocSetup>(
                entries <= CNetworkPostprocSetup::kMaxEntries ? m_NumberOfModes : std::vector<int>());
            status = m_LocalPostprocessing->Read(*local);
        }
    if (m_SolutionType == kSolutionNone)
        m_SolutionType = m_Interpolator ? kQuexInterpolatingSweep : kDiscreteSweep;

    // Re-ordered ports: the layout follows the orders; the points are permuted as they are read.
    const bool ordered = entryOrder && IsPermutation(*entryOrder, n);
    if (portOrder)
    {
        const bool portsOk = ordered && IsPermutation(*portOrder, m_PortNames.size());
        BK_ASSERT_MSG(portsOk, "valid port and entry orders");
        if (portsOk)
        {
            auto* first = m_FrequencyMap.empty()
                              ? nullptr
                              : dynamic_cast<CQuexModalData*>(m_FrequencyMap.begin()->second.get());
            if (first && first->GetTerminalTMatrix())
            {
                SetTerminalPortMatrix(nullptr);
                GetTerminalPortMatrix()->SetModeSourceIndices(entryOrder);
            }
            OnMatrixEntriesChanged();
            const std::vector<AString> names = m_PortNames;
            const std::vector<int> modes = m_NumberOfModes;
            for (size_t i = 0; i < portOrder->size() && i < names.size() && i < modes.size(); ++i)
            {
                m_PortNames[i] = names[static_cast<size_t>((*portOrder)[i])];
                m_NumberOfModes[i] = modes[static_cast<size_t>((*portOrder)[i])];
            }
            if (m_PortTerminals.size() == n)
            {
                const std::vector<AString> terminals = m_PortTerminals;
                for (size_t i = 0; i < n; ++i)
                {
                    m_PortTerminals[i] = terminals[static_cast<size_t>((*entryOrder)[i])];
                    m_MatrixEntries[i]->m_TerminalName = m_PortTerminals[i];
                }
            }
        }
    }
    for (size_t i = 0; i < m_MatrixEntries.size(); ++i)
        m_MatrixEntries[i]->SetMatrixIndex(static_cast<unsigned>(i));
    if (GetNumSolvedFrequencies() == 0)
        return status;

    // The matched terminal form of each point (derivative points: the gamma derivative), and
    // the entry order.
    auto* last = dynamic_cast<CQuexModalData*>(m_FrequencyMap.rbegin()->second.get());
    const bool hasGamma = last && last->GetGammaVector(), hasT = last && last->GetTerminalTMatrix();
    auto prepare = [&](CQuexModalData& point)
    {
        if (convertTerminalMatrices && hasGamma)
        {
            if (derivativeData)
                point.ComputeTerminalGammaDerivative();
            else
                point.ConvertFromUnmatchedTerminalMatrices();
        }
        if (ordered)
            PermuteDataPoint(point, *entryOrder);
    };
    for (auto& kv : m_FrequencyMap)
        if (auto* q = dynamic_cast<CQuexModalData*>(kv.second.get()))
            prepare(*q);
    if (m_Interpolator && dataKinds != 0)
        AddSequencePointsToBasis(*m_Interpolator, dataKinds);

    // One block per newly solved frequency.
    while (!stream.eof())
    {
        io::CBlock freq("freq");
        if (!stream.ReadBlock(freq))
            return kStreamReadFailed; // ends inside a block, or not a block at all
        double f = 0.0;
        freq.Query("Frequency", f);
        freq.ResetFound();
        CNetworkData* point = nullptr;
        if (auto it = m_FrequencyMap.find(f); it != m_FrequencyMap.end())
            point = it->second.get();
        else
            point = GetOrCreateData(f);
        auto* q = dynamic_cast<CQuexModalData*>(point);
        if (!q || q->Read(freq) != io::kNoError)
            return kStreamReadFailed;
        prepare(*q);
        m_LastSolvedFreq = f;
        if (m_Interpolator)
        {
            bool split = false, update = false;
            freq.Query("ForceSubrangeSplit", split);
            freq.Query("UpdateInterpProperties", update);
            if (update)
            {
                int maxBasis = m_Interpolator->GetMaxBasisSize(), samples = m_Interpolator->GetNumSamples();
                double tolerance = m_Interpolator->GetErrorTolerance();
                freq.Query("MaxBasisSize", maxBasis);
                freq.Query("ErrorTolerance", tolerance);
                freq.Query("NumSamples", samples);
                if (!m_Interpolator->SetMaxBasisSize(maxBasis))
                    BK_ASSERT_MSG(false, "!\"A basis size below the points already added is ignored\"");
                m_Interpolator->SetErrorTolerance(tolerance);
                if (!m_Interpolator->SetNumSamples(samples))
                    return kStreamReadFailed; // a grid size no sweep can have
            }
            if (dataKinds != 0)
                m_Interpolator->AddDataPoint(q, dataKinds, true, split);
        }
    }
    if (m_Interpolator && dataKinds != 0)
        m_Interpolator->RebuildRangeFits();
    m_DCFitNeeded = true;

    if (hasT)
    {
        if (ordered)
            m_PostprocOrder = std::make_unique<std::vector<int>>(*entryOrder);
        else if (const io::CBlock_func* order = soln.FindFunc("PostprocOrder"))
        {
            std::vector<int> values;
            order->QueryUnamedValues(values);
            m_PostprocOrder = std::make_unique<std::vector<int>>(n, 0);
            for (size_t i = 0; i < n && i < values.size(); ++i)
                (*m_PostprocOrder)[i] = values[i];
        }
        BuildInverseOrder();
    }
    return status;
}
