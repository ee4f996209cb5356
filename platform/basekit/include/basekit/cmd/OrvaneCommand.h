#pragma once
// OrvaneCommand: a concrete undoable command.
//
// While the command runs (state "done"), records register objects with AddObjectToUndo
// before they change them and hand their delta states over with AddDeltaState. Both are
// kept as one sequence of steps in the order they arrived.
//
// - Undo: the steps from the last to the first: a delta state is undone (UndoIt); an
//   object first gets a snapshot of its current state (taken once, at the first undo) and
//   is then put back into the state it had when it was registered.
// - Redo: the steps from the first to the last: each delta state is redone, each object
//   put into the state it had when the command was first undone.
// - Undo of a command that is already undone, and Redo of one that is done, do nothing and
//   answer false; so does Undo of a command marked not undoable.
// - The command owns its delta states, its command information records and its
//   snapshots, and deletes them when it is destroyed (a delta state then frees whatever it
//   owns according to the command's state). Registered objects are not owned.

#include <map>
#include <memory>
#include <vector>

#include "basekit/AString.h"
#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/cmd/OrvaneCommandInfo.h"
#include "basekit/undo/MUndoableObject.h"
#include "basekit/undo/OrvaneDeltaState.h"

class OrvaneCommand : public IOrvaneCommand
{
public:
    explicit OrvaneCommand(const AString& undoString = AString());
    ~OrvaneCommand() override;

    OrvaneCommand(const OrvaneCommand&) = delete;
    OrvaneCommand& operator=(const OrvaneCommand&) = delete;

    using IOrvaneCommand::AddDeltaState;
    using IOrvaneCommand::AddInfo;

    OrvaneCommandInfo* GetInfo(int kind) const override;
    void AddInfo(int kind, OrvaneCommandInfo* info) override;
    bool AddObjectToUndo(MUndoableObject* object) override;
    void AddDeltaState(OrvaneDeltaState* state) override;

    // The record of the kind when it is of type InfoT; otherwise a new InfoT made from the
    // arguments is attached under the kind (replacing a record of another type) and
    // answered.
    template <class InfoT, class... Args> InfoT* GetOrCreateInfo(int kind, Args&&... args)
    {
        if (auto* info = dynamic_cast<InfoT*>(GetInfo(kind)))
        {
            return info;
        }
        auto* info = new InfoT(std::forward<Args>(args)...);
        AddInfo(kind, info);
        return info;
    }

    bool Undo();
    bool Redo();
    // True while the command's changes are in effect (after it ran, or after Redo).
    bool IsDone() const { return m_Done; }

    void SetIsUndoable(bool undoable) { m_Undoable = undoable; }
    bool GetIsUndoable() const { return m_Undoable; }
    const AString& GetUndoString() const { return m_UndoString; }
    void SetUndoString(const AString& text) { m_UndoString = text; }

    void SetErrorInfo(int code, const AString& text)
    {
        m_ErrorCode = code;
        m_ErrorText = text;
    }
    int GetErrorCode() const { return m_ErrorCode; }
    const AString& GetErrorText() const { return m_ErrorText; }

    // For inspection and tests.
    std::size_t GetNumDeltaStates() const;
    std::size_t GetNumObjectsToUndo() const;
    bool IsObjectToUndo(const MUndoableObject* object) const;
    // The kinds of the attached records, ascending.
    std::vector<int> GetInfoKinds() const;

private:
    struct Step
    {
        MUndoableObject* object = nullptr;            // registered object, or
        std::unique_ptr<UndoableSnapshot> before;     // its state when registered
        std::unique_ptr<UndoableSnapshot> after;      // its state at the first undo
        std::unique_ptr<OrvaneDeltaState> deltaState; // a delta state
    };

    std::vector<Step> m_Steps;
    std::map<int, std::unique_ptr<OrvaneCommandInfo>> m_Infos;
    std::vector<std::unique_ptr<OrvaneCommandInfo>> m_ReplacedInfos;
    AString m_UndoString;
    AString m_ErrorText;
    int m_ErrorCode = 0;
    bool m_Done = true;
    bool m_Undoable = true;
};
