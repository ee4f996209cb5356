#pragma once
// CMatrixPostprocSetup: fills the network post-processing set-up of a solve from the design:
// one row per active mode (modal solution) or terminal (terminal solution) of every port, in
// port-list order, replicated over the taken domains of every parent domain (antenna-array
// replicas); per-row reference impedances, renormalisation flags, characteristic-impedance
// codes and de-embedding distances; per-port calibration entries of lumped ports; and the
// differential pairs of a terminal solution.
//
// The design is read through two small sources so that the boundary and domain records can
// answer them as they grow the data:
// - IMatrixPostprocPortSource: the ports, their modes/terminals and the pair definitions;
// - IMatrixPostprocDomainSource: the domains, their children and the active array cells
//   (absent: the design is not decomposed, all ports sit under id::invalidID).
//
// Matrix layout: for each parent domain (domains with children, in domain-list order), for each
// taken domain of its domain list (the parent first, then its children; a domain is taken when
// its array cell is active, id::invalidID always), for each port of the parent that passes the
// port filter, for each active source of the port in index order. A parent with k taken domains
// and S rows per copy occupies k * S consecutive rows; parents follow one another.

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "designdata/boundaries/LumpedPortDimensions.h"

#include <complex>
#include <optional>
#include <vector>

class CNetworkPostprocSetup;

// What the set-up needs of one mode (modal solution) or terminal (terminal solution).
struct CMatrixPostprocSourceEntry
{
    bool IsSourceActive = true;
    bool IsRenormalized = false;
    // The reference impedance to renormalise to, in ohm (a terminal's may be complex too).
    std::complex<double> RenormImpedance{50.0, 0.0};
    // The mode's characteristic impedance word: "Zpi", "Zpv", "Zvi" (modal non-lumped ports).
    AString CharImp = "Zpi";
};

// What the set-up needs of one port.
struct CMatrixPostprocPortInfo
{
    bool IsLumped = false; // a lumped port (boundary kind 4)
    // The port's modes (modal solution) or terminals (terminal solution), in index order.
    std::vector<CMatrixPostprocSourceEntry> Entries;
    bool DoDeembed = false;
    double DeembedDist = 0.0; // metres
    // Lumped ports: the port's full resistance and reactance, in ohm.
    double FullResistance = 50.0;
    double FullReactance = 0.0;

    int GetNumActiveSources() const;
};

// One differential-pair definition of the design (terminal indices within their ports).
struct CMatrixPostprocDiffPairDef
{
    id::ID PosBoundary = id::invalidID;
    int PosTerm = 0;
    id::ID NegBoundary = id::invalidID;
    int NegTerm = 0;
    AString CommonName;
    AString DiffName;
    double CommonRefZ = 25.0;
    double DiffRefZ = 100.0;
    bool IsActive = true;
    bool UseMatched = false;
};

class IMatrixPostprocPortSource
{
public:
    virtual ~IMatrixPostprocPortSource() = default;
    // The periodic set-up without ports lit by incident waves.
    virtual bool IsFssIncidentWaveSetup() const = 0;
    // The port boundary identifiers in their fixed order (empty: no ports).
    virtual void GetPortList(std::vector<id::ID>& ports) const = 0;
    // The port boundary is active and has at least one active source.
    virtual bool IsActiveWithSources(id::ID portID) const = 0;
    // The port's data; false when portID names no port (the port is then left out).
    virtual bool GetPortInfo(id::ID portID, CMatrixPostprocPortInfo& info) const = 0;
    // The boundary's name (empty when there is none).
    virtual AString GetBoundaryName(id::ID boundaryID) const = 0;
    // The global "PortImpedance" multiplier.
    virtual double GetPortImpedanceMultiplier() const = 0;
    // The design's differential-pair definitions, in list order.
    virtual void CopyDiffPairs(std::vector<CMatrixPostprocDiffPairDef>& pairs) const = 0;
};

class IMatrixPostprocDomainSource
{
public:
    virtual ~IMatrixPostprocDomainSource() = default;
    // All domains in list order (empty: the design is not decomposed).
    virtual void GetDomainIDs(std::vector<id::ID>& domains) const = 0;
    virtual bool HasChildDomains(id::ID domainID) const = 0;
    virtual void GetChildDomains(id::ID domainID, std::vector<id::ID>& children) const = 0;
    // The domain a boundary is filed under (id::invalidID when domains are off).
    virtual id::ID GetDomainForBoundary(id::ID boundaryID) const = 0;
    // The domain's cell of a regular array is active; true when there is no array.
    virtual bool IsArrayCellActive(id::ID domainID) const = 0;
    // The domain's name; empty when the identifier names no domain.
    virtual AString GetDomainName(id::ID domainID) const = 0;
};

class CMatrixPostprocSetup
{
public:
    struct Options
    {
        bool DrivenModal = true;
        // true: every port; false: only ports active with sources (antenna arrays).
        bool IncludeInactivePorts = true;
        // The DC-extrapolation choice of the client's solution context; none in the engine.
        std::optional<bool> ExtrapToDC;
        // Lumped-port (length, width) in metres by boundary identifier; may be null.
        const lumpedport::DimensionMap* PortDimensions = nullptr;
    };

    static constexpr double kDefaultWaveImpedance = 50.0;

    // Resets setup and fills it from the design. domains may be null.
    static void Init(const IMatrixPostprocPortSource& ports, const IMatrixPostprocDomainSource* domains,
                     CNetworkPostprocSetup& setup, const Options& options);
};
