#pragma once
// CPlaneAttributes: the name and colour of a plane (red << 16 | green << 8 | blue, each
// component clamped to 0..255), undoable on their own. Block "Attributes": "Name", "Color"
// as "(red green blue)" (a colour text that does not parse gives -2 and keeps the colour).
// CPointAttributes: the same for a point.

#include "basekit/AString.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/undo/MUndoableObject.h"

class CPlaneAttributes : public MUndoableObject
{
public:
    CPlaneAttributes() { ReadUndoableFromStorage(); }

    MUndoableObject* Clone() const override { return new CPlaneAttributes(*this); }
    void Assign(const MUndoableObject* other) override;
    bool IsEqualForUndo(const MUndoableObject* other) const override;

    void GetColor(int& red, int& green, int& blue) const;
    void SetColor(int red, int green, int blue);
    static AString GetItemName() { return "Attributes"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading);

    AString m_Name;
    int m_Color = 0;
};

class CPointAttributes : public CPlaneAttributes
{
public:
    MUndoableObject* Clone() const override { return new CPointAttributes(*this); }
};
