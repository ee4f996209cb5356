#pragma once
// CBoundaryMgr: the boundaries and excitations of one design, in one ordered list that owns
// them. It numbers them (its identifier server) and names them (its name server), knows the
// display name of every kind code, creates boundaries by kind (NewBoundary, answered by the
// product managers), adds and removes them with undo records, answers look-ups (first match in
// list order; names ignore case), reacts to edit commands, exchanges the "BoundaryMgr" block,
// hands the boundaries to the solver side, validates them and checks them pairwise for
// overlapping assignments.
//
// Insertion rule (base): boundaries whose data is no port go in front of the first port, ports
// at the end; within a group in order of insertion.

#include "basekit/AString.h"
#include "basekit/id/IDServer.h"
#include "basekit/io/Streamio.h"
#include "basekit/name/NameServer.h"
#include "basekit/undo/ListDeltaState.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/boundaries/CBoundData.h"
#include "designdata/boundaries/CBoundary.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CBoundaryCmdInfo;
class CEntityID;
class CEntityIDList;
class CGlobalBoundData;
class CSolverBoundaryMgr;
class IGeometryManager;
class IMaterialDefinitionMgr;
class IOrvaneCommand;
class IProgressMonitor;
class Value;
class Variable;
class VariableValues;

class CBoundaryMgr : public io::CStreamio_block_object, public OrvaneNameServer, public OrvaneIDServer
{
public:
    using BoundaryList = std::list<CBoundary*>;
    using BoundaryDeltaState = ListDeltaState<CBoundary*, BoundaryList>;
    using NameSet = CBoundData::NameSet;

    // Calls a registered function per kind code.
    class Visitor
    {
    public:
        using VisitFunction = std::function<bool(CBoundary*, Visitor*)>;
        Visitor() = default;
        virtual ~Visitor() = default;
        // Asserts "visitMap.find(bndType) == visitMap.end()" for a second function of a kind
        // (the new one replaces it).
        void RegisterVisitFunction(int bndType, VisitFunction function);
        // The function of the boundary's kind; "it != visitMap.end()" and true when none.
        virtual bool Visit(CBoundary* boundary);

        std::map<int, VisitFunction> visitMap;
    };

    explicit CBoundaryMgr(IGeometryManager* geometry = nullptr, IMaterialDefinitionMgr* materials = nullptr);
    ~CBoundaryMgr() override;
    CBoundaryMgr(const CBoundaryMgr&) = delete;
    CBoundaryMgr& operator=(const CBoundaryMgr&) = delete;

    // --- questions the setups and sweeps ask
    // Some boundary's data is a port and the boundary is active (IsBoundaryActive).
    virtual bool HasActivePorts() const;
    // Appends the data of every boundary in list order.
    virtual void GetBoundaryDataList(std::vector<const CBoundData*>& out) const;
    // Whether some boundary's value uses the named (intrinsic) variable.
    virtual bool UsesIntrinsicVariable(const char* name) const;
    // Whether the boundary takes part in the solve. Base: the data's IsActive; a null
    // boundary or one without data counts as active.
    virtual bool IsBoundaryActive(const CBoundary* boundary) const;

    // --- stream record ("BoundaryMgr"; CBoundaryMgrExchange.cpp)
    AString GetItemName() const override { return "BoundaryMgr"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    virtual io::ReadError DoProductDataExchange(io::CBlock& block, bool reading);
    // A boundary whose kind has no record here is kept as its block and written back unchanged
    // at its place (answer 1 for it); reading again replaces the kept blocks.
    [[nodiscard]] io::ReadError ReadBoundaries(const io::CBlock& boundariesBlock);
    [[nodiscard]] bool WriteBoundaries(io::CBlock& boundariesBlock) const;
    size_t GetNumKeptBoundaryBlocks() const { return m_KeptBoundaryBlocks.size(); }
    virtual void SetupSolverBoundaries(CSolverBoundaryMgr& solverMgr);

    // --- hooks
    virtual void SyncRelatedBoundaries(CBoundary* boundary, IOrvaneCommand* command);
    virtual void GetKindWords(int kind, AString& singular, AString& plural) const;
    virtual void GetKindWordsOfBoundary(const AString& boundaryName, AString& singular,
                                        AString& plural) const;
    virtual void SetUniqueName(CBoundary* boundary, const AString& requestedName) const;
    // The command's CBoundaryCmdInfo (kind 3), created and attached on first use; null for a
    // null command.
    virtual CBoundaryCmdInfo* GetBoundaryCmdInfo(IOrvaneCommand* command) const;
    virtual bool UpdateFromCommand(IOrvaneCommand* command);

    // --- validation (CBoundaryMgrValidation.cpp)
    [[nodiscard]] virtual bool ValidateBoundaries(const VariableValues* variation, IProgressMonitor* progress,
                                                  int startPercent, int endPercent);
    [[nodiscard]] virtual bool ValidateDesignRules(const VariableValues* variation,
                                                   IProgressMonitor* progress, int startPercent,
                                                   int endPercent);
    virtual bool PreValidateBoundary(const CBoundData* data, const AString& messageText);
    [[nodiscard]] virtual bool ValidateMasterSlave(const VariableValues* variation,
                                                   IProgressMonitor* progress, int startPercent,
                                                   int endPercent);
    [[nodiscard]] virtual bool CheckPairOverlap(const VariableValues* variation, CBoundary* a, CBoundary* b,
                                                IProgressMonitor* progress, int startPercent, int endPercent);
    [[nodiscard]] virtual bool CheckOverlaps(const VariableValues* variation, id::ID boundaryID,
                                             IProgressMonitor* progress, int startPercent, int endPercent);
    virtual bool GetPairCheckRules(const CBoundary* a, const CBoundary* b, bool& overlapIsError,
                                   bool& checkTouching) const;

    virtual void GetBoundaryIDsOfTypeGroup(std::vector<id::ID>& ids, int kind) const;
    virtual bool IsPortBoundary(const CBoundary* boundary) const;
    virtual bool IsMasterSlaveBoundary(const CBoundary* boundary) const;
    virtual void GetReferencedVariables(std::vector<Variable*>& variables) const;
    virtual void GetReferencedMaterials(NameSet& names) const;
    virtual int GetManagerCode() const { return boundarykind::kManagerCode; }
    virtual void CollectBoundaries(std::vector<CBoundary*>& boundaries) const { (void)boundaries; }
    virtual void AddImplicitBoundaries(std::vector<CBoundary*>& boundaries, const VariableValues* variation)
    {
        (void)boundaries;
        (void)variation;
    }
    virtual bool DefaultFalseQuery() const { return false; }
    virtual bool IsBoundaryOptionEnabled(const CBoundary* boundary) const
    {
        (void)boundary;
        return false;
    }
    virtual bool DefaultTrueQuery() const { return true; }
    virtual bool AllowsCommandUpdates() const { return true; }
    virtual AString GetTypeName(const CBoundData* data) const;
    virtual void GetAllowedEntityTypes(std::vector<int>& types) const;
    virtual void GetValues(std::vector<Value*>& values);
    virtual AString GetNameDefaultsKey() const { return AString(); }
    virtual bool HasOwnActiveFlag(const CBoundary* boundary) const
    {
        (void)boundary;
        return false;
    }
    // Base: null for every code; asserts ("0") for -3.
    virtual std::unique_ptr<CBoundary> NewBoundary(int kind, std::unique_ptr<CEntityIDList> entities);
    // The insertion position of the boundary; index receives the number of elements in front.
    virtual BoundaryList::iterator GetInsertPosition(const CBoundary* boundary, size_t& index);

    // --- look-ups (first match in list order)
    CBoundary* FindBoundaryByID(id::ID boundaryID) const;
    CBoundary* GetBoundaryByID(id::ID boundaryID) const { return FindBoundaryByID(boundaryID); }
    CBoundary* FindBoundaryByName(const AString& name) const;
    CBoundary* GetBoundaryByName(const AString& name) const { return FindBoundaryByName(name); }
    void GetBoundaryIDsOfType(std::vector<id::ID>& ids, int kind, bool append) const;
    void GetBoundaryIDsOnBody(std::vector<id::ID>& ids, id::ID bodyID, bool throughFaces, bool append) const;
    void GetBoundaryIDsOnFace(std::vector<id::ID>& ids, id::ID faceID, bool append) const;
    void GetBoundaryIDsOfTypeWithEntity(std::vector<id::ID>& ids, int kind, const CEntityID& entity) const;
    size_t GetBoundaryCount() const { return m_BoundaryList.size(); }
    BoundaryList::const_iterator BoundariesBegin() const { return m_BoundaryList.begin(); }
    BoundaryList::const_iterator BoundariesEnd() const { return m_BoundaryList.end(); }
    const BoundaryList& GetBoundaryList() const { return m_BoundaryList; }

    // --- kind names
    void RegisterBoundaryType(int kind, const AString& name) { m_BoundaryTypeNames[kind] = name; }
    AString GetBoundaryTypeName(int kind) const;
    // -4 when no kind has the name.
    int GetBoundaryTypeByName(const AString& name) const;
    void GetBoundaryTypeNames(std::vector<AString>& names) const;

    // --- names
    bool IsBoundaryNameValid(const AString& name, bool post) const;
    bool IsBoundaryNameUsed(const AString& name, id::ID skipID, bool post) const;
    [[nodiscard]] bool ValidateBoundaryName(const AString& name, id::ID boundaryID, bool post) const;
    void GetNamesInUse(std::vector<AString>& names) const override;

    // --- list edits
    // Creates a boundary of the kind with defaults and the group's shared settings; not added.
    std::unique_ptr<CBoundary> CreateBoundary(int kind, std::unique_ptr<CEntityIDList> entities,
                                              const AString& name);
    // Adds (the list takes the boundary over); numbered when it has no identifier. Answers the
    // boundary. Null: assertion "theBoundary".
    CBoundary* AddBoundary(std::unique_ptr<CBoundary> theBoundary, BoundaryDeltaState* deltaState);
    // Takes the boundary out of the list (not deleted: the delta state, or without one the
    // caller, owns it).
    void RemoveBoundary(CBoundary* theBoundary, BoundaryDeltaState* deltaState);
    void ReinsertBoundaries(const std::vector<CBoundary*>& boundaries, BoundaryDeltaState* deltaState);
    std::unique_ptr<BoundaryDeltaState> CreateListDeltaState(bool applied, bool ownsRemoved);
    // Deletes every boundary of the list.
    void DeleteAllBoundaries();

    // --- variables and materials
    bool ReferencesVariable(const Variable* variable) const;
    bool ReferencesVariableNamed(const AString& name) const;
    bool ReferencesMaterial(const AString& materialName) const;
    // Whether names is exactly the set of boundaries proper; names is emptied.
    bool MatchesBoundaryNames(std::vector<AString>& names) const;
    bool VisitBoundaries(Visitor& visitor) const;

    // --- owned and linked objects
    IGeometryManager* GetGeometryMgr() const { return m_pGeometryMgr; }
    void SetGeometryMgr(IGeometryManager* geometry) { m_pGeometryMgr = geometry; }
    IMaterialDefinitionMgr* GetMaterialMgr() const { return m_pMaterialMgr; }
    void SetMaterialMgr(IMaterialDefinitionMgr* materials) { m_pMaterialMgr = materials; }
    CGlobalBoundData* GetGlobalBoundData() const { return m_pGlobalBoundData.get(); }
    void SetGlobalBoundData(std::unique_ptr<CGlobalBoundData> data);
    bool GetBoundaryDataError() const { return m_BoundaryDataError; }
    void SetBoundaryDataError(bool error) { m_BoundaryDataError = error; }

protected:
    // Puts a boundary the list owns (again) at its place in the list.
    CBoundary* InsertBoundary(CBoundary* theBoundary, BoundaryDeltaState* deltaState);

    BoundaryList m_BoundaryList;
    std::unique_ptr<CGlobalBoundData> m_pGlobalBoundData;
    bool m_BoundaryDataError = false;
    IGeometryManager* m_pGeometryMgr = nullptr;
    IMaterialDefinitionMgr* m_pMaterialMgr = nullptr;
    std::map<int, AString> m_BoundaryTypeNames;

private:
    // A boundary block of a kind without a record, and how many boundaries were read before it.
    struct KeptBoundaryBlock
    {
        size_t after;
        io::CBlock block;
    };
    std::vector<KeptBoundaryBlock> m_KeptBoundaryBlocks;
};
