#pragma once
// CSolveSetupMgr: the list of a design's solve setups, in order, and everything shared by
// them: setup types, names (OrvaneNameServer), IDs (OrvaneIDServer), the global setup data,
// the command information of setup edits, validation and the block of all setups.
//
// The manager owns its setups and its global setup data. Setups are made only through the
// AllocateSetup hook of the derived manager, for a type number registered with
// AddSetupType; the manager then sets their manager, name and ID.
//
// Manager number: the number given at construction is the command-information kind under
// which GetOrCreateCommandInfo keeps the setup edits of a command (the engine's setup
// manager passes id::kSolveSetupInfo, 4).
//
// Edits under a command: CreateListDeltaState(true) makes the undo record of list edits
// (the caller hands it to the command, which owns it from then on), AddSetup / DeleteSetup
// record into it. A deleted setup is owned by that record until it is undone (then it is in
// the list again) or destroyed while the deletion is in effect (then it is deleted).
//
// Block (GetItemName "AnalysisSetup"), in this order:
//   NextUniqueID=<n>                 the ID server's counter
//   $begin '<global block name>'     the global setup data, when set and WriteToBlock
//   $begin 'SolveSetups'             (GetSetupsBlkKwd) one sub-block per setup, in list
//     $begin '<setup name>'          order, named after the setup, holding "ID",
//       ID=1                         "SetupType" (the registered type name) and then the
//       SetupType='TypeName'         setup's own keys (CSolveSetup::DoDataExchange)
//       ...
// Derived managers append their own keys after these.
//
// Reading replaces all setups:
// - the counter is taken from "NextUniqueID" (a missing or bad counter is not an error: the
//   IDs read raise it anyway);
// - for each sub-block of "SolveSetups" (other items are ignored), "SetupType" is mapped to
//   a type number: by registered name (exactly, then ignoring case), else as a number that
//   is registered. A missing or unknown type, or an AllocateSetup that answers null, skips
//   that setup and makes the result io::kNotMade (1); the other setups are still read;
// - the new setup gets its manager and the sub-block's name, then reads the sub-block
//   (a thrown io::ReadError is caught); its result is combined into the manager's result
//   (the worst is kept) and the setup is kept;
// - repairs after all setups are read: the counter rises above the largest ID read; a
//   setup without a valid ID, or with an ID an earlier setup has, gets a fresh ID; a setup
//   without a name, or with a name (ignoring case) an earlier setup has, gets the name
//   GetUniqueName(name) gives. Repairs do not change the result;
// - a missing "SolveSetups" block reads as no setups;
// - the global setup data, when set and ReadFromBlock, reads its sub-block when present.
//
// Validation (Validate) posts, through the calling thread's message manager, errors of
// group setupmsg::kGroup (SetupRegistryMessages.h): no setup when AreSetupsRequired; each
// setup name that IsNameValid refuses (name, reason); each name that an earlier setup
// already has (ignoring case); then asks each setup's IsValid.

#include <list>
#include <map>
#include <memory>
#include <vector>

#include "basekit/AString.h"
#include "basekit/id/IDServer.h"
#include "basekit/io/Streamio.h"
#include "basekit/name/NameServer.h"
#include "basekit/undo/ListDeltaState.h"
#include "setupregistry/CGlobalSetupData.h"
#include "setupregistry/CSolveSetup.h"
#include "setupregistry/CSolveSetupCmdInfo.h"
#include "setupregistry/LinkPropInfo.h"

class IOrvaneCommand;
class IProgressMonitor;
class VariableValues;

class CSolveSetupMgr : public OrvaneNameServer,
                       public OrvaneIDServer,
                       public virtual io::CStreamio_block_object
{
public:
    using SetupList = std::list<CSolveSetup*>;
    using SetupListDeltaState = ListDeltaState<CSolveSetup*, SetupList>;

    // Bits of Validate's flags.
    enum ValidateFlags : int
    {
        kValidateAll = 0,
        kSkipNameChecks = 1,  // no name messages
        kSkipSetupChecks = 2, // no CSolveSetup::IsValid
    };

    explicit CSolveSetupMgr(int managerNumber = id::kSolveSetupInfo);
    ~CSolveSetupMgr() override;
    CSolveSetupMgr(const CSolveSetupMgr&) = delete;
    CSolveSetupMgr& operator=(const CSolveSetupMgr&) = delete;

    // --- overridable operations ---------------------------------------------------------
    // OrvaneNameServer: appends every setup's name in list order.
    void GetAllNames(std::vector<AString>& names) const override;
    // Name of the sub-block that holds the setups: "SolveSetups".
    virtual AString GetSetupsBlkKwd() const { return "SolveSetups"; }
    // A new, empty command information of setup edits; the caller owns it.
    virtual CSolveSetupCmdInfo* CreateCommandInfo() const { return new CSolveSetupCmdInfo(); }
    // Lets every setup react to the command (CSolveSetup::Update, all of them); true when
    // all answered true.
    virtual bool Update(IOrvaneCommand* command);
    // Whether a design needs at least one setup (Validate then reports an empty list).
    // Base: false.
    virtual bool AreSetupsRequired() const { return false; }
    // Checks the setups for a solve (see the header comment). progress (may be null) gets
    // the setup names as step texts and percentages over the list; a cancel stops the
    // checks and answers false. values go to each setup's IsValid.
    virtual bool Validate(const VariableValues* values, IProgressMonitor* progress, int flags = kValidateAll);
    // The manager's name rules (OrvaneNameServer::IsNameValid); reason tells why not.
    virtual bool IsNameValid(const AString& name, AString& reason) const;
    bool IsNameValid(const AString& name) const;
    // Appends the property information of the links of every setup that uses a data link
    // and is a LinkableDesignData (null links skipped).
    virtual void GetLinkPropInfo(std::vector<LinkPropInfo>& infos, IDesignInstance* design) const;
    // Makes a new setup of a registered type (constructed with its defaults), or null for a
    // type the manager cannot make. The caller owns it.
    virtual CSolveSetup* AllocateSetup(int type) = 0;

    // --- io::CStreamio_block_object -----------------------------------------------------
    AString GetItemName() const override { return "AnalysisSetup"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    // --- setup types -------------------------------------------------------------------
    // Registers (or renames) a type.
    void AddSetupType(int type, const AString& name);
    bool IsSetupTypeRegistered(int type) const { return m_SetupTypes.count(type) != 0; }
    // The registered name; empty for an unknown type.
    AString GetSetupTypeName(int type) const;
    // The type of a registered name (exact, then ignoring case); false when none.
    bool GetSetupTypeFromName(const AString& name, int& type) const;
    const std::map<int, AString>& GetSetupTypes() const { return m_SetupTypes; }

    // --- the list ------------------------------------------------------------------------
    SetupList::const_iterator GetFirstSetup() const { return m_Setups.begin(); }
    SetupList::const_iterator GetLastSetup() const { return m_Setups.end(); } // one past the last
    SetupList::iterator GetFirstSetupForEdit() { return m_Setups.begin(); }
    SetupList::iterator GetLastSetupForEdit() { return m_Setups.end(); } // one past the last
    const SetupList& GetSetups() const { return m_Setups; }
    int GetNumSetups() const { return static_cast<int>(m_Setups.size()); }
    // The setup with that ID / that name (ignoring case), or null.
    CSolveSetup* GetSetup(id::ID setupID) const;
    CSolveSetup* GetSetup(const AString& name) const;
    // Whether no setup other than ignore has that name (ignoring case).
    bool IsSetupNameUnique(const AString& name, const CSolveSetup* ignore = nullptr) const;

    // Takes ownership of setup and appends it: its manager is set; an invalid ID, or one
    // another setup has, is replaced by a fresh one (a valid ID raises the counter); an
    // empty or taken name is replaced by GetUniqueName (of "Setup1" when empty). The
    // insertion is recorded in delta when given. Answers setup (null for null).
    CSolveSetup* AddSetup(CSolveSetup* setup, SetupListDeltaState* delta = nullptr);
    // AllocateSetup(type), SetDefaults, the name, then AddSetup. Null when the type cannot
    // be made.
    CSolveSetup* CreateSetup(int type, const AString& name = AString(), SetupListDeltaState* delta = nullptr);
    // Takes setup out of the list. With delta the removal is recorded and delta owns the
    // setup; without, the setup is deleted. False (nothing done) when setup is not in the
    // list.
    bool DeleteSetup(CSolveSetup* setup, SetupListDeltaState* delta);
    // Deletes every setup (not undoable).
    void DeleteAllSetups();
    // A new undo record of list edits over the setup list, owning the setups it keeps out
    // of the list; done tells whether the recorded edits are already made (true when the
    // caller edits through AddSetup/DeleteSetup). The caller owns it.
    SetupListDeltaState* CreateListDeltaState(bool done);

    // --- command information ----------------------------------------------------------
    int GetManagerNumber() const { return m_ManagerNumber; }
    // The command's setup information (kind GetManagerNumber()); when it has none, or one
    // of another class, a new one from CreateCommandInfo is attached. Null for a null
    // command.
    CSolveSetupCmdInfo* GetOrCreateCommandInfo(IOrvaneCommand* command) const;

    // --- global setup data ------------------------------------------------------------
    // Takes ownership (null clears); a previous record is deleted.
    void SetGlobalSetupData(CGlobalSetupData* data) { m_pGlobalData.reset(data); }
    void SetGlobalSetupData(std::unique_ptr<CGlobalSetupData> data) { m_pGlobalData = std::move(data); }
    CGlobalSetupData* GetGlobalSetupData() const { return m_pGlobalData.get(); }

protected:
    // Posts an error of group setupmsg::kGroup.
    static void PostSetupMessage(int textId, const std::vector<AString>& args);

private:
    io::ReadError ReadSetups(io::CBlock& block);
    void RepairReadSetups();

    SetupList m_Setups;
    std::map<int, AString> m_SetupTypes;
    std::unique_ptr<CGlobalSetupData> m_pGlobalData;
    int m_ManagerNumber;
};
