#pragma once
// The design-wide settings of a design, block "Design Settings Data":
//   Allow Material Override=false        where objects overlap, a material may override another
//   Calculate Lossy Dielectrics=true     (an absent key reads false)
//   Solve Differential Only=false        transient designs only
//   $begin 'TemperatureSettings'         non-transient designs with temperature dependence
//     IncludeTemperatureDependence=false
//     EnableFeedback=false               where thermal feedback is supported
//     Temperatures(7, '22cel', 9, '40cel')
//   $end 'TemperatureSettings'
//
// Chain: CDesignSettingsData (the two switches), CG3dDesignSettingsData (temperatures, overlap
// resolution, the design's managers), CQuexBaseDesignSettingsData, CQuexDesignSettingsData
// (the product's record, with the domain manager and the differential switch).

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/Streamio.h"
#include "basekit/undo/MUndoableObject.h"
#include "basekit/value/Value.h"

#include <map>
#include <memory>

class CBoundaryMgr;
class CDesignSettingsData;
class CQuexDesignDataMgr;
class CQuexDomainMgr;
class IGeometryManager;
class IMaterialDefinitionMgr;
class IOrvaneCommand;
class IPart;

class CTemperatureSettings
{
public:
    using TemperatureMap = std::map<id::ID, Value>;
    static Value DefaultTemperature();

    void SetContext(IGeometryManager* geometry, const CDesignSettingsData* owner);
    // out is "22cel" first; false when dependence is off (and not forced) or the part has none.
    bool GetTemperature(id::ID partID, Value& out, bool force) const;
    void CopyTemperaturesTo(TemperatureMap& out, bool force) const;
    void EnableFeedback();
    bool IsEqual(const CTemperatureSettings& other) const;
    bool Read(const io::CBlock& block);
    bool Write(io::CBlock& block) const;

    bool m_IncludeTemperatureDependence = false;
    bool m_EnableFeedback = false;
    TemperatureMap m_Temperatures;
    IGeometryManager* m_pGeometry = nullptr;
    const CDesignSettingsData* m_pOwner = nullptr;
};

class CDesignSettingsData : public MUndoableObject, public io::CStreamio_block_object
{
public:
    CDesignSettingsData();
    ~CDesignSettingsData() override;

    MUndoableObject* Clone() const override;
    void Assign(const MUndoableObject* other) override;
    bool IsEqualForUndo(const MUndoableObject* other) const override;
    virtual void CopyFrom(const CDesignSettingsData* other);
    virtual bool IsEqual(const CDesignSettingsData* other) const;
    virtual bool IsValid() const { return true; }
    virtual bool ResolveOverlap(id::ID& winner, id::ID partA, id::ID partB) const;
    // Tells the command's boundary information that the settings changed.
    virtual void RecordChange(IOrvaneCommand* command, const CDesignSettingsData* oldSettings,
                              const CDesignSettingsData* newSettings) const;
    virtual bool Update(IOrvaneCommand* command);
    virtual bool IsEqual(const CDesignSettingsData* other, bool& materialOverrideChanged) const;
    virtual bool SupportsMaterialOverride() const { return false; }
    virtual bool SupportsLossyDielectrics() const { return false; }
    virtual bool SupportsThermalFeedback() const { return false; }
    virtual void EnableThermalFeedback() {}
    virtual bool IsThermalFeedbackEnabled(const AString& linkName) const;

    AString GetItemName() const override { return "Design Settings Data"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    bool m_AllowMaterialOverride = false;
    bool m_CalculateLossyDielectrics = true;
};

class CG3dDesignSettingsData : public CDesignSettingsData
{
public:
    CG3dDesignSettingsData();
    ~CG3dDesignSettingsData() override;

    MUndoableObject* Clone() const override;
    void CopyFrom(const CDesignSettingsData* other) override;
    bool ResolveOverlap(id::ID& winner, id::ID partA, id::ID partB) const override;
    bool Update(IOrvaneCommand* command) override;
    using CDesignSettingsData::IsEqual;
    bool IsEqual(const CDesignSettingsData* other, bool& materialOverrideChanged) const override;
    void EnableThermalFeedback() override;
    bool IsThermalFeedbackEnabled(const AString& linkName) const override;
    virtual bool SupportsTemperatureDependence() const { return false; }
    void UpdateTemperatureSettings();
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    void SetContext(IGeometryManager* geometry, CBoundaryMgr* boundaries, IMaterialDefinitionMgr* materials);
    bool GetPartTemperature(const IPart& part, Value& out) const;
    IGeometryManager* GetGeometryManager() const { return m_pGeometry; }
    CBoundaryMgr* GetBoundaryManager() const { return m_pBoundaries; }
    IMaterialDefinitionMgr* GetMaterialManager() const { return m_pMaterials; }
    CTemperatureSettings* GetTemperatureSettings() const { return m_pTemperatures.get(); }

protected:
    std::unique_ptr<CTemperatureSettings> m_pTemperatures;
    IMaterialDefinitionMgr* m_pMaterials = nullptr;
    IGeometryManager* m_pGeometry = nullptr;
    CBoundaryMgr* m_pBoundaries = nullptr;
};

class CQuexBaseDesignSettingsData : public CG3dDesignSettingsData
{
public:
    virtual bool IsSolveDifferentialOnly() const { return false; }
};

class CQuexDesignSettingsData : public CQuexBaseDesignSettingsData
{
public:
    CQuexDesignSettingsData() = default;

    MUndoableObject* Clone() const override;
    void CopyFrom(const CDesignSettingsData* other) override;
    using CG3dDesignSettingsData::IsEqual;
    bool IsEqual(const CDesignSettingsData* other) const override;
    bool SupportsMaterialOverride() const override { return true; }
    bool SupportsLossyDielectrics() const override { return true; }
    bool SupportsThermalFeedback() const override;
    bool SupportsTemperatureDependence() const override { return !IsTransientDesign(); }
    bool IsSolveDifferentialOnly() const override { return IsTransientDesign() && m_SolveDifferentialOnly; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    void SetContext(IGeometryManager* geometry, CBoundaryMgr* boundaries, IMaterialDefinitionMgr* materials,
                    CQuexDomainMgr* domains);
    CQuexDomainMgr* GetDomainManager() const { return m_pDomains; }
    // The boundary manager is the product's and its design is "Transient Network" or "Transient".
    bool IsTransientDesign() const;
    // Solution type of the design, -1 when unknown.
    int GetSolutionType() const;

    // The design's data manager when no product boundary manager links to one.
    void SetDesignDataMgr(const CQuexDesignDataMgr* mgr) { m_pDesignDataMgr = mgr; }

    bool m_SolveDifferentialOnly = false;

private:
    const CQuexDesignDataMgr* GetDesign() const;

    CQuexDomainMgr* m_pDomains = nullptr;
    const CQuexDesignDataMgr* m_pDesignDataMgr = nullptr;
};
