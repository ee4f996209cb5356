#pragma once
// CNameDeltaState: the undoable change of a name in the operations manager's name server. An
// empty old name is a creation, an empty new name a deletion. Redo removes the old name and
// adds the new one; undo removes the new one and adds the old one back.

#include "basekit/AString.h"
#include "basekit/name/NameServer.h"
#include "basekit/undo/OrvaneDeltaState.h"

class CNameDeltaState : public OrvaneDeltaState
{
public:
    CNameDeltaState(OrvaneCachedNameServer& names, bool done) : OrvaneDeltaState(done), m_pNames(&names) {}

    void SetNames(const AString& newName, const AString& oldName)
    {
        m_NewName = newName;
        m_OldName = oldName;
    }
    void UndoIt() override { Swap(m_NewName, m_OldName); }
    void RedoIt() override { Swap(m_OldName, m_NewName); }

private:
    void Swap(const AString& out, const AString& in)
    {
        if (!out.empty())
        {
            m_pNames->RemoveName(out);
        }
        if (!in.empty())
        {
            m_pNames->AddName(in);
        }
    }

    AString m_OldName;
    AString m_NewName;
    OrvaneCachedNameServer* m_pNames;
};
