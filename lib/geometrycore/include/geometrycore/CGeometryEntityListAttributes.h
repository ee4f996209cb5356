#pragma once
// CGeometryEntityListAttributes: the name of an entity list, undoable on its own (a rename
// snapshots it). Block "Attributes" with "Name".

#include "basekit/AString.h"
#include "basekit/undo/MUndoableObject.h"

class CGeometryEntityListAttributes : public MUndoableObject
{
public:
    CGeometryEntityListAttributes() { ReadUndoableFromStorage(); }

    MUndoableObject* Clone() const override { return new CGeometryEntityListAttributes(*this); }
    void Assign(const MUndoableObject* other) override
    {
        if (const auto* attributes = dynamic_cast<const CGeometryEntityListAttributes*>(other))
        {
            m_Name = attributes->m_Name;
        }
    }
    bool IsEqualForUndo(const MUndoableObject* other) const override
    {
        const auto* attributes = dynamic_cast<const CGeometryEntityListAttributes*>(other);
        return attributes && attributes->m_Name == m_Name;
    }

    AString m_Name;
};
