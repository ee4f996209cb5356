#include "designdata/setups/CMatrixPostprocSetup.h"

#include "basekit/diag/Assert.h"
#include "sparamlib/CNetworkPostprocSetup.h"

#include <algorithm>
#include <map>
#include <memory>

int CMatrixPostprocPortInfo::GetNumActiveSources() const
{
    return static_cast<int>(
        std::count_if(Entries.begin(), Entries.end(), [](const auto& e) { return e.IsSourceActive; }));
}

namespace
{

// One parent domain with the ports filed under it that pass the port filter.
struct ParentLayout
{
    id::ID Parent = id::invalidID;
    std::vector<id::ID> Ports;
    std::vector<CMatrixPostprocPortInfo> Infos;
    std::vector<id::ID> TakenDomains;
    int RowsPerCopy = 0; // the active sources of all its ports
    int FirstRow = 0;    // the row of its first copy's first entry
};

int CharImpCode(const AString& word, bool& useZpiOnly)
{
    if (word == "Zpi")
        return CNetworkPostprocSetup::kZpi;
    useZpiOnly = false;
    return word == "Zpv" ? CNetworkPostprocSetup::kZpv : CNetworkPostprocSetup::kZvi;
}

// The row of source `term` within its port (counting only active sources), or -1 when the port
// has no such active source.
int LocalRow(const CMatrixPostprocPortInfo& info, int term)
{
    if (term < 0 || term >= static_cast<int>(info.Entries.size()) || !info.Entries[term].IsSourceActive)
        return -1;
    int row = 0;
    for (int i = 0; i < term; ++i)
        row += info.Entries[i].IsSourceActive ? 1 : 0;
    return row;
}

std::vector<ParentLayout> BuildLayout(const IMatrixPostprocPortSource& ports,
                                      const IMatrixPostprocDomainSource* domains, bool includeInactive)
{
    std::vector<ParentLayout> parents;
    std::map<id::ID, size_t> parentIndex;
    std::vector<id::ID> domainIDs;
    if (domains)
        domains->GetDomainIDs(domainIDs);
    for (id::ID d : domainIDs)
    {
        if (!domains->HasChildDomains(d) || parentIndex.count(d))
            continue;
        parentIndex[d] = parents.size();
        parents.push_back({});
        parents.back().Parent = d;
    }
    if (domainIDs.empty())
    {
        parentIndex[id::invalidID] = 0;
        parents.push_back({});
    }

    std::vector<id::ID> portList;
    ports.GetPortList(portList);
    for (id::ID port : portList)
    {
        const id::ID domain = domains ? domains->GetDomainForBoundary(port) : id::invalidID;
        const auto parentIter = parentIndex.find(domain);
        if (!BK_ASSERT_MSG(parentIter != parentIndex.end(), "parentIter != parentDomainToPortsMap.end()"))
            continue;
        if (!includeInactive && !ports.IsActiveWithSources(port))
            continue;
        CMatrixPostprocPortInfo info;
        if (!BK_ASSERT_MSG(ports.GetPortInfo(port, info), "port boundary without port data"))
            continue;
        ParentLayout& parent = parents[parentIter->second];
        parent.Ports.push_back(port);
        parent.RowsPerCopy += info.GetNumActiveSources();
        parent.Infos.push_back(std::move(info));
    }

    int row = 0;
    for (ParentLayout& parent : parents)
    {
        std::vector<id::ID> domainList{parent.Parent};
        if (domains && parent.Parent != id::invalidID)
        {
            std::vector<id::ID> children;
            domains->GetChildDomains(parent.Parent, children);
            domainList.insert(domainList.end(), children.begin(), children.end());
        }
        for (id::ID d : domainList)
            if (d == id::invalidID || !domains || domains->IsArrayCellActive(d))
                parent.TakenDomains.push_back(d);
        parent.FirstRow = row;
        row += parent.RowsPerCopy * static_cast<int>(parent.TakenDomains.size());
    }
    return parents;
}

void AddDiffPairs(const IMatrixPostprocPortSource& ports, const IMatrixPostprocDomainSource* domains,
                  const std::vector<ParentLayout>& parents, CNetworkPostprocSetup& setup)
{
    std::vector<CMatrixPostprocDiffPairDef> defs;
    ports.CopyDiffPairs(defs);
    sparam::ComplexVector z(setup.mMatrixSize, sparam::Complex(0.0, 0.0));
    std::vector<std::pair<int, int>> matchedRows;

    for (const CMatrixPostprocDiffPairDef& def : defs)
    {
        if (!def.IsActive)
            continue;
        const id::ID posBnd = def.PosBoundary;
        const id::ID negBnd = def.NegBoundary;
        if (domains)
            BK_ASSERT_MSG(
                domains->GetDomainForBoundary(posBnd) == domains->GetDomainForBoundary(negBnd),
                "domainMgr->GetDomainForBoundary(posBnd) == domainMgr->GetDomainForBoundary(negBnd)");

        // The parent whose ports hold both boundaries; the search starts afresh for each parent.
        for (const ParentLayout& parent : parents)
        {
            int posLocal = -1, negLocal = -1, offset = 0;
            bool posFound = false, negFound = false;
            for (size_t p = 0; p < parent.Ports.size(); ++p)
            {
                const CMatrixPostprocPortInfo& info = parent.Infos[p];
                if (!posFound && parent.Ports[p] == posBnd)
                {
                    posFound = true;
                    const int local = LocalRow(info, def.PosTerm);
                    posLocal = local < 0 ? -1 - setup.mMatrixSize : offset + local;
                }
                if (!negFound && parent.Ports[p] == negBnd)
                {
                    negFound = true;
                    const int local = LocalRow(info, def.NegTerm);
                    negLocal = local < 0 ? -1 - setup.mMatrixSize : offset + local;
                }
                offset += info.GetNumActiveSources();
            }
            if (!posFound || !negFound)
                continue;

            for (size_t c = 0; c < parent.TakenDomains.size(); ++c)
            {
                const int copyRow = parent.FirstRow + static_cast<int>(c) * parent.RowsPerCopy;
                const int posAbsoluteIndex = copyRow + posLocal;
                const int negAbsoluteIndex = copyRow + negLocal;
                if (!BK_ASSERT_MSG(posAbsoluteIndex >= 0 && posAbsoluteIndex < setup.mMatrixSize,
                                   "posAbsoluteIndex >= 0 && posAbsoluteIndex < setup.mMatrixSize"))
                    continue;
                if (!BK_ASSERT_MSG(negAbsoluteIndex >= 0 && negAbsoluteIndex < setup.mMatrixSize,
                                   "negAbsoluteIndex >= 0 && negAbsoluteIndex < setup.mMatrixSize"))
                    continue;
                const id::ID domain = parent.TakenDomains[c];
                const AString prefix =
                    (domains && domain != id::invalidID) ? domains->GetDomainName(domain) : AString();
                setup.AddDiffPair(CQuexDifferentialPair(
                    ports.GetBoundaryName(posBnd), ports.GetBoundaryName(negBnd), prefix + def.DiffName,
                    posAbsoluteIndex, prefix + def.CommonName, negAbsoluteIndex, def.UseMatched));
                z[posAbsoluteIndex] = sparam::Complex(def.DiffRefZ, 0.0);
                z[negAbsoluteIndex] = sparam::Complex(def.CommonRefZ, 0.0);
                if (def.UseMatched)
                    matchedRows.emplace_back(posAbsoluteIndex, negAbsoluteIndex);
            }
            break;
        }
    }

    for (int r = 0; r < setup.mMatrixSize; ++r)
        if (z[r].re != 0.0 || z[r].im != 0.0)
            (*setup.DefaultImpeds)[r] = z[r];
    for (const auto& [pos, neg] : matchedRows)
    {
        setup.DoPortRenorm[pos] = false;
        setup.DoPortRenorm[neg] = false;
    }
}

} // namespace

void CMatrixPostprocSetup::Init(const IMatrixPostprocPortSource& ports,
                                const IMatrixPostprocDomainSource* domains, CNetworkPostprocSetup& setup,
                                const Options& options)
{
    setup.Reset();
    setup.LosslessDeembed = false;
    setup.ExtrapToDC = options.ExtrapToDC.value_or(false);
    setup.ImpedMultiplier = ports.GetPortImpedanceMultiplier();
    setup.IsModal = options.DrivenModal;

    if (ports.IsFssIncidentWaveSetup())
    {
        setup.NumPorts = 2;
        setup.mMatrixSize = 2;
        setup.Modes = {1, 1};
        setup.PortCharImpeds = {0, 0};
        setup.PortImpeds = std::make_unique<sparam::ComplexVector>(2, sparam::Complex(0.0, 0.0));
        return;
    }

    const std::vector<ParentLayout> parents = BuildLayout(ports, domains, options.IncludeInactivePorts);

    // Counting pass.
    for (const ParentLayout& parent : parents)
        for (size_t copy = 0; copy < parent.TakenDomains.size(); ++copy)
            for (const CMatrixPostprocPortInfo& info : parent.Infos)
            {
                const int n = info.GetNumActiveSources();
                ++setup.NumPorts;
                setup.mMatrixSize += n;
                setup.Modes.push_back(n);
                for (const CMatrixPostprocSourceEntry& entry : info.Entries)
                {
                    if (!entry.IsSourceActive)
                        continue;
                    if (!setup.IsModal || info.IsLumped)
                        setup.PortCharImpeds.push_back(CNetworkPostprocSetup::kZpi);
                    else
                        setup.PortCharImpeds.push_back(CharImpCode(entry.CharImp, setup.UseZpiOnly));
                }
            }
    if (setup.mMatrixSize == 0)
        return;

    const int size = setup.mMatrixSize;
    setup.PortImpeds = std::make_unique<sparam::ComplexVector>(size, sparam::Complex(0.0, 0.0));
    setup.DefaultImpeds = std::make_unique<sparam::ComplexVector>(size, sparam::Complex(0.0, 0.0));
    setup.DefaultDists = std::make_unique<TNT::Vector<double>>(size, 0.0);

    // Filling pass.
    const double m = setup.ImpedMultiplier;
    int r = 0;
    for (const ParentLayout& parent : parents)
        for (size_t copy = 0; copy < parent.TakenDomains.size(); ++copy)
            for (size_t p = 0; p < parent.Ports.size(); ++p)
            {
                const CMatrixPostprocPortInfo& info = parent.Infos[p];
                const bool deembed = !info.IsLumped && info.DoDeembed;
                setup.CalibratePorts.push_back(info.IsLumped && info.DoDeembed);
                double length = 0.0, width = 0.0;
                if (info.IsLumped && options.PortDimensions)
                {
                    const auto it = options.PortDimensions->find(parent.Ports[p]);
                    if (it != options.PortDimensions->end())
                    {
                        length = it->second.first;
                        width = it->second.second;
                    }
                }
                setup.PortLengths.push_back(length);
                setup.PortWidths.push_back(width);

                const sparam::Complex unrenormalized =
                    !setup.IsModal  ? sparam::Complex(0.0, 0.0)
                    : info.IsLumped ? sparam::Complex(info.FullResistance * m, info.FullReactance * m)
                                    : sparam::Complex(kDefaultWaveImpedance, 0.0);
                for (const CMatrixPostprocSourceEntry& entry : info.Entries)
                {
                    if (!entry.IsSourceActive || r >= size)
                        continue;
                    // A terminal's complex reference impedance keeps its imaginary part.
                    (*setup.DefaultImpeds)[r] =
                        entry.IsRenormalized ? sparam::Complex(entry.RenormImpedance) : unrenormalized;
                    if (deembed)
                    {
                        (*setup.DefaultDists)[r] = info.DeembedDist;
                        setup.DoDeembed = true;
                    }
                    if (entry.IsRenormalized)
                        setup.DoRenorm = true;
                    (*setup.PortImpeds)[r] = (*setup.DefaultImpeds)[r];
                    setup.DoPortRenorm.push_back(entry.IsRenormalized);
                    ++r;
                }
            }

    if (!setup.IsModal)
        AddDiffPairs(ports, domains, parents, setup);

    if (!setup.DoRenorm && !setup.HasPortsToCalibrate() && setup.IsModal)
        setup.DefaultImpeds.reset();
    if (!setup.DoDeembed)
        setup.DefaultDists.reset();
}
