#pragma once
// The undoable-object protocol.
//
// An undo snapshot is an opaque object that holds the state of one undoable object at one
// moment. The command machinery (OrvaneCommand) asks an object for a snapshot before a
// command changes it, and puts the object back into the snapshot's state on undo.
//
// MUndoableObject implements the snapshot protocol on top of two operations each record
// supplies: Clone (a new object of the same class with the same state) and Assign (copy
// the state of another object of the same class into this one). A clone is its own
// snapshot: MUndoableObject is itself an UndoableSnapshot, so records do not list
// UndoableSnapshot as a base again.
//
// Records that cannot clone themselves (the defaults below) answer null from Clone; such
// an object cannot be snapshotted and a command refuses it (AddObjectToUndo answers false).

class UndoableSnapshot
{
public:
    virtual ~UndoableSnapshot() = default;
};

// The interface the command machinery sees.
class Undoable
{
public:
    virtual ~Undoable() = default;

    // A new snapshot of the current state, owned by the caller; null when none can be made.
    virtual UndoableSnapshot* MakeSnapshotForUndo() const = 0;
    // Puts the object into the state held by the snapshot (one made by this object's class).
    virtual void AssignForUndoFrom(const UndoableSnapshot* snapshot) = 0;
    // True when the current state equals the snapshot's.
    virtual bool IsEqualToSnapshot(const UndoableSnapshot* snapshot) const = 0;
};

class MUndoableObject : public Undoable, public UndoableSnapshot
{
public:
    MUndoableObject() = default;
    MUndoableObject(const MUndoableObject&) = default;
    MUndoableObject& operator=(const MUndoableObject&) = default;
    ~MUndoableObject() override = default;

    // Snapshot = Clone(); restore = Assign(snapshot); compare = IsEqualForUndo(snapshot).
    UndoableSnapshot* MakeSnapshotForUndo() const override;
    void AssignForUndoFrom(const UndoableSnapshot* snapshot) override;
    bool IsEqualToSnapshot(const UndoableSnapshot* snapshot) const override;

    // A new object of the same class and state, owned by the caller. Base: null.
    virtual MUndoableObject* Clone() const;
    // Copies the state of other (an object of the same class) into this one; assigning an
    // object to itself must do nothing. Base: nothing.
    virtual void Assign(const MUndoableObject* other);
    // State comparison used by IsEqualToSnapshot. Base: false (an object that cannot
    // compare itself always counts as changed).
    virtual bool IsEqualForUndo(const MUndoableObject* other) const;

    // Records call this at the end of their constructors. Undo state is kept by the
    // commands here, not in a store beside the object, so there is nothing to read; the
    // call is kept so that every record follows the same construction protocol.
    void ReadUndoableFromStorage() {}
};
