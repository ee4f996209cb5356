#include "sparamlib/CNetworkDataSolution.h"
#include "sparamlib/LumpedPortCalibration.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "sparamlib/AdmittanceScatteringConversion.h"
#include "sparamlib/CInterpolateVisitor.h"
#include "sparamlib/CNetworkModalSolution.h"
#include "sparamlib/CNetworkSolutionVisitor.h"
#include "sparamlib/CNetworkTerminalSolution.h"
#include "sparamlib/CNevilleInterpolateVisitor.h"
#include "sparamlib/CQuexInterpolateVisitor.h"
#include "sparamlib/CQuexModalSolution.h"
#include "sparamlib/CStateSpaceVisitor.h"

#include <algorithm>
#include <cmath>
#include <limits>

using sparam::ComplexMatrix;
using sparam::ComplexVector;

namespace
{
// Same shape and bit-identical elements (a NaN never matches, so its form is made again).
bool SameMatrix(const ComplexMatrix& a, const ComplexMatrix& b)
{
    if (a.num_rows() != b.num_rows() || a.num_cols() != b.num_cols())
        return false;
    for (int k = 0; k < a.size(); ++k)
        if (!(a.data()[k].re == b.data()[k].re) || !(a.data()[k].im == b.data()[k].im))
            return false;
    return true;
}
} // namespace

namespace
{
constexpr double kSpeedOfLight = 299792458.0;

unsigned CheckedCount(size_t n)
{
    BK_ASSERT(n <= std::numeric_limits<unsigned>::max());
    return static_cast<unsigned>(n);
}
} // namespace

const std::vector<AString>& CNetworkDataSolution::SolutionTypeNames()
{
    static const std::vector<AString> names = {"None",
                                               "Adaptive",
                                               "DiscreteSweep",
                                               "CircuitData",
                                               "InterpolateNeville",
                                               "QuexFastSweep",
                                               "QuexInterpolatingSweep",
                                               "StateSpaceFit"};
    return names;
}

const std::vector<AString>& CNetworkDataSolution::ObjectTypeNames()
{
    static const std::vector<AString> names = {"None", "Modal", "Terminal", "QuexModal", "QuexTerminal"};
    return names;
}

// ---- construction ----------------------------------------------------------------------------
CNetworkDataSolution::CNetworkDataSolution(const AString& name) : m_Name(name) {}

CNetworkDataSolution::CNetworkDataSolution(const std::vector<CNetworkMatrixEntry*>& entries)
{
    unsigned iloop = 0;
    for (CNetworkMatrixEntry* e : entries)
    {
        if (!e)
            continue;
        BK_ASSERT_MSG(e->GetMatrixIndex() == iloop, "(*it)->GetMatrixIndex() == iloop");
        e->SetMatrixIndex(iloop++);
        m_MatrixEntries.emplace_back(e);
    }
}

CNetworkDataSolution::CNetworkDataSolution(const std::vector<CNetworkMatrixEntry>& entries)
{
    m_MatrixEntries.reserve(entries.size());
    for (const CNetworkMatrixEntry& e : entries)
        AddMatrixEntry(e);
}

CNetworkDataSolution::CNetworkDataSolution(const CNetworkDataSolution& other)
    : io::CStreamio_block_object(other)
{
    // The derived copy constructors assign once their point factories are in place.
}

CNetworkDataSolution& CNetworkDataSolution::operator=(const CNetworkDataSolution& other)
{
    if (this == &other)
        return *this;
    m_SolutionType = other.m_SolutionType;
    m_ObjectType = other.m_ObjectType;
    m_AdaptivePass = other.m_AdaptivePass;
    m_EnergyError = other.m_EnergyError;
    m_Name = other.m_Name;
    ClearData();
    ClearMatrixEntries();
    for (const auto& e : other.m_MatrixEntries)
        m_MatrixEntries.push_back(std::make_unique<CNetworkMatrixEntry>(*e));
    for (const auto& [f, p] : other.m_FrequencyMap)
        AddData(p.get());
    for (const auto& [f, p] : other.m_InterpolatedFrequencyMap)
        if (CNetworkData* copy = CreateData(p.get()))
            m_InterpolatedFrequencyMap[f].reset(copy);
    m_NoiseSolution =
        other.m_NoiseSolution ? std::make_unique<CNoiseDataSolution>(*other.m_NoiseSolution) : nullptr;
    m_StateSpaceModel =
        other.m_StateSpaceModel ? std::make_unique<CStateSpaceModel>(*other.m_StateSpaceModel) : nullptr;
    return *this;
}

CNetworkDataSolution::~CNetworkDataSolution()
{
    ClearData();
    ClearMatrixEntries();
    DeleteNoiseSolution();
}

// ---- points ----------------------------------------------------------------------------------
void CNetworkDataSolution::DropInterpolatedTwin(double frequency)
{
    m_InterpolatedFrequencyMap.erase(frequency);
    m_StateSpaceModel.reset();
}

CNetworkData* CNetworkDataSolution::AddData(const CNetworkData* point)
{
    if (!point)
        return nullptr;
    const double f = point->GetFrequency();
    if (auto it = m_FrequencyMap.find(f); it != m_FrequencyMap.end())
        return it->second.get();
    CNetworkData* copy = CreateData(point);
    if (!copy)
        return nullptr;
    copy->SetSolution(this);
    copy->SetInterpolationMeasure(0.0);
    m_FrequencyMap[f].reset(copy);
    DropInterpolatedTwin(f);
    return copy;
}

CNetworkData* CNetworkDataSolution::GetOrCreateData(double frequency)
{
    if (auto it = m_FrequencyMap.find(frequency); it != m_FrequencyMap.end())
        return it->second.get();
    CNetworkData* p = CreateData(frequency);
    if (!p)
        return nullptr;
    p->SetSolution(this);
    m_FrequencyMap[frequency].reset(p);
    DropInterpolatedTwin(frequency);
    return p;
}

bool CNetworkDataSolution::InsertData(CNetworkData* point)
{
    if (!point)
        return false;
    const double f = point->GetFrequency();
    auto [it, inserted] = m_FrequencyMap.try_emplace(f);
    if (!inserted)
        return false;
    it->second.reset(point);
    DropInterpolatedTwin(f);
    return true;
}

bool CNetworkDataSolution::RemoveData(double frequency)
{
    if (m_FrequencyMap.erase(frequency) > 0)
    {
        m_StateSpaceModel.reset();
        return true;
    }
    return m_InterpolatedFrequencyMap.erase(frequency) > 0;
}

bool CNetworkDataSolution::RemoveInterpolatedData(double frequency)
{
    return m_InterpolatedFrequencyMap.erase(frequency) > 0;
}

bool CNetworkDataSolution::GetSolvedScattering50(std::vector<const ComplexMatrix*>& forms,
                                                 std::vector<double>& frequencies)
{
    forms.clear();
    frequencies.clear();
    std::map<const CNetworkData*, Scattering50> kept;
    bool ok = true;
    for (auto& [f, point] : m_FrequencyMap)
    {
        const ComplexMatrix* y = point ? point->GetYMatrix(true) : nullptr;
        if (!y)
        {
            ok = false;
            break;
        }
        auto node = m_Scattering50.extract(point.get());
        Scattering50 entry;
        if (!node.empty() && SameMatrix(node.mapped().y, *y))
            entry = std::move(node.mapped());
        else
        {
            entry.y = *y;
            if (ConvertYMatrixToSMatrix(*y, entry.s) != 0)
            {
                ok = false; // a zero S is no 50-ohm form of this point
                break;
            }
        }
        auto it = kept.emplace(point.get(), std::move(entry)).first;
        forms.push_back(&it->second.s);
        frequencies.push_back(point->GetFrequency());
    }
    // Only the forms of the present points are kept (the others belonged to removed points).
    m_Scattering50 = std::move(kept);
    if (!ok)
    {
        forms.clear();
        frequencies.clear();
    }
    return ok;
}

void CNetworkDataSolution::ClearData()
{
    ClearDataPoints();
    m_StateSpaceModel.reset();
}

void CNetworkDataSolution::ClearDataPoints()
{
    m_Scattering50.clear();
    m_FrequencyMap.clear();
    m_InterpolatedFrequencyMap.clear();
}

void CNetworkDataSolution::ClearInterpolatedData()
{
    m_InterpolatedFrequencyMap.clear();
}

CNetworkDataSolution::PointMap::const_iterator CNetworkDataSolution::FindInWindow(const PointMap& map,
                                                                                  double f, double e)
{
    auto it = map.lower_bound(f - e);
    return it != map.end() && it->first <= f + e ? it : map.end();
}

std::unique_ptr<CInterpolateVisitor> CNetworkDataSolution::CreateLookupVisitor(int solutionType) const
{
    switch (solutionType)
    {
    case kStateSpaceFit:
        return std::make_unique<CStateSpaceVisitor>();
    case kDiscreteSweep:
    case kInterpolateNeville:
        return std::make_unique<CNevilleInterpolateVisitor>();
    case kQuexFastSweep:
    case kQuexInterpolatingSweep:
        return std::make_unique<CQuexInterpolateVisitor>();
    default:
        return nullptr;
    }
}

CNetworkData* CNetworkDataSolution::GetPostprocessedData(double frequency, double tolerance, bool interpolate,
                                                         bool)
{
    if (m_FrequencyMap.empty())
        return nullptr;
    if (m_SolutionType == kStateSpaceFit && interpolate)
    {
        std::unique_ptr<CInterpolateVisitor> v = CreateLookupVisitor(kStateSpaceFit);
        return v ? EvaluateStateSpace(frequency, *v) : nullptr;
    }
    double e = frequency * 1e-9;
    if (tolerance > e)
        e = tolerance;
    if (tolerance == 0.0)
    {
        if (auto it = m_FrequencyMap.find(frequency); it != m_FrequencyMap.end())
            return it->second.get();
        if (auto it = m_InterpolatedFrequencyMap.find(frequency); it != m_InterpolatedFrequencyMap.end())
            return it->second.get();
    }
    else
    {
        if (auto it = FindInWindow(m_FrequencyMap, frequency, e); it != m_FrequencyMap.end())
            return it->second.get();
        if (auto it = FindInWindow(m_InterpolatedFrequencyMap, frequency, e);
            it != m_InterpolatedFrequencyMap.end())
            return it->second.get();
    }
    if (!interpolate)
        return nullptr;
    switch (m_SolutionType)
    {
    case kDiscreteSweep:
        if (!IsQuexModalSolution())
            return nullptr;
        [[fallthrough]];
    case kInterpolateNeville:
    case kQuexFastSweep:
    case kQuexInterpolatingSweep:
    {
        const int kind = m_SolutionType == kDiscreteSweep ? kInterpolateNeville : m_SolutionType;
        std::unique_ptr<CInterpolateVisitor> v = CreateLookupVisitor(kind);
        return v ? Interpolate(frequency, *v, false) : nullptr;
    }
    default:
        return nullptr;
    }
}

CNetworkData* CNetworkDataSolution::Interpolate(double frequency, CInterpolateVisitor& visitor,
                                                bool allowOutsideRange)
{
    double low = 0.0, high = 0.0;
    if (!GetFrequencyRange(low, high))
        return nullptr;
    if (!(low < frequency && frequency < high) && !allowOutsideRange)
        return nullptr;
    std::unique_ptr<CNetworkData> p(CreateData(frequency));
    if (!p || !visitor.VisitData(*this, p.get()))
        return nullptr;
    p->SetDataType(CNetworkData::kInterpolated);
    CNetworkData* raw = p.get();
    m_InterpolatedFrequencyMap[frequency] = std::move(p);
    return raw;
}

CNetworkData* CNetworkDataSolution::EvaluateStateSpace(const double& frequency, CInterpolateVisitor& visitor)
{
    if (!m_StateSpaceModel)
        return nullptr;
    const double e = frequency * 1e-9;
    if (auto it = FindInWindow(m_InterpolatedFrequencyMap, frequency, std::fabs(e));
        it != m_InterpolatedFrequencyMap.end())
        return it->second.get();
    std::unique_ptr<CNetworkData> p(CreateData(frequency));
    if (!p || !visitor.VisitData(*this, p.get()))
        return nullptr;
    CNetworkData* raw = p.get();
    m_InterpolatedFrequencyMap[frequency] = std::move(p);
    return raw;
}

void CNetworkDataSolution::CalibrateLumpedPorts(double frequency, CNetworkData* point,
                                                const CNetworkPostprocSetup* setup,
                                                const std::vector<int>& portModes, int numPorts)
{
    if (!point || !setup || !setup->HasPortsToCalibrate() || point->m_LumpedPortsCalibrated)
        return;
    CalibratePointLumpedPorts(frequency, point, setup->CalibratePorts, setup->PortLengths, setup->PortWidths,
                              portModes, numPorts, setup->GetRenormImpedances(), nullptr);
}

unsigned CNetworkDataSolution::GetNumSolvedFrequencies() const
{
    return CheckedCount(m_FrequencyMap.size());
}

int CNetworkDataSolution::GetNumFrequencies() const
{
    const size_t n =
        m_InterpolatedFrequencyMap.empty() ? m_FrequencyMap.size() : m_InterpolatedFrequencyMap.size();
    return static_cast<int>(CheckedCount(n));
}

void CNetworkDataSolution::GetSolvedFrequencyRange(double& low, double& high) const
{
    low = high = 0.0;
    if (m_FrequencyMap.empty())
        return;
    low = m_FrequencyMap.begin()->first;
    high = m_FrequencyMap.rbegin()->first;
}

bool CNetworkDataSolution::GetFrequencyRange(double& low, double& high) const
{
    GetSolvedFrequencyRange(low, high);
    return m_SolutionType >= kInterpolateNeville && m_SolutionType <= kStateSpaceFit;
}

unsigned CNetworkDataSolution::GetFrequencies(std::vector<double>& list, bool includeInterpolated) const
{
    const size_t start = list.size();
    for (const auto& kv : m_FrequencyMap)
        list.push_back(kv.first);
    if (includeInterpolated && !m_InterpolatedFrequencyMap.empty())
    {
        for (const auto& kv : m_InterpolatedFrequencyMap)
            list.push_back(kv.first);
        std::inplace_merge(list.begin() + static_cast<std::ptrdiff_t>(start),
                           list.begin() + static_cast<std::ptrdiff_t>(start + m_FrequencyMap.size()),
                           list.end());
        list.erase(std::unique(list.begin() + static_cast<std::ptrdiff_t>(start), list.end()), list.end());
    }
    return CheckedCount(list.size());
}

unsigned CNetworkDataSolution::GetInterpolatedFrequencies(std::vector<double>& list) const
{
    for (const auto& kv : m_InterpolatedFrequencyMap)
        list.push_back(kv.first);
    return CheckedCount(list.size());
}

bool CNetworkDataSolution::HasUniformSweepGrid()
{
    if (m_SolutionType != kDiscreteSweep || m_FrequencyMap.empty())
        return false;
    if (!GetTerminalData(m_FrequencyMap.begin()->first, 0.0, true))
        return false;
    if (m_FrequencyMap.size() < 500)
        return false;
    std::vector<double> list;
    GetFrequencies(list, true);
    if (list.size() < 2 || list[0] != 0.0)
        return false;
    const double step = list[1] - list[0];
    for (size_t i = 2; i < list.size(); ++i)
        if (std::fabs((list[i] - list[i - 1]) - step) > 1e-5)
            return false;
    return true;
}

bool CNetworkDataSolution::HasDiscreteSweepData()
{
    if (m_SolutionType != kDiscreteSweep || m_FrequencyMap.empty())
        return false;
    if (!GetTerminalData(m_FrequencyMap.begin()->first, 0.0, true))
        return false;
    return m_FrequencyMap.size() >= 20;
}

bool CNetworkDataSolution::Accept(CNetworkSolutionVisitor& visitor)
{
    return visitor.VisitDataSolution(*this);
}

// ---- operations over all points -------------------------------------------------------------
namespace
{
template <class Op>
bool ForAllPoints(CNetworkDataSolution::PointMap& solved, CNetworkDataSolution::PointMap& interp,
                  bool includeInterpolated, Op op)
{
    bool ok = true;
    for (auto& kv : solved)
        ok = op(*kv.second) && ok;
    if (includeInterpolated)
        for (auto& kv : interp)
            ok = op(*kv.second) && ok;
    return ok;
}
} // namespace

bool CNetworkDataSolution::Deembed(const TNT::Vector<double>& distances, bool lossless,
                                   bool includeInterpolated)
{
    return ForAllPoints(m_FrequencyMap, m_InterpolatedFrequencyMap, includeInterpolated,
                        [&](CNetworkData& p) { return p.Deembed(distances, lossless, true); });
}

bool CNetworkDataSolution::DeembedLengths(const TNT::Vector<double>& lengths,
                                          const TNT::Vector<double>& relativePermittivities,
                                          bool includeInterpolated)
{
    if (lengths.dim() != relativePermittivities.dim())
        return false;
    TNT::Vector<double> delays(lengths.dim(), 0.0);
    for (int i = 0; i < lengths.dim(); ++i)
        delays[i] = lengths[i] * std::sqrt(relativePermittivities[i]) / kSpeedOfLight;
    return ApplyPortDelays(delays, includeInterpolated);
}

bool CNetworkDataSolution::ApplyPortDelays(const TNT::Vector<double>& delays, bool includeInterpolated)
{
    return ForAllPoints(m_FrequencyMap, m_InterpolatedFrequencyMap, includeInterpolated,
                        [&](CNetworkData& p) { return p.ShiftPhases(delays); });
}

bool CNetworkDataSolution::SetRenormImpedances(const ComplexVector& impedances, bool includeInterpolated)
{
    return ForAllPoints(m_FrequencyMap, m_InterpolatedFrequencyMap, includeInterpolated,
                        [&](CNetworkData& p) { return p.Renormalize(impedances); });
}

// ---- matrix entries --------------------------------------------------------------------------
unsigned CNetworkDataSolution::GetMatrixSize() const
{
    return CheckedCount(m_MatrixEntries.size());
}

CNetworkMatrixEntry* CNetworkDataSolution::GetMatrixEntry(unsigned index) const
{
    return index < m_MatrixEntries.size() ? m_MatrixEntries[index].get() : nullptr;
}

AString CNetworkDataSolution::GetMatrixEntryName(unsigned index) const
{
    if (!BK_ASSERT_MSG(index < m_MatrixEntries.size(), "(matrix_index < m_MatrixEntries.size())"))
        return AString();
    return m_MatrixEntries[index]->m_PortName;
}

CNetworkMatrixEntry* CNetworkDataSolution::FindMatrixEntry(const AString& name) const
{
    for (const auto& e : m_MatrixEntries)
        if (e->m_PortName.CompareNoCase(name) == 0 || e->m_ModalEntryName.CompareNoCase(name) == 0 ||
            e->m_TerminalEntryName.CompareNoCase(name) == 0)
            return e.get();
    return nullptr;
}

CNetworkMatrixEntry* CNetworkDataSolution::FindMatchingEntry(const AString& name, int matrixIndex) const
{
    const CNetworkMatrixEntry probe(name, 0, static_cast<unsigned>(matrixIndex));
    for (const auto& e : m_MatrixEntries)
        if (probe.Matches(*e))
            return e.get();
    return nullptr;
}

void CNetworkDataSolution::SetMatrixEntries(const std::vector<CNetworkMatrixEntry*>& entries, bool copy)
{
    ClearMatrixEntries();
    for (CNetworkMatrixEntry* e : entries)
    {
        if (!e)
            continue;
        m_MatrixEntries.emplace_back(copy ? new CNetworkMatrixEntry(*e) : e);
        m_MatrixEntries.back()->SetMatrixIndex(static_cast<unsigned>(m_MatrixEntries.size() - 1));
    }
    OnMatrixEntriesChanged();
}

void CNetworkDataSolution::AddMatrixEntry(const CNetworkMatrixEntry& entry)
{
    m_MatrixEntries.push_back(std::make_unique<CNetworkMatrixEntry>(entry));
    m_MatrixEntries.back()->SetMatrixIndex(static_cast<unsigned>(m_MatrixEntries.size() - 1));
}

void CNetworkDataSolution::ClearMatrixEntries()
{
    m_MatrixEntries.clear();
}

// ---- noise and state-space model -------------------------------------------------------------
CNoiseDataSolution* CNetworkDataSolution::CreateNoiseSolution()
{
    m_NoiseSolution = std::make_unique<CNoiseDataSolution>();
    return m_NoiseSolution.get();
}

void CNetworkDataSolution::SetNoiseSolution(const CNoiseDataSolution& noise)
{
    if (!m_NoiseSolution)
        m_NoiseSolution = std::make_unique<CNoiseDataSolution>();
    if (m_NoiseSolution.get() != &noise)
        *m_NoiseSolution = noise;
}

CStateSpaceModel* CNetworkDataSolution::SetStateSpaceModel(const CStateSpaceModel& model)
{
    auto copy = std::make_unique<CStateSpaceModel>(model);
    m_InterpolatedFrequencyMap.clear();
    m_StateSpaceModel = std::move(copy);
    return m_StateSpaceModel.get();
}

// ---- port selection --------------------------------------------------------------------------
bool CNetworkDataSolution::IsPortIndexKept(int index) const
{
    return m_PortIndexMap.empty() || m_PortIndexMap.count(index) > 0;
}

int CNetworkDataSolution::MapPortIndex(int index) const
{
    auto it = m_PortIndexMap.find(index);
    return it == m_PortIndexMap.end() ? -1 : it->second;
}

void CNetworkDataSolution::RemapMatrix(ComplexMatrix& m) const
{
    const int n = static_cast<int>(m_PortIndexMap.size());
    if (n == 0 || n >= m.num_cols())
        return;
    ComplexMatrix r(n, n);
    for (int i = 0; i < m.num_rows(); ++i)
    {
        const int mi = MapPortIndex(i);
        if (mi < 0 || mi >= n)
            continue;
        for (int j = 0; j < m.num_cols(); ++j)
        {
            const int mj = MapPortIndex(j);
            if (mj >= 0 && mj < n)
                r[mi][mj] = m[i][j];
        }
    }
    m = std::move(r);
}

void CNetworkDataSolution::RemapVector(ComplexVector& v) const
{
    const int n = static_cast<int>(m_PortIndexMap.size());
    if (n == 0 || n >= v.dim())
        return;
    ComplexVector r(n);
    for (int i = 0; i < v.dim(); ++i)
        if (const int mi = MapPortIndex(i); mi >= 0 && mi < n)
            r[mi] = v[i];
    v = std::move(r);
}

void CNetworkDataSolution::RemapMatrixColumns(const ComplexMatrix& m,
                                              std::unique_ptr<ComplexMatrix>& result) const
{
    const int n = static_cast<int>(m_PortIndexMap.size());
    if (n == 0)
    {
        result = std::make_unique<ComplexMatrix>(m);
        return;
    }
    if (m.num_cols() < n || m.num_rows() < n)
        return;
    auto r = std::make_unique<ComplexMatrix>(n, m.num_cols());
    for (int j = 0; j < m.num_cols(); ++j)
    {
        const int mj = MapPortIndex(j);
        if (mj < 0 || mj >= m.num_cols())
            continue;
        for (int i = 0; i < n; ++i)
            (*r)[i][mj] = m[i][j];
    }
    result = std::move(r);
}

void CNetworkDataSolution::SetStoredEntryMapping(int storedSize, std::vector<int> storedToKept)
{
    if (!BK_ASSERT(storedSize >= 0 && storedToKept.size() == static_cast<size_t>(storedSize)))
        return;
    m_PortIndexMap.clear();
    for (int i = 0; i < storedSize; ++i)
        if (storedToKept[static_cast<size_t>(i)] >= 0)
            m_PortIndexMap[i] = storedToKept[static_cast<size_t>(i)];
    m_NumPortsRead = storedSize;
}

int CNetworkDataSolution::GetStoredMatrixSize() const
{
    const int kept = static_cast<int>(GetMatrixSize());
    return m_PortIndexMap.empty() ? kept : std::max(kept, m_NumPortsRead);
}

int CNetworkDataSolution::GetKeptEntryIndex(int storedIndex) const
{
    if (m_PortIndexMap.empty())
        return -1;
    const int k = MapPortIndex(storedIndex);
    return k >= 0 && k < static_cast<int>(GetMatrixSize()) ? k : -1;
}

void CNetworkDataSolution::ReduceStoredMatrix(ComplexMatrix& m) const
{
    const int kept = static_cast<int>(GetMatrixSize());
    if (m_PortIndexMap.empty() || m.num_rows() <= kept || m.num_cols() <= kept)
        return;
    ComplexMatrix r(kept, kept);
    for (int i = 0; i < m.num_rows(); ++i)
    {
        const int ki = GetKeptEntryIndex(i);
        if (ki < 0)
            continue;
        for (int j = 0; j < m.num_cols(); ++j)
            if (const int kj = GetKeptEntryIndex(j); kj >= 0)
                r[ki][kj] = m[i][j];
    }
    m = std::move(r);
}

void CNetworkDataSolution::ReduceStoredVector(ComplexVector& v) const
{
    const int kept = static_cast<int>(GetMatrixSize());
    if (m_PortIndexMap.empty() || v.dim() <= kept)
        return;
    ComplexVector r(kept);
    for (int i = 0; i < v.dim(); ++i)
        if (const int k = GetKeptEntryIndex(i); k >= 0)
            r[k] = v[i];
    v = std::move(r);
}

std::unique_ptr<ComplexMatrix> CNetworkDataSolution::ReduceStoredColumns(const ComplexMatrix& m) const
{
    const int kept = static_cast<int>(GetMatrixSize());
    if (m_PortIndexMap.empty() || m.num_cols() <= kept)
        return std::make_unique<ComplexMatrix>(m);
    auto r = std::make_unique<ComplexMatrix>(m.num_rows(), kept);
    for (int j = 0; j < m.num_cols(); ++j)
    {
        const int k = GetKeptEntryIndex(j);
        if (k < 0)
            continue;
        for (int i = 0; i < m.num_rows(); ++i)
            (*r)[i][k] = m[i][j];
    }
    return r;
}

// ---- block -----------------------------------------------------------------------------------
io::ReadError CNetworkDataSolution::DoDataExchange(io::CBlock& block, bool reading)
{
    if (reading)
        return Read(block);
    return WriteData(block, false) ? io::kNoError : io::kNotMade;
}

bool CNetworkDataSolution::WriteData(io::CBlock& block, bool includeInterpolated) const
{
    int objectType = m_ObjectType;
    int solutionType = m_SolutionType;
    io::DoDataExchangeEnum(block, false, "ObjectType", objectType, ObjectTypeNames());
    io::DoDataExchangeEnum(block, false, "SolutionType", solutionType, SolutionTypeNames());
    block.Add("Name", m_Name);
    block.Add("AdaptivePass", m_AdaptivePass);
    block.Add("EnergyError", m_EnergyError);

    auto writePoints = [&block](const PointMap& map, const char* key) -> bool
    {
        io::CBlock points(key);
        for (const auto& kv : map)
            if (!kv.second->WriteBlock(points.AddBlock(kv.second->GetItemName())))
                return false;
        block.AddBlock(std::move(points));
        return true;
    };
    if (!m_FrequencyMap.empty() && !writePoints(m_FrequencyMap, "Frequencies"))
        return false;
    if (!m_MatrixEntries.empty())
    {
        io::CBlock& ports = block.AddBlock("Ports");
        for (const auto& e : m_MatrixEntries)
            e->WriteEntry(ports.AddFunc("Port"));
    }
    if (includeInterpolated && !m_InterpolatedFrequencyMap.empty() &&
        !writePoints(m_InterpolatedFrequencyMap, "InterpolatedFrequencies"))
        return false;
    if (m_NoiseSolution)
    {
        io::CBlock noise("NoiseSolution");
        if (!m_NoiseSolution->Write(noise))
            return false;
        block.AddBlock(std::move(noise));
    }
    if (m_StateSpaceModel)
        if (io::CBlockPtr ssm = m_StateSpaceModel->Write("StateSpaceModel"))
            block.Append(ssm);
    return true;
}

io::ReadError CNetworkDataSolution::ReadPoints(const io::CBlock& points, bool interpolated, bool& refused)
{
    for (const io::CBlock_item& item : points)
    {
        const io::CBlock* sub = item.AsBlock();
        if (!sub)
            continue;
        std::unique_ptr<CNetworkData> p(CreateData());
        if (!p)
            return io::kBadValue;
        p->SetSolution(this);
        const io::ReadError r = p->Read(*sub);
        if (r != io::kNoError && r != io::kNotMade)
            return r;
        if (!interpolated)
        {
            if (InsertData(p.get()))
                p.release();
            else
                refused = true;
        }
        else
        {
            const double f = p->GetFrequency();
            if (m_InterpolatedFrequencyMap.find(f) == m_InterpolatedFrequencyMap.end())
                m_InterpolatedFrequencyMap[f] = std::move(p);
        }
    }
    return io::kNoError;
}

io::ReadError CNetworkDataSolution::Read(const io::CBlock& block)
{
    io::CBlock& in = const_cast<io::CBlock&>(block); // the exchange only reads
    io::DoDataExchangeEnum(in, true, "SolutionType", m_SolutionType, SolutionTypeNames());
    io::DoDataExchange(in, true, "AdaptivePass", m_AdaptivePass);
    io::DoDataExchange(in, true, "Name", m_Name);
    io::DoDataExchange(in, true, "EnergyError", m_EnergyError);
    block.ResetFound();

    ClearData();
    ClearMatrixEntries();

    if (const io::CBlock* ports = block.FindBlock("Ports"))
    {
        if (ports->Size() > static_cast<size_t>(kMaxMatrixEntries))
            return io::kBadValue;
        bool dropped = false;
        int p = 0;
        for (const io::CBlock_item& item : *ports)
        {
            const int position = p++;
            const io::CBlock_func* f = item.AsFunc();
            if (!f)
                continue;
            auto entry = std::make_unique<CNetworkMatrixEntry>();
            entry->ReadEntry(*f);
            if (IsPortIndexKept(position))
                m_MatrixEntries.push_back(std::move(entry));
            else
                dropped = true;
        }
        m_NumPortsRead = static_cast<int>(ports->Size());
        if (dropped)
        {
            for (auto& e : m_MatrixEntries)
                e->SetMatrixIndex(static_cast<unsigned>(MapPortIndex(static_cast<int>(e->GetMatrixIndex()))));
        }
        else
        {
            unsigned smallest = std::numeric_limits<unsigned>::max();
            for (const auto& e : m_MatrixEntries)
                smallest = std::min(smallest, e->GetMatrixIndex());
            if (smallest != 0)
            {
                BK_ASSERT_MSG(false, "!\"Matrix entries are 1-based indexed??\"");
                for (auto& e : m_MatrixEntries)
                    e->SetMatrixIndex(e->GetMatrixIndex() - 1);
            }
        }
    }

    bool refused = false;
    if (const io::CBlock* points = block.FindBlock("Frequencies"))
        if (io::ReadError r = ReadPoints(*points, false, refused); r != io::kNoError)
            return r;
    if (const io::CBlock* points = block.FindBlock("InterpolatedFrequencies"))
        if (io::ReadError r = ReadPoints(*points, true, refused); r != io::kNoError)
            return r;
    if (const io::CBlock* noise = block.FindBlock("NoiseSolution"))
    {
        if (!m_NoiseSolution)
            m_NoiseSolution = std::make_unique<CNoiseDataSolution>();
        const int r = m_NoiseSolution->Read(*noise);
        if (r != 0 && r != 1)
            return static_cast<io::ReadError>(r);
    }
    if (const io::CBlock_item* ssm = block.FindBlock("StateSpaceModel"))
    {
        if (!m_StateSpaceModel)
            m_StateSpaceModel = std::make_unique<CStateSpaceModel>();
        if (m_StateSpaceModel->Read(ssm, GetMatrixSize() > 0 ? static_cast<int>(GetMatrixSize()) : -1) != 0)
            m_StateSpaceModel.reset();
    }
    block.ResetFound();
    return refused ? io::kNotMade : io::kNoError;
}

// ---- factory ---------------------------------------------------------------------------------
std::unique_ptr<CNetworkDataSolution> CreateNetworkSolution(const io::CBlock& block)
{
    int type = CNetworkDataSolution::kObjectNone;
    const io::ReadError r = io::DoDataExchangeEnum(const_cast<io::CBlock&>(block), true, "ObjectType", type,
                                                   CNetworkDataSolution::ObjectTypeNames());
    block.ResetFound();
    if (r != io::kNoError)
        return nullptr;
    std::unique_ptr<CNetworkDataSolution> s;
    switch (type)
    {
    case CNetworkDataSolution::kObjectModal:
        s = std::make_unique<CNetworkModalSolution>();
        break;
    case CNetworkDataSolution::kObjectTerminal:
        s = std::make_unique<CNetworkTerminalSolution>();
        break;
    case CNetworkDataSolution::kObjectQuexModal:
        s = std::make_unique<CQuexModalSolution>();
        break;
    default:
        return nullptr;
    }
    // A block that does not read gives no solution rather than a partly read one.
    const io::ReadError read = s->Read(block);
    if (read != io::kNoError && read != io::kNotMade)
        return nullptr;
    return s;
}
