#pragma once
// CTransientSweep: the one sweep of a transient setup. Beyond the time definition it carries
// the time excitations (built from the design's boundaries), when the solve stops, which
// fields are saved, the entity lists whose fields are saved and, in a "Transient Network"
// design (solution type 3), its own time profile.
//
// Block (the base's definition keys are not exchanged):
//   ID=3                                     (not in scripting)
//   <time profile keys>                      Transient Network only
//   ListsForFields(12, 14)                   when there are field lists
//   <saved-fields keys>                      with field lists or radiated-field saving
//   $begin 'Excitations' $begin 'TimeExcitation' .. $end .. $end   (not in scripting)
//   <termination keys>
// Only "ID" decides the read result; the excitation list is rebuilt from the boundaries on
// every exchange and a stored "Excitations" block replaces it when present.
//
// The sweep reaches the design through its setup's product manager: the design-data manager
// (solution type) and the boundary manager (sources, time profiles, differential pairs).

#include "designdata/sweeps/CSolutionSweep.h"
#include "designdata/sweeps/CTimeExcitation.h"
#include "designdata/sweeps/CTimeProfile.h"
#include "designdata/sweeps/TransientSettings.h"

#include <map>
#include <vector>

class CDrivenSetup;
class CQuexBoundaryMgr;
class CQuexDesignDataMgr;

class CTransientSweep : public CSolutionSweep
{
public:
    CTransientSweep();
    ~CTransientSweep() override;

    MUndoableObject* Clone() const override;
    void CopyFrom(const MUndoableObject* other) override;
    [[nodiscard]] bool IsValid() override;
    void CopySettingsFrom(const CSolutionSweep* other) override { CopyFrom(other); }
    void SetSetup(CSolveSetup* setup) override;
    void Update(IOrvaneCommand* command) override;
    bool DiffersFrom(const CSolutionSweep* other) const override;
    bool IsStartValueValid(double) override { return true; }
    void FillSolverSweep(CSolverSweep* solverSweep) const override;
    [[nodiscard]] io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    TimeExcitationList GetTimeExcitations() const { return m_Excitations; }
    // Fills out from the boundaries (see CTransientSweepExcitations.cpp) and carries new
    // names over into the stored list.
    void BuildTimeExcitations(TimeExcitationList& out);
    // Entity IDs of the field lists by entity kind. Without a geometry source of entity lists
    // the map is empty.
    void GetFieldListsByKind(std::map<int, std::vector<id::ID>>& out) const;

    [[nodiscard]] bool CheckFieldLists();
    [[nodiscard]] bool CheckBoundaryKinds();
    [[nodiscard]] bool CheckFerriteMaterials();
    [[nodiscard]] bool CheckTerminationSettings(const TransientTerminationSettings& settings);
    bool CheckFrequencyDependence();

    bool IsTransientNetwork() const { return m_IsTransientNetwork; }
    void SetTransientNetwork(bool network) { m_IsTransientNetwork = network; }
    CTimeProfile& GetTimeProfile() { return m_TimeProfile; }
    const CTimeProfile& GetTimeProfile() const { return m_TimeProfile; }
    TransientTerminationSettings& GetTerminationSettings() { return m_Termination; }
    const TransientTerminationSettings& GetTerminationSettings() const { return m_Termination; }
    TransientSaveFieldsSettings& GetSaveFieldsSettings() { return m_SaveFields; }
    const TransientSaveFieldsSettings& GetSaveFieldsSettings() const { return m_SaveFields; }
    TransientAuxiliarySettings& GetAuxiliarySettings() { return m_Auxiliary; }
    std::vector<id::ID>& GetFieldListIDs() { return m_FieldListIDs; }
    const TimeExcitationList& GetStoredExcitations() const { return m_Excitations; }
    CDrivenSetup* GetDrivenSetup() const { return m_pDrivenSetup; }

    CQuexBoundaryMgr* GetBoundaryMgr() const;
    CQuexDesignDataMgr* GetDesignDataMgr() const;

private:
    CDrivenSetup* m_pDrivenSetup = nullptr;
    bool m_IsTransientNetwork = false;
    CTimeProfile m_TimeProfile{Units::kNoUnits};
    TimeExcitationList m_Excitations;
    TransientTerminationSettings m_Termination;
    TransientAuxiliarySettings m_Auxiliary;
    std::vector<id::ID> m_FieldListIDs;
    TransientSaveFieldsSettings m_SaveFields;
};
