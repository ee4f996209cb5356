#pragma once
// CSolveSetup: base of every solve setup. A setup has a name, an ID unique within its
// manager, and its manager (CSolveSetupMgr, not owned), through which it reaches the rest of
// the design. Setups are created by their manager (CSolveSetupMgr::AllocateSetup), which
// sets manager, name and ID; the manager owns them.
//
// Block: a setup is exchanged as the sub-block named after it (GetItemName is the name).
// DoDataExchange here exchanges the common keys, first in every setup's block:
//   "ID"         int, the setup's ID
//   "SetupType"  the type's registered name (CSolveSetupMgr::AddSetupType), the number when
//                the type has no name or the setup has no manager
// Reading takes "ID" only (the manager reads "SetupType" before it allocates the setup) and
// never fails: a missing or unreadable ID leaves the ID invalid and the manager gives the
// setup a fresh one. Derived setups call this first and then exchange their own keys.
//
// Undo: Clone makes a setup of the same type through the manager (AllocateSetup), then
// CopyFrom; Assign is CopyFrom; IsEqualForUndo compares name and ID and asks
// SetupHasChanged for the rest. So a derived setup implements CopyFrom and SetupHasChanged
// (each calling the base first) and is undoable.

#include <vector>

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/Streamio.h"
#include "basekit/msg/OrvaneMessage.h"
#include "basekit/undo/MUndoableObject.h"

class CSolveSetupMgr;
class CSolveSetupCmdInfo;
class IOrvaneCommand;
class VariableValues;

class CSolveSetup : public MUndoableObject, public virtual io::CStreamio_block_object
{
public:
    CSolveSetup() = default;
    ~CSolveSetup() override = default;
    CSolveSetup(const CSolveSetup&) = delete;
    CSolveSetup& operator=(const CSolveSetup&) = delete;

    // MUndoableObject.
    MUndoableObject* Clone() const override;
    void Assign(const MUndoableObject* other) override;
    bool IsEqualForUndo(const MUndoableObject* other) const override;

    // Compares this setup with other (its state before or after an edit) and records what
    // differs in info. Base: a different name sets info type 2 (does not affect solutions)
    // and sub-type 4 (edited). Null arguments are ignored.
    virtual void SetupHasChanged(const CSolveSetup* other, CSolveSetupCmdInfo* info) const;
    virtual void SetID(id::ID setupID) { m_ID = setupID; }
    virtual void SetManager(CSolveSetupMgr* manager) { m_pManager = manager; }
    // The registered type number of the setup's class.
    virtual int GetSetupType() const = 0;
    // Puts the setup's settings to the defaults of a new setup. Base: nothing.
    virtual void SetDefaults() {}
    // Checks the setup for a solve, posting every finding (AddOrvaneMessage). Base: true.
    virtual bool IsValid(const VariableValues* values);
    // Reacts to a command that changed the design. Base: true.
    virtual bool Update(IOrvaneCommand* command);
    // Copies the state of other (a setup of the same class). Base: name and ID; the manager
    // stays. Copying from null or from itself does nothing.
    virtual void CopyFrom(const MUndoableObject* other);
    // Whether the user may delete or copy the setup. Base: true.
    virtual bool AllowDeleteSetup() const { return true; }
    virtual bool AllowCopySetup() const { return true; }
    // Whether the setup takes data through a data link. Base: false.
    virtual bool UsesDataLink() const { return false; }

    // io::CStreamio_block_object.
    AString GetItemName() const override { return m_Name; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    const AString& GetName() const { return m_Name; }
    void SetName(const AString& name) { m_Name = name; }
    id::ID GetID() const { return m_ID; }
    CSolveSetupMgr* GetManager() const { return m_pManager; }

    // Posts a message (severity 0 warning, 1 error, 2 information) built from (severity,
    // group, textId, msgId, 6, "", "", false) with args as arguments 0, 1, ... through the
    // calling thread's message manager.
    void AddOrvaneMessage(int severity, int group, int textId, int msgId,
                          const std::vector<AString>& args = {}) const;
    void AddOrvaneMessage(int severity, const MessageCode& code, const std::vector<AString>& args = {}) const
    {
        AddOrvaneMessage(severity, code.group, code.textId, code.messageId, args);
    }

protected:
    // Clone of a setup class that can be made without its manager: a new Derived with this
    // setup's manager and state.
    template <class Derived> MUndoableObject* CloneAs() const
    {
        auto* copy = new Derived();
        copy->SetManager(m_pManager);
        copy->CopyFrom(this);
        return copy;
    }

private:
    AString m_Name;
    CSolveSetupMgr* m_pManager = nullptr;
    id::ID m_ID = id::invalidID;
};
