#pragma once
// IQuexSetupServices: what the product's solve setups ask of their manager beyond the
// platform manager: the design managers and helpers that the setups use while they are read,
// validated and updated. A setup finds it by casting its manager (CSolveSetup::GetManager);
// a manager that does not offer it leaves every answer at the defaults below (no geometry,
// no output-variable service, no script helper, no integral-equation use, no domains).
//
// Managers derive from it virtually, so that a manager class and a class derived from it
// can both list it without making the cast ambiguous.

#include "basekit/AString.h"
#include "basekit/id/ID.h"

#include <vector>

class CGeometryManager;
class CSolveSetup;
class EMOutputVariableHelper;
class IExpressionCacheScriptHelper;

class IQuexSetupServices
{
public:
    virtual ~IQuexSetupServices() = default;

    // The design's geometry (model size checks); null when there is none.
    virtual CGeometryManager* GetGeometryManager() const { return nullptr; }
    // Resolves output-variable names and IDs; null when there is none.
    virtual EMOutputVariableHelper* GetOutputVariableHelper() const { return nullptr; }
    // Handed to the setups' expression caches; null in the engine.
    virtual IExpressionCacheScriptHelper* GetExpressionCacheScriptHelper() const { return nullptr; }

    // Design questions of the driven setup's checks.
    // A radiation boundary uses adaptive IE, or the design has IE regions.
    virtual bool UsesIntegralEquation() const { return false; }
    // A radiation boundary uses adaptive IE.
    virtual bool RadiationUsesAdaptiveIE() const { return false; }
    // Some far-field incident wave (kind 19) does not use a data link.
    virtual bool HasFarFieldWaveWithoutDataLink() const { return false; }
    // The number of domains of the domain manager.
    virtual int GetNumDomains() const { return 0; }
    // The mode count of the port boundary, or -1 when the ID names no port.
    virtual int GetPortModeCount(id::ID boundaryID) const
    {
        (void)boundaryID;
        return -1;
    }
    // Name of the boundary with the ID; empty when there is none.
    virtual AString GetBoundaryName(id::ID boundaryID) const
    {
        (void)boundaryID;
        return {};
    }
    // ID of the boundary with the name, or id::invalidID.
    virtual id::ID FindBoundaryIDByName(const AString& name) const
    {
        (void)name;
        return id::invalidID;
    }
    // The port boundaries in the boundary manager's order.
    virtual std::vector<id::ID> GetPortBoundaryIDs() const { return {}; }
    // Domain questions of the matrix convergence data: the domains in list order, a domain's
    // name (empty when none) and ID by name, the domain of a boundary and a domain's children.
    virtual std::vector<id::ID> GetDomainIDs() const { return {}; }
    virtual AString GetDomainName(id::ID domainID) const
    {
        (void)domainID;
        return {};
    }
    virtual id::ID FindDomainIDByName(const AString& name) const
    {
        (void)name;
        return id::invalidID;
    }
    virtual id::ID GetBoundaryDomain(id::ID boundaryID) const
    {
        (void)boundaryID;
        return id::invalidID;
    }
    virtual std::vector<id::ID> GetChildDomains(id::ID domainID) const
    {
        (void)domainID;
        return {};
    }

    // The services of a setup's manager, or null.
    static IQuexSetupServices* Of(const CSolveSetup* setup);
};
