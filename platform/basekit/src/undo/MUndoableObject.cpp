#include "basekit/undo/MUndoableObject.h"

UndoableSnapshot* MUndoableObject::MakeSnapshotForUndo() const
{
    return Clone();
}

void MUndoableObject::AssignForUndoFrom(const UndoableSnapshot* snapshot)
{
    const auto* other = dynamic_cast<const MUndoableObject*>(snapshot);
    if (other && other != this)
    {
        Assign(other);
    }
}

bool MUndoableObject::IsEqualToSnapshot(const UndoableSnapshot* snapshot) const
{
    const auto* other = dynamic_cast<const MUndoableObject*>(snapshot);
    if (!other)
    {
        return false;
    }
    return other == this || IsEqualForUndo(other);
}

MUndoableObject* MUndoableObject::Clone() const
{
    return nullptr;
}

void MUndoableObject::Assign(const MUndoableObject*) {}

bool MUndoableObject::IsEqualForUndo(const MUndoableObject*) const
{
    return false;
}
