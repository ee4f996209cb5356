#pragma once
// IOrvaneCommand: the undoable command as the records see it while they change the design.
//
// - AddObjectToUndo: call before the first change of an object; the command keeps a
//   snapshot of the object's state so that undo can restore it.
// - AddDeltaState: hands a delta state (a record of list or map edits) to the command,
//   which owns it from then on.
// - GetInfo / AddInfo: the command information records by kind (id::kBoundaryInfo, ...);
//   the command owns every record added.

#include <memory>

class MUndoableObject;
class OrvaneDeltaState;
class OrvaneCommandInfo;

class IOrvaneCommand
{
public:
    virtual ~IOrvaneCommand() = default;

    // The record of that kind, or null.
    virtual OrvaneCommandInfo* GetInfo(int kind) const = 0;
    // Attaches info under kind; the command owns it. A record already attached under the
    // kind is replaced for GetInfo but stays alive until the command is destroyed, so
    // pointers to it held elsewhere stay valid. Null is ignored.
    virtual void AddInfo(int kind, OrvaneCommandInfo* info) = 0;
    // Snapshots the object before its change; true when a snapshot was taken now, false
    // for null, for an object already recorded by this command, or for an object that
    // cannot be snapshotted.
    virtual bool AddObjectToUndo(MUndoableObject* object) = 0;
    // Takes ownership of the state. Null and a state already held are ignored.
    virtual void AddDeltaState(OrvaneDeltaState* state) = 0;

    // Conveniences that make the ownership transfer visible at the call site.
    void AddInfo(int kind, std::unique_ptr<OrvaneCommandInfo> info) { AddInfo(kind, info.release()); }
    void AddDeltaState(std::unique_ptr<OrvaneDeltaState> state) { AddDeltaState(state.release()); }
};
