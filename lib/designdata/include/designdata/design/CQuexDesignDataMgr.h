#pragma once
// CQuexDesignDataMgr: the product's design-data manager: the solution type, the antenna-array
// flag and the design settings (a CQuexDesignSettingsData it owns).
// Solution types: 0 "DrivenModal", 1 "DrivenTerminal", 2 "Eigenmode", 3 "Transient Network",
// 4 "Transient".
//
// Block "DesignDataManager": SolutionType='DrivenModal' (read in the first phase, by name or
// number), then the design settings' sub-block "Design Settings Data" (second phase).

#include "designdata/design/CDesignDataMgr.h"
#include "designdata/design/CDesignSettingsData.h"
#include "designdata/design/SolutionTypes.h"
#include "designdata/setups/CMatrixPostprocSetup.h"

#include <memory>
#include <optional>

class CQuexDesignDataMgr : public CDesignDataMgr
{
public:
    CQuexDesignDataMgr();
    ~CQuexDesignDataMgr() override;

    static const std::vector<AString>& GetSolutionTypeNames();

    virtual int GetSolutionType() const { return m_SolutionType; }
    void SetSolutionType(int solutionType) { m_SolutionType = solutionType; }
    bool IsDrivenModal() const { return GetSolutionType() == solutiontype::kDrivenModal; }
    virtual bool HasAntennaArray() const { return m_HasAntennaArray; }
    void SetHasAntennaArray(bool has) { m_HasAntennaArray = has; }

    io::ReadError ReadBeforeGeometry(const io::CBlock& block, IGeometryManager* geometry) override;
    io::ReadError ReadAfterGeometry(const io::CBlock& block) override;
    bool WriteSettings(io::CBlock& block) const override;
    bool DoesValidate() const override { return true; }
    bool Validate(const VariableValues* values, IProgressMonitor* progress, int flags) override;

    CQuexDesignSettingsData& GetQuexDesignSettings() { return *m_pQuexSettings; }

    // Sets up the port-matrix post-processing of a solve from the design's ports and domains.
    void InitMatrixPostprocSetup(const IMatrixPostprocPortSource& ports,
                                 const IMatrixPostprocDomainSource* domains, CNetworkPostprocSetup& setup,
                                 std::optional<bool> extrapToDC, bool includeInactivePorts,
                                 const lumpedport::DimensionMap* portDimensions) const
    {
        CMatrixPostprocSetup::Init(ports, domains, setup,
                                   {IsDrivenModal(), includeInactivePorts, extrapToDC, portDimensions});
    }

private:
    int m_SolutionType = solutiontype::kDrivenModal;
    bool m_HasAntennaArray = false;
    std::unique_ptr<CQuexDesignSettingsData> m_pQuexSettings;
};
