#pragma once
// CQuexBoundaryMgr: the product's boundary manager. It registers the product's kind names,
// answers the product's kind words, list order and pair-check rules, and creates the kinds
// it knows (the others come with their own data records).
//
// List order: magnetic bias (9) first, then boundaries proper, then excitations that are no
// ports, then ports; within a group in order of insertion.

#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/boundaries/CQuexBoundaryMgrBase.h"
#include "designdata/sweeps/CTimeProfile.h"

#include <map>

class CQuexDesignDataMgr;
class CQuexGlobalBoundData;
class CTimeExcitation;

class CQuexBoundaryMgr : public CQuexBoundaryMgrBase
{
public:
    explicit CQuexBoundaryMgr(IGeometryManager* geometry = nullptr,
                              IMaterialDefinitionMgr* materials = nullptr);

    // The periodic set-up without ports lit by incident waves. Not decided here yet: false.
    virtual bool IsFssIncidentWaveSetup() const { return false; }
    // Some boundary's data is an incident wave (kinds 5 and 14 to 20).
    virtual bool HasIncidentWaves() const;
    bool HasPorts() const;

    // Kind words: 3, 4, 21 "Port"; 5, 7, 12, 14-20 "Excitation"; 9 "Source"; 24 "Terminal";
    // the other codes of -2..24 "Boundary" (Robin, 22, included); codes outside leave the words
    // as they are.
    void GetKindWords(int kind, AString& singular, AString& plural) const override;
    BoundaryList::iterator GetInsertPosition(const CBoundary* boundary, size_t& index) override;
    // Not examined: a pair with magnetic bias, an excitation with a boundary proper, a port
    // with a terminal. Overlap is a warning and touching is not examined.
    bool GetPairCheckRules(const CBoundary* a, const CBoundary* b, bool& overlapIsError,
                           bool& checkTouching) const override;
    AString GetNameDefaultsKey() const override { return "Quex\\BoundaryNameDefaults"; }
    std::unique_ptr<CBoundary> NewBoundary(int kind, std::unique_ptr<CEntityIDList> entities) override;

    // The group of a boundary in the list order (0 magnetic bias .. 3 ports).
    static int GetListGroup(const CBoundary* boundary);
    static bool IsIncidentWaveKind(int kind)
    {
        return kind == boundarykind::kIncidentWave ||
               (kind >= boundarykind::kPlaneIncidentWave && kind <= boundarykind::kNearFieldIncidentWave);
    }

    // The design's data manager (solution type, antenna array); not owned, may be null.
    CQuexDesignDataMgr* GetDesignDataMgr() const { return m_pDesignDataMgr; }
    void SetDesignDataMgr(CQuexDesignDataMgr* mgr) { m_pDesignDataMgr = mgr; }

    // The background material is checked with the design rules.
    [[nodiscard]] bool ValidateDesignRules(const VariableValues* variation, IProgressMonitor* progress,
                                           int startPercent, int endPercent) override;
    std::unique_ptr<CTerminalDataBase> NewTerminalData() const override;
    CQuexGlobalBoundData* GetQuexGlobalBoundData() const;

    // --- transient sources: time profiles and differential pairs
    // The time profile the boundary's record carries (ports, sources, terminals, incident
    // waves), or null.
    virtual const CTimeProfile* GetBoundaryTimeProfile(const CBoundary* boundary) const;
    // The boundary that owns an excitation: its parent (wave ports) or its own ID.
    CBoundary* GetExcitationBoundary(const CTimeExcitation& excitation) const;
    // The owning boundary is active and has a time profile.
    bool HasTimeProfile(const CTimeExcitation& excitation) const;
    const CTimeProfile* GetExcitationTimeProfile(const CTimeExcitation& excitation) const;
    // Differential pairs: (positive boundary, index) and (negative boundary, index) form the
    // pair name. The lookup answers whether (boundaryID, index) is in a pair, its name and
    // whether it is the negative member.
    void AddDiffPair(const AString& name, id::ID posID, int posIndex, id::ID negID, int negIndex);
    virtual bool LookUpDiffPair(id::ID boundaryID, int index, AString& pairName, bool& isNegative) const;

private:
    struct DiffPair
    {
        AString name;
        id::ID posID;
        int posIndex;
        id::ID negID;
        int negIndex;
    };
    CQuexDesignDataMgr* m_pDesignDataMgr = nullptr;
    std::vector<DiffPair> m_DiffPairs;
};
