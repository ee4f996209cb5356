#include "sparamlib/CNetworkTerminalSolution.h"

#include "basekit/diag/Assert.h"
#include "sparamlib/CInterpolateVisitor.h"
#include "sparamlib/CNetworkSolutionVisitor.h"
#include "sparamlib/CQuexDifferentialPair.h"

#include <algorithm>
#include <cmath>

using sparam::ComplexVector;

// ---- construction ----------------------------------------------------------------------------
CNetworkTerminalSolution::CNetworkTerminalSolution()
{
    m_ObjectType = kObjectTerminal;
}

CNetworkTerminalSolution::CNetworkTerminalSolution(const std::vector<AString>& portNames)
    : m_PortNames(portNames), m_NumberOfModes(portNames.size(), 1)
{
    m_ObjectType = kObjectTerminal;
    BuildMatrixEntries();
    GetTerminalPortMatrix();
}

CNetworkTerminalSolution::CNetworkTerminalSolution(const std::vector<AString>& portNames,
                                                   const std::vector<int>& terminalsPerPort,
                                                   const std::vector<AString>& terminalNames)
    : m_PortNames(portNames), m_NumberOfModes(terminalsPerPort), m_PortTerminals(terminalNames)
{
    m_ObjectType = kObjectTerminal;
    m_MultiTerminal =
        std::any_of(terminalsPerPort.begin(), terminalsPerPort.end(), [](int m) { return m > 1; });
    BuildMatrixEntries();
    // The entries carry their terminal names, so that the ports derived from the entries after
    // reading the solution back keep them.
    if (terminalNames.size() == m_MatrixEntries.size())
        for (size_t i = 0; i < terminalNames.size(); ++i)
            m_MatrixEntries[i]->m_TerminalName = terminalNames[i];
    GetTerminalPortMatrix();
}

CNetworkTerminalSolution::CNetworkTerminalSolution(const std::vector<CNetworkMatrixEntry*>& entries)
    : CNetworkDataSolution(entries)
{
    m_ObjectType = kObjectTerminal;
    OnMatrixEntriesChanged();
    GetTerminalPortMatrix();
}

CNetworkTerminalSolution::CNetworkTerminalSolution(const CNetworkTerminalSolution& other)
    : CNetworkTerminalSolution()
{
    *this = other;
}

CNetworkTerminalSolution& CNetworkTerminalSolution::operator=(const CNetworkTerminalSolution& other)
{
    if (this == &other)
        return *this;
    CNetworkDataSolution::operator=(other);
    m_PortNames = other.m_PortNames;
    m_NumberOfModes = other.m_NumberOfModes;
    m_PortTerminals = other.m_PortTerminals;
    m_MultiTerminal = other.m_MultiTerminal;
    m_PostprocSetup =
        other.m_PostprocSetup ? std::make_unique<CNetworkPostprocSetup>(*other.m_PostprocSetup) : nullptr;
    // A structure of our own, built from the copied ports and entries.
    m_TerminalPortMatrix.reset();
    AttachTerminalPortMatrix();
    return *this;
}

CNetworkTerminalSolution::~CNetworkTerminalSolution()
{
    m_PostprocSetup.reset();
    ClearPostprocessedData();
}

CNetworkDataSolution* CNetworkTerminalSolution::Clone() const
{
    return new CNetworkTerminalSolution(*this);
}

// ---- ports and entries -----------------------------------------------------------------------
int CNetworkTerminalSolution::GetNumModes(unsigned port) const
{
    return port < m_PortNames.size() && port < m_NumberOfModes.size() ? m_NumberOfModes[port] : 0;
}

int CNetworkTerminalSolution::GetPortModes(std::vector<int>& out) const
{
    out.insert(out.end(), m_NumberOfModes.begin(), m_NumberOfModes.end());
    return static_cast<int>(out.size());
}

CNetworkMatrixEntry* CNetworkTerminalSolution::FindMatrixEntry(const AString& name) const
{
    for (const auto& e : m_MatrixEntries)
        if (e->m_TerminalEntryName == name)
            return e.get();
    return nullptr;
}

AString CNetworkTerminalSolution::GetMatrixEntryName(unsigned index) const
{
    if (!BK_ASSERT_MSG(index < m_MatrixEntries.size(), "(matrix_index < m_MatrixEntries.size())"))
        return AString();
    return m_MatrixEntries[index]->m_TerminalEntryName;
}

void CNetworkTerminalSolution::BuildMatrixEntries()
{
    ClearMatrixEntries();
    const size_t ports = std::min(m_PortNames.size(), m_NumberOfModes.size());
    unsigned index = 0;
    for (size_t j = 0; j < ports; ++j)
        for (int k = 0; k < m_NumberOfModes[j]; ++k)
            m_MatrixEntries.push_back(std::make_unique<CNetworkMatrixEntry>(m_PortNames[j], k, index++));
}

void CNetworkTerminalSolution::OnMatrixEntriesChanged()
{
    if (m_MatrixEntries.empty())
        return;
    m_PortNames.clear();
    m_NumberOfModes.clear();
    m_PortTerminals.clear();
    m_MultiTerminal = false;
    for (const auto& e : m_MatrixEntries)
    {
        size_t p = 0;
        while (p < m_PortNames.size() && m_PortNames[p].CompareNoCase(e->m_PortName) != 0)
            ++p;
        if (p == m_PortNames.size())
        {
            m_PortNames.push_back(e->m_PortName);
            m_NumberOfModes.push_back(1);
        }
        else
        {
            ++m_NumberOfModes[p];
            m_MultiTerminal = true;
        }
        if (!e->m_TerminalName.empty())
            m_PortTerminals.push_back(e->m_TerminalName);
    }
}

TerminalBlockStructurePtr CNetworkTerminalSolution::GetTerminalPortMatrix()
{
    if (!m_TerminalPortMatrix)
    {
        // Entries join the port whose name matches theirs regardless of case, as the ports
        // were collected.
        std::vector<CNetworkMatrixEntry> named;
        named.reserve(m_MatrixEntries.size());
        for (const auto& e : m_MatrixEntries)
        {
            named.push_back(*e);
            for (const AString& port : m_PortNames)
                if (port.CompareNoCase(e->m_PortName) == 0)
                {
                    named.back().m_PortName = port;
                    break;
                }
        }
        std::vector<const CNetworkMatrixEntry*> entries;
        entries.reserve(named.size());
        for (const CNetworkMatrixEntry& e : named)
            entries.push_back(&e);
        m_TerminalPortMatrix = std::make_shared<CTerminalBlockStructure>(m_PortNames, entries);
    }
    return m_TerminalPortMatrix;
}

void CNetworkTerminalSolution::AttachTerminalPortMatrix()
{
    const TerminalBlockStructurePtr structure = GetTerminalPortMatrix();
    auto attach = [&](PointMap& map)
    {
        for (auto& kv : map)
            if (auto* t = dynamic_cast<CNetworkTerminalData*>(kv.second.get()))
                t->AttachPortMatrixStructure(structure);
    };
    attach(m_FrequencyMap);
    attach(m_InterpolatedFrequencyMap);
}

bool CNetworkTerminalSolution::Accept(CNetworkSolutionVisitor& visitor)
{
    return visitor.VisitTerminalSolution(*this);
}

// ---- points ----------------------------------------------------------------------------------
CNetworkData* CNetworkTerminalSolution::CreateData(const CNetworkData* source)
{
    if (!source)
        return CreateData();
    CNetworkTerminalData* p = nullptr;
    if (const auto* t = dynamic_cast<const CNetworkTerminalData*>(source))
    {
        p = new CNetworkTerminalData(*t);
        p->SetSolution(this);
    }
    else
    {
        p = new CNetworkTerminalData(this, source->GetFrequency());
        const int type = p->GetDataType(); // the base part is taken, not the data type
        static_cast<CNetworkData&>(*p) = *source;
        p->SetSolution(this);
        p->SetDataType(type);
    }
    if (m_TerminalPortMatrix)
        p->AttachPortMatrixStructure(m_TerminalPortMatrix);
    return p;
}

CNetworkData* CNetworkTerminalSolution::CreateData(double frequency)
{
    return new CNetworkTerminalData(this, frequency);
}

CNetworkData* CNetworkTerminalSolution::CreateData()
{
    return new CNetworkTerminalData();
}

CNetworkData* CNetworkTerminalSolution::Interpolate(double frequency, CInterpolateVisitor& visitor, bool)
{
    std::unique_ptr<CNetworkTerminalData> p(new CNetworkTerminalData(this, frequency));
    if (!visitor.VisitTerminalData(*this, p.get()))
        return nullptr;
    p->SetDataType(CNetworkData::kInterpolated);
    // A point already kept at this frequency stays; the request is answered with it.
    auto [it, inserted] = m_InterpolatedFrequencyMap.try_emplace(frequency, nullptr);
    if (inserted)
        it->second = std::move(p);
    return it->second.get();
}

CNetworkData* CNetworkTerminalSolution::EvaluateStateSpace(const double& frequency,
                                                           CInterpolateVisitor& visitor)
{
    if (!GetStateSpaceModel())
        return nullptr;
    if (auto it = FindInWindow(m_InterpolatedFrequencyMap, frequency, std::fabs(frequency * 1e-9));
        it != m_InterpolatedFrequencyMap.end())
        return it->second.get();
    std::unique_ptr<CNetworkTerminalData> p(new CNetworkTerminalData(this, frequency));
    if (!visitor.VisitTerminalData(*this, p.get()))
        return nullptr;
    CNetworkData* raw = p.get();
    m_InterpolatedFrequencyMap[frequency] = std::move(p);
    return raw;
}

bool CNetworkTerminalSolution::NeedsTerminalPostprocessing(const CNetworkPostprocSetup& setup)
{
    // Differential pairs and lumped-port calibration need the copy as much as de-embedding and
    // renormalisation do.
    return setup.NeedsDeembedding() || setup.NeedsRenormalization() ||
           (!setup.DiffPairList().empty() && setup.RenormToPortImpeds == 0) || setup.HasPortsToCalibrate();
}

std::unique_ptr<CNetworkTerminalData>
CNetworkTerminalSolution::MakePostprocessedCopy(CNetworkTerminalData& point, double frequency)
{
    CNetworkPostprocSetup& setup = *m_PostprocSetup;
    setup.ApplyPortCharImpedances(point);
    auto q = std::make_unique<CNetworkTerminalData>(point);
    q->SetSolution(this);
    // Each step that fails (a size mismatch, say) is left undone; the later ones still run.
    if (setup.NeedsDeembedding() && q->GetSMatrix(true))
        if (const TNT::Vector<double>* d = setup.GetDeembedDistances())
            if (!q->DeembedWithGamma(*d, setup.LosslessDeembed))
                BK_ASSERT_MSG(false, "!\"De-embedding of a terminal point failed\"");
    if (!setup.DiffPairList().empty() && setup.RenormToPortImpeds == 0)
        if (!q->ConvertToDifferentialPairs(setup.GetDiffPairs()))
            BK_ASSERT_MSG(false, "!\"Differential pairs of a terminal point failed\"");
    if (setup.NeedsRenormalization() && q->GetPortImpedanceMatrix())
        if (!q->Renormalize(setup.GetRenormImpedances()))
            BK_ASSERT_MSG(false, "!\"Renormalization of a terminal point failed\"");
    CalibrateLumpedPorts(frequency, q.get(), &setup, m_NumberOfModes, GetNumPorts());
    return q;
}

CNetworkData* CNetworkTerminalSolution::GetPostprocessedData(double frequency, double tolerance,
                                                             bool interpolate, bool raw)
{
    CNetworkData* p = CNetworkDataSolution::GetPostprocessedData(frequency, tolerance, interpolate, raw);
    if (!p)
        return nullptr;
    if (!m_PostprocSetup || raw || !NeedsTerminalPostprocessing(*m_PostprocSetup))
        return p;
    auto* t = dynamic_cast<CNetworkTerminalData*>(p);
    if (!t)
        return nullptr;
    if (CNetworkData* kept = t->GetPostprocessedPoint(); kept != t)
        return kept;
    std::unique_ptr<CNetworkTerminalData> q = MakePostprocessedCopy(*t, frequency);
    CNetworkTerminalData* raw_q = q.get();
    t->SetPostprocessedData(q.release());
    return raw_q;
}

CNetworkData* CNetworkTerminalSolution::GetTerminalData(double frequency, double tolerance, bool interpolate)
{
    return GetPostprocessedData(frequency, tolerance, interpolate, false);
}

// ---- post-processing setup -------------------------------------------------------------------
void CNetworkTerminalSolution::SetPostprocSetup(const CNetworkPostprocSetup* setup)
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

void CNetworkTerminalSolution::UpdatePostprocessing(const RenormList& renormImpedances,
                                                    const DeembedList& deembedDistances)
{
    if (m_PostprocSetup)
    {
        CNetworkPostprocSetup probe(*m_PostprocSetup);
        probe.SetExplicitRenormAndDeembed(renormImpedances, deembedDistances);
        if (probe.HasSameExplicitRenormAndDeembed(*m_PostprocSetup))
            return;
    }
    else
        m_PostprocSetup = std::make_unique<CNetworkPostprocSetup>(m_NumberOfModes);
    m_PostprocSetup->SetExplicitRenormAndDeembed(renormImpedances, deembedDistances);
    ClearPostprocessedData();
}

void CNetworkTerminalSolution::ClearPostprocessing()
{
    if (m_PostprocSetup && m_PostprocSetup->HasExplicitRenormOrDeembed())
    {
        m_PostprocSetup->ClearExplicitRenormAndDeembed();
        ClearPostprocessedData();
    }
}

void CNetworkTerminalSolution::ClearPostprocessedData()
{
    for (PointMap* map : {&m_FrequencyMap, &m_InterpolatedFrequencyMap})
        for (auto& kv : *map)
            if (auto* t = dynamic_cast<CNetworkTerminalData*>(kv.second.get()))
                t->SetPostprocessedData(nullptr);
}

// ---- block -----------------------------------------------------------------------------------
bool CNetworkTerminalSolution::WriteData(io::CBlock& block, bool includeInterpolated) const
{
    if (!CNetworkDataSolution::WriteData(block, includeInterpolated))
        return false;
    block.Add("MultiTerminal", m_MultiTerminal);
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

io::ReadError CNetworkTerminalSolution::Read(const io::CBlock& block)
{
    // Points read below attach to the structure of the entries read, not to an earlier one.
    m_TerminalPortMatrix.reset();
    io::ReadError result = CNetworkDataSolution::Read(block);
    if (result != io::kNoError && result != io::kNotMade)
        return result;
    block.Query("MultiTerminal", m_MultiTerminal);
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
    m_TerminalPortMatrix.reset();
    AttachTerminalPortMatrix();
    block.ResetFound();
    return result;
}
