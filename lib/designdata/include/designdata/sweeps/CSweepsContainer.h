#pragma once
// CSweepsContainer: the ordered sweeps of a setup. It owns them, hands out their IDs, answers
// lookups by name (ignoring case) and ID, checks names and records additions and removals in a
// ListDeltaState so that a command can take them back.
//
// IDs: a sweep added without an ID gets the next one; a sweep that arrives with its own ID (read
// from a block, copied) keeps it and the counter rises above it, so later sweeps never share it.

#include "basekit/AString.h"
#include "basekit/id/IDServer.h"
#include "basekit/name/NameServer.h"
#include "basekit/undo/ListDeltaState.h"
#include "basekit/undo/MUndoableObject.h"
#include "designdata/sweeps/CSolutionSweep.h"

#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CSweepsContainer : public MUndoableObject, public OrvaneNameServer, public OrvaneIDServer
{
public:
    using SweepList = std::list<CSolutionSweep*>;
    using SweepListDeltaState = ListDeltaState<CSolutionSweep*, SweepList>;

    CSweepsContainer();
    ~CSweepsContainer() override;
    CSweepsContainer(const CSweepsContainer&) = delete;
    CSweepsContainer& operator=(const CSweepsContainer&) = delete;

    // Takes ownership and appends; records the addition in delta when given. Null for null.
    virtual CSolutionSweep* AddSweep(CSolutionSweep* sweep, SweepListDeltaState* delta);
    // Takes the sweep out of the list (not deleted: delta, or the caller, owns it).
    virtual void RemoveSweep(CSolutionSweep* sweep, SweepListDeltaState* delta);

    // Makes order the whole list, in that order. Sweeps of the list that order leaves out are
    // taken out (not deleted: the caller owns them); sweeps new to the list are owned from now
    // on and keep their IDs (the counter rises above them). No undo record: for undo snapshots.
    void ArrangeSweeps(const std::vector<CSolutionSweep*>& order);

    // A new undo record over the list that owns the sweeps it keeps out of it; the caller owns it.
    SweepListDeltaState* CreateListDeltaState(bool done);

    CSolutionSweep* GetSweep(const AString& name) const;
    CSolutionSweep* GetSweep(id::ID sweepID) const;
    // False, with the error ddmsg::kSweepNameTaken naming it, when a sweep other than ignore has the
    // name (ignoring case).
    bool IsSweepNameUnique(const AString& name, const CSolutionSweep* ignore) const;
    // False, with the error ddmsg::kDuplicateSweepName, when two sweeps have exactly the same name.
    bool HasUniqueSweepNames() const;

    // Unique names for many sweeps named at once (reading a block): a name stays when neither a
    // sweep of the list nor an earlier name of the batch has it (ignoring case), else it becomes
    // its stem (trailing digits dropped) with the next free number. Near-linear in the number
    // of names, however many share one.
    class UniqueNamer
    {
    public:
        explicit UniqueNamer(const CSweepsContainer& sweeps);
        AString Take(const AString& name);

    private:
        std::unordered_set<std::string> m_Used;            // lower case
        std::unordered_map<std::string, long long> m_Next; // lower-case stem -> number to try
    };

    void GetAllNames(std::vector<AString>& names) const override;
    int GetNumSweeps() const { return static_cast<int>(m_Sweeps.size()); }
    const SweepList& GetSweeps() const { return m_Sweeps; }

private:
    SweepList m_Sweeps;
};
