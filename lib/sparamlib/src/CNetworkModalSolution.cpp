#include "sparamlib/CNetworkModalSolution.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "sparamlib/CInterpolateVisitor.h"
#include "sparamlib/CNetworkSolutionVisitor.h"
#include "sparamlib/CNetworkTerminalData.h"
#include "sparamlib/CQuexModalData.h"

#include <algorithm>
#include <cmath>

using sparam::Complex;
using sparam::ComplexVector;

namespace
{
// Absolute tolerance plus relative tolerance times the scale; non-finite values compare exactly.
bool IsNearlyEqualScaled(double a, double b, double scale, double relTol, double absTol)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return a == b;
    return std::fabs(a - b) <= absTol + relTol * scale;
}

// The impedances a modal-form setup renormalises to: the explicit ones, else the defaults,
// else (when asked for) the ports' own impedances.
const ComplexVector* RenormTargets(const CNetworkPostprocSetup& setup)
{
    if (setup.Impeds)
        return setup.Impeds.get();
    if (setup.DefaultImpeds)
        return setup.DefaultImpeds.get();
    if (setup.RenormToPortImpeds == 1 && setup.PortImpeds)
        return setup.PortImpeds.get();
    return nullptr;
}

// Merges (entry, impedance) and (entry, distance) pairs into the explicit lists of setup.
void MergeExplicit(CNetworkPostprocSetup& setup, const CNetworkDataSolution::RenormList& renorm,
                   const CNetworkDataSolution::DeembedList& deembed)
{
    const int n = setup.mMatrixSize;
    for (const auto& [i, z] : renorm)
    {
        if (i < 0 || i >= n)
            continue;
        if (!setup.Impeds)
            setup.Impeds = std::make_unique<ComplexVector>(n, Complex(0.0, 0.0));
        setup.ExplicitImpedFlags.resize(static_cast<size_t>(n), false);
        (*setup.Impeds)[i] = z;
        setup.ExplicitImpedFlags[static_cast<size_t>(i)] = true;
    }
    for (const auto& [i, d] : deembed)
    {
        if (i < 0 || i >= n)
            continue;
        if (!setup.Dists)
            setup.Dists = std::make_unique<TNT::Vector<double>>(n, 0.0);
        (*setup.Dists)[i] = d;
    }
    setup.RenormImpeds.reset();
}

bool SameExplicit(const CNetworkPostprocSetup& a, const CNetworkPostprocSetup& b)
{
    auto sameC = [](const ComplexVector* x, const ComplexVector* y)
    {
        if (!x || !y)
            return x == y;
        if (x->dim() != y->dim())
            return false;
        for (int i = 0; i < x->dim(); ++i)
            if (!((*x)[i].re == (*y)[i].re) || !((*x)[i].im == (*y)[i].im))
                return false;
        return true;
    };
    auto sameR = [](const TNT::Vector<double>* x, const TNT::Vector<double>* y)
    {
        if (!x || !y)
            return x == y;
        if (x->dim() != y->dim())
            return false;
        for (int i = 0; i < x->dim(); ++i)
            if (!((*x)[i] == (*y)[i]))
                return false;
        return true;
    };
    return sameC(a.Impeds.get(), b.Impeds.get()) && sameR(a.Dists.get(), b.Dists.get());
}
} // namespace

bool CNetworkModalSolution::TolerantLess::operator()(double a, double b) const
{
    return a < b && !IsNearlyEqualScaled(a, b, std::max(std::fabs(a), std::fabs(b)), 1e-5, 1e-5);
}

// ---- construction ----------------------------------------------------------------------------
CNetworkModalSolution::CNetworkModalSolution()
{
    m_ObjectType = kObjectModal;
}

CNetworkModalSolution::CNetworkModalSolution(const std::vector<AString>& portNames,
                                             const std::vector<int>& numberOfModes)
    : m_PortNames(portNames), m_NumberOfModes(numberOfModes)
{
    m_ObjectType = kObjectModal;
    BuildMatrixEntries();
}

CNetworkModalSolution::CNetworkModalSolution(const std::vector<AString>& portNames,
                                             const std::vector<int>& numberOfModes,
                                             const std::vector<AString>& portTerminals)
    : m_PortNames(portNames), m_NumberOfModes(numberOfModes), m_PortTerminals(portTerminals)
{
    m_ObjectType = kObjectModal;
    BuildMatrixEntries();
    if (!portTerminals.empty())
    {
        const size_t size = m_MatrixEntries.size();
        BK_ASSERT_MSG(size == portTerminals.size(), "size == port_terminals.size()");
        for (size_t i = 0; i < size && i < portTerminals.size(); ++i)
            m_MatrixEntries[i]->m_TerminalName = portTerminals[i];
    }
}

CNetworkModalSolution::CNetworkModalSolution(const std::vector<CNetworkMatrixEntry*>& entries)
    : CNetworkDataSolution(entries)
{
    m_ObjectType = kObjectModal;
    OnMatrixEntriesChanged();
}

CNetworkModalSolution::CNetworkModalSolution(const std::vector<CNetworkMatrixEntry>& entries)
    : CNetworkDataSolution(entries)
{
    m_ObjectType = kObjectModal;
    OnMatrixEntriesChanged();
}

CNetworkModalSolution::CNetworkModalSolution(const CNetworkModalSolution& other) : CNetworkDataSolution()
{
    m_ObjectType = kObjectModal;
    *this = other;
}

CNetworkModalSolution& CNetworkModalSolution::operator=(const CNetworkModalSolution& other)
{
    if (this == &other)
        return *this;
    CNetworkDataSolution::operator=(other);
    m_HigherOrderMode = other.m_HigherOrderMode;
    m_HasMultiModePorts = other.m_HasMultiModePorts;
    m_PortNames = other.m_PortNames;
    m_NumberOfModes = other.m_NumberOfModes;
    m_PortTerminals = other.m_PortTerminals;
    m_PostprocSetup =
        other.m_PostprocSetup ? std::make_unique<CNetworkPostprocSetup>(*other.m_PostprocSetup) : nullptr;
    // A structure of our own: the other's points keep sharing theirs.
    if (other.m_TerminalPortMatrix)
        m_TerminalPortMatrix = std::make_shared<CTerminalBlockStructure>(*other.m_TerminalPortMatrix);
    return *this;
}

TerminalBlockStructurePtr CNetworkModalSolution::GetTerminalPortMatrix()
{
    if (!m_TerminalPortMatrix)
    {
        std::vector<const CNetworkMatrixEntry*> entries;
        entries.reserve(m_MatrixEntries.size());
        for (const auto& e : m_MatrixEntries)
            entries.push_back(e.get());
        m_TerminalPortMatrix = std::make_shared<CTerminalBlockStructure>(m_PortNames, entries);
    }
    return m_TerminalPortMatrix;
}

CNetworkModalSolution::~CNetworkModalSolution()
{
    m_PostprocSetup.reset();
    ClearPostprocessedData();
}

CNetworkDataSolution* CNetworkModalSolution::Clone() const
{
    auto* c = new CNetworkModalSolution();
    *c = *this;
    return c;
}

// ---- layout ----------------------------------------------------------------------------------
void CNetworkModalSolution::BuildMatrixEntries()
{
    ClearMatrixEntries();
    m_HasMultiModePorts = false;
    BK_ASSERT_MSG(m_PortNames.size() == m_NumberOfModes.size(),
                  "m_PortNames.size() == m_NumberOfModes.size()");
    const size_t n = std::min(m_PortNames.size(), m_NumberOfModes.size());
    unsigned index = 0;
    for (size_t j = 0; j < n; ++j)
    {
        if (m_NumberOfModes[j] > 1)
            m_HasMultiModePorts = true;
        for (int k = 1; k <= m_NumberOfModes[j]; ++k)
            m_MatrixEntries.push_back(std::make_unique<CNetworkMatrixEntry>(m_PortNames[j], k, index++));
    }
}

void CNetworkModalSolution::OnMatrixEntriesChanged()
{
    m_HasMultiModePorts = false;
    if (m_MatrixEntries.empty())
        return;
    m_PortNames.clear();
    m_NumberOfModes.clear();
    m_PortTerminals.clear();
    const CNetworkMatrixEntry& first = *m_MatrixEntries.front();
    m_PortNames.push_back(first.m_PortName);
    m_NumberOfModes.push_back(1);
    if (!first.m_TerminalName.empty())
        m_PortTerminals.push_back(first.m_TerminalName);
    size_t p = 0;
    for (size_t i = 1; i < m_MatrixEntries.size(); ++i)
    {
        const CNetworkMatrixEntry& e = *m_MatrixEntries[i];
        const bool known = std::any_of(m_PortNames.begin(), m_PortNames.end(),
                                       [&](const AString& n) { return n.CompareNoCase(e.m_PortName) == 0; });
        if (!known)
            m_PortNames.push_back(e.m_PortName);
        if (e.m_Mode <= 1)
        {
            m_NumberOfModes.push_back(1);
            ++p;
        }
        else
        {
            ++m_NumberOfModes[p];
            m_HasMultiModePorts = true;
        }
        if (!e.m_TerminalName.empty())
            m_PortTerminals.push_back(e.m_TerminalName);
    }
}

int CNetworkModalSolution::GetNumModes(unsigned port) const
{
    return port < m_PortNames.size() && port < m_NumberOfModes.size() ? m_NumberOfModes[port] : 0;
}

AString CNetworkModalSolution::GetMatrixEntryName(unsigned index) const
{
    if (!BK_ASSERT_MSG(index < m_MatrixEntries.size(), "(matrix_index < m_MatrixEntries.size())"))
        return AString();
    return m_MatrixEntries[index]->m_ModalEntryName;
}

const AString& CNetworkModalSolution::GetPortName(int portIndex) const
{
    static const AString kEmpty;
    if (!BK_ASSERT_MSG(portIndex >= 0 && portIndex < static_cast<int>(m_PortNames.size()),
                       "portIndex < (int) m_PortNames.size()"))
        return kEmpty;
    return m_PortNames[static_cast<size_t>(portIndex)];
}

int CNetworkModalSolution::GetPortNames(std::vector<AString>& out) const
{
    out.insert(out.end(), m_PortNames.begin(), m_PortNames.end());
    return static_cast<int>(out.size());
}

int CNetworkModalSolution::GetPortTerminals(std::vector<AString>& out) const
{
    out.insert(out.end(), m_PortTerminals.begin(), m_PortTerminals.end());
    return static_cast<int>(out.size());
}

int CNetworkModalSolution::GetPortModes(std::vector<int>& out) const
{
    out.insert(out.end(), m_NumberOfModes.begin(), m_NumberOfModes.end());
    return static_cast<int>(out.size());
}

int CNetworkModalSolution::GetNumModesOfPort(const AString& portName) const
{
    for (size_t i = 0; i < m_PortNames.size() && i < m_NumberOfModes.size(); ++i)
        if (m_PortNames[i] == portName)
            return m_NumberOfModes[i];
    return 0;
}

bool CNetworkModalSolution::Accept(CNetworkSolutionVisitor& visitor)
{
    return visitor.VisitModalSolution(*this);
}

// ---- points ----------------------------------------------------------------------------------
CNetworkData* CNetworkModalSolution::CreateData(const CNetworkData* from)
{
    if (!from)
        return CreateData();
    if (const auto* modal = dynamic_cast<const CNetworkModalData*>(from))
    {
        auto* p = new CNetworkModalData(*modal);
        p->SetSolution(this);
        return p;
    }
    auto* p = new CNetworkModalData(this, from->GetFrequency());
    static_cast<CNetworkData&>(*p) = *from;
    return p;
}

CNetworkData* CNetworkModalSolution::CreateData(double frequency)
{
    return new CNetworkModalData(this, frequency);
}

CNetworkData* CNetworkModalSolution::CreateData()
{
    return new CNetworkModalData();
}

template <class Visit>
CNetworkData* CNetworkModalSolution::FillNewPoint(double frequency, Visit visit, bool markInterpolated)
{
    std::unique_ptr<CNetworkModalData> p(new CNetworkModalData(this, frequency));
    if (!visit(p.get()))
        return nullptr;
    if (markInterpolated)
        p->SetDataType(CNetworkData::kInterpolated);
    CNetworkData* raw = p.get();
    m_InterpolatedFrequencyMap[frequency] = std::move(p);
    return raw;
}

CNetworkData* CNetworkModalSolution::Interpolate(double frequency, CInterpolateVisitor& visitor, bool)
{
    return FillNewPoint(
        frequency, [&](CNetworkModalData* p) { return visitor.VisitModalData(*this, p); }, true);
}

CNetworkData* CNetworkModalSolution::EvaluateStateSpace(const double& frequency, CInterpolateVisitor& visitor)
{
    if (!GetStateSpaceModel())
        return nullptr;
    if (auto it = FindInWindow(m_InterpolatedFrequencyMap, frequency, std::fabs(frequency * 1e-9));
        it != m_InterpolatedFrequencyMap.end())
        return it->second.get();
    return FillNewPoint(
        frequency, [&](CNetworkModalData* p) { return visitor.VisitModalData(*this, p); }, false);
}

CNetworkData* CNetworkModalSolution::MakeModalCopy(CNetworkModalData& point,
                                                   const CNetworkPostprocSetup& setup)
{
    CNetworkData* copy = CreateData(&point);
    if (setup.NeedsDeembedding() && point.GetSMatrix(false))
        if (const TNT::Vector<double>* d = setup.GetDeembedDistances())
            copy->Deembed(*d, setup.LosslessDeembed, true);
    if (!setup.DiffPairList().empty() && setup.RenormToPortImpeds == 0)
        ApplyDifferentialPairs(*copy, setup.GetDiffPairs());
    auto* modalCopy = static_cast<CNetworkModalData*>(copy);
    if (setup.NeedsRenormalization() && modalCopy->GetPortImpedance())
        if (const ComplexVector* z = RenormTargets(setup))
            copy->Renormalize(*z);
    return copy;
}

CNetworkData* CNetworkModalSolution::GetPostprocessedData(double frequency, double tolerance,
                                                          bool interpolate, bool raw)
{
    if (IsDataMemoryOverLimit(frequency))
        FlushPostprocessedData(frequency);
    CNetworkData* point = CNetworkDataSolution::GetPostprocessedData(frequency, tolerance, interpolate, raw);
    if (!point)
        return nullptr;
    const CNetworkPostprocSetup* setup = m_PostprocSetup.get();
    if (!setup || raw || !setup->HasPostprocessing())
        return point;
    auto* modal = dynamic_cast<CNetworkModalData*>(point);
    if (!modal)
        return nullptr;
    if (CNetworkData* kept = modal->GetPostprocessedPoint(); kept != modal)
        return kept;
    CNetworkData* copy = nullptr;
    if (setup->IsModal)
        copy = MakeModalCopy(*modal, *setup);
    else if (dynamic_cast<CQuexModalData*>(modal))
        return nullptr; // the product's terminal form is built by the product solution
    else
    {
        // Terminal form: the terminal view of a de-embedded temporary copy, kept as a copy
        // owned by this solution.
        std::unique_ptr<CNetworkData> temp(CreateData(modal));
        if (setup->NeedsDeembedding() && modal->GetSMatrix(false))
            if (const TNT::Vector<double>* d = setup->GetDeembedDistances())
                temp->Deembed(*d, setup->LosslessDeembed, true);
        CNetworkTerminalData* view = static_cast<CNetworkModalData*>(temp.get())->GetTerminalData(true);
        if (!view)
            return nullptr;
        copy = new CNetworkTerminalData(*view);
        copy->SetSolution(this);
    }
    modal->SetPostprocessedData(copy);
    CalibrateLumpedPorts(frequency, copy, setup, m_NumberOfModes, GetNumPorts());
    return copy;
}

CNetworkData* CNetworkModalSolution::GetTerminalData(double frequency, double tolerance, bool interpolate)
{
    if (m_HigherOrderMode)
        return nullptr;
    CNetworkData* p = GetPostprocessedData(frequency, tolerance, interpolate, false);
    // Multi-mode ports are presented through the point's terminal view.
    if (m_HasMultiModePorts)
        if (auto* modal = dynamic_cast<CNetworkModalData*>(p))
            return modal->GetTerminalData(true);
    return p;
}

// ---- post-processing setup -------------------------------------------------------------------
void CNetworkModalSolution::SetPostprocSetup(const CNetworkPostprocSetup* setup)
{
    if (setup == m_PostprocSetup.get())
        return;
    if (m_PostprocSetup)
    {
        m_PostprocSetup.reset();
        ClearPostprocessedData();
    }
    if (setup)
        m_PostprocSetup = std::make_unique<CNetworkPostprocSetup>(*setup);
}

void CNetworkModalSolution::UpdatePostprocessing(const RenormList& renormImpedances,
                                                 const DeembedList& deembedDistances)
{
    if (m_PostprocSetup)
    {
        CNetworkPostprocSetup probe(*m_PostprocSetup);
        MergeExplicit(probe, renormImpedances, deembedDistances);
        if (SameExplicit(probe, *m_PostprocSetup))
            return;
    }
    else
        m_PostprocSetup = std::make_unique<CNetworkPostprocSetup>(m_NumberOfModes);
    MergeExplicit(*m_PostprocSetup, renormImpedances, deembedDistances);
    ClearPostprocessedData();
}

void CNetworkModalSolution::ClearPostprocessing()
{
    if (m_PostprocSetup && m_PostprocSetup->HasExplicitRenormOrDeembed())
    {
        m_PostprocSetup->ClearExplicitRenormAndDeembed();
        ClearPostprocessedData();
    }
}

bool CNetworkModalSolution::SetRenormImpedances(const ComplexVector& impedances, bool includeInterpolated)
{
    if (!m_PostprocSetup)
        return CNetworkDataSolution::SetRenormImpedances(impedances, includeInterpolated);
    RenormList pairs;
    for (int i = 0; i < impedances.dim(); ++i)
        pairs.emplace_back(i, impedances[i]);
    MergeExplicit(*m_PostprocSetup, pairs, {});
    return true;
}

// ---- memory record of post-processed data ----------------------------------------------------
namespace
{
void DropCopy(CNetworkData* p)
{
    if (auto* modal = dynamic_cast<CNetworkModalData*>(p))
        modal->SetPostprocessedData(nullptr);
}
} // namespace

void CNetworkModalSolution::ClearPostprocessedData()
{
    for (auto& kv : m_FrequencyMap)
        DropCopy(kv.second.get());
    for (auto& kv : m_InterpolatedFrequencyMap)
        DropCopy(kv.second.get());
}

int CNetworkModalSolution::GetDataMemoryKB(double frequency) const
{
    const CNetworkData* p = nullptr;
    if (auto it = m_FrequencyMap.find(frequency); it != m_FrequencyMap.end())
        p = it->second.get();
    else if (auto jt = m_InterpolatedFrequencyMap.find(frequency); jt != m_InterpolatedFrequencyMap.end())
        p = jt->second.get();
    return p ? static_cast<int>(p->GetMemorySize() / 1024) : 0;
}

void CNetworkModalSolution::RecordMemoryUse(double frequency)
{
    const int kb = GetDataMemoryKB(frequency);
    m_DataMemory[frequency] = kb;
    m_DataMemoryTotal += kb;
}

bool CNetworkModalSolution::IsDataMemoryOverLimit(double frequency) const
{
    if (m_DataMemoryTotal < kPostprocMemoryLimitKB)
        return false;
    auto it = m_DataMemory.find(frequency);
    if (it == m_DataMemory.end())
        return true;
    return m_DataMemoryTotal - it->second > kPostprocMemoryLimitKB;
}

void CNetworkModalSolution::FlushPostprocessedData(double frequency)
{
    for (const auto& [b, kb] : m_DataMemory)
    {
        if (IsNearlyEqualScaled(b, frequency, std::max(std::fabs(b), std::fabs(frequency)), 1e-14, 0.0))
            continue;
        if (m_InterpolatedFrequencyMap.erase(b) > 0)
            continue;
        if (auto it = m_FrequencyMap.find(b); it != m_FrequencyMap.end())
            DropCopy(it->second.get());
    }
    m_DataMemory.clear();
    m_DataMemoryTotal = 0;
}

// ---- block -----------------------------------------------------------------------------------
bool CNetworkModalSolution::WriteData(io::CBlock& block, bool includeInterpolated) const
{
    if (!CNetworkDataSolution::WriteData(block, includeInterpolated))
        return false;
    block.Add("HigherOrderMode", m_HigherOrderMode);
    if (!m_PortNames.empty())
    {
        io::CBlock_func& f = block.AddFunc("PortNames");
        for (const AString& n : m_PortNames)
            f.AddValue(n);
    }
    if (!m_NumberOfModes.empty())
    {
        io::CBlock_func& f = block.AddFunc("PortModes");
        for (int m : m_NumberOfModes)
            f.AddValue(m);
    }
    if (!m_PortTerminals.empty())
    {
        io::CBlock_func& f = block.AddFunc("PortTerminals");
        for (const AString& t : m_PortTerminals)
            f.AddValue(t);
    }
    return true;
}

io::ReadError CNetworkModalSolution::Read(const io::CBlock& block)
{
    io::ReadError result = CNetworkDataSolution::Read(block);
    if (result != io::kNoError && result != io::kNotMade)
        return result;
    block.Query("HigherOrderMode", m_HigherOrderMode);
    if (const io::CBlock_func* f = block.FindFunc("PortNames"))
    {
        std::vector<AString> names;
        f->QueryUnamedValues(names);
        m_PortNames.insert(m_PortNames.end(), names.begin(), names.end());
    }
    if (const io::CBlock_func* f = block.FindFunc("PortModes"))
    {
        std::vector<int> modes;
        f->QueryUnamedValues(modes);
        m_NumberOfModes.insert(m_NumberOfModes.end(), modes.begin(), modes.end());
    }
    if (const io::CBlock_func* f = block.FindFunc("PortTerminals"))
    {
        std::vector<AString> terminals;
        f->QueryUnamedValues(terminals);
        m_PortTerminals.insert(m_PortTerminals.end(), terminals.begin(), terminals.end());
    }
    if (const io::CBlock* sub = block.FindBlock("Postprocessing"))
    {
        // Mode counts beyond the setup's bound are not allocated: the setup then starts empty.
        long long entries = 0;
        for (int m : m_NumberOfModes)
            entries += m > 0 ? m : 0;
        CNetworkPostprocSetup setup(entries <= CNetworkPostprocSetup::kMaxEntries ? m_NumberOfModes
                                                                                  : std::vector<int>());
        const int r = setup.Read(*sub);
        SetPostprocSetup(&setup);
        result = static_cast<io::ReadError>(r);
    }
    OnMatrixEntriesChanged();
    block.ResetFound();
    return result;
}
