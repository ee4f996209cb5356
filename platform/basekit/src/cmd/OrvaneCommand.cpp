#include "basekit/cmd/OrvaneCommand.h"

#include "basekit/diag/Assert.h"

OrvaneCommand::OrvaneCommand(const AString& undoString) : m_UndoString(undoString) {}

OrvaneCommand::~OrvaneCommand()
{
    // Delta states go last to first, mirroring the order they were made in: a later state
    // may refer to objects that an earlier one owns.
    while (!m_Steps.empty())
    {
        m_Steps.pop_back();
    }
}

OrvaneCommandInfo* OrvaneCommand::GetInfo(int kind) const
{
    auto it = m_Infos.find(kind);
    return it == m_Infos.end() ? nullptr : it->second.get();
}

void OrvaneCommand::AddInfo(int kind, OrvaneCommandInfo* info)
{
    if (!info)
    {
        return;
    }
    auto it = m_Infos.find(kind);
    if (it != m_Infos.end() && it->second.get() == info)
    {
        return;
    }
    // A record the command owns already (under another kind, or replaced) is not taken
    // a second time: that would delete it twice.
    bool owned = false;
    for (const auto& entry : m_Infos)
    {
        owned = owned || entry.second.get() == info;
    }
    for (const auto& replaced : m_ReplacedInfos)
    {
        owned = owned || replaced.get() == info;
    }
    if (!BK_ASSERT_MSG(!owned, "info not yet owned by the command"))
    {
        return;
    }
    if (it != m_Infos.end())
    {
        m_ReplacedInfos.push_back(std::move(it->second));
        it->second.reset(info);
        return;
    }
    m_Infos.emplace(kind, std::unique_ptr<OrvaneCommandInfo>(info));
}

bool OrvaneCommand::AddObjectToUndo(MUndoableObject* object)
{
    if (!object || !m_Done || IsObjectToUndo(object))
    {
        return false;
    }
    std::unique_ptr<UndoableSnapshot> snapshot(object->MakeSnapshotForUndo());
    if (!BK_ASSERT(snapshot))
    {
        return false;
    }
    Step step;
    step.object = object;
    step.before = std::move(snapshot);
    m_Steps.push_back(std::move(step));
    return true;
}

void OrvaneCommand::AddDeltaState(OrvaneDeltaState* state)
{
    if (!state)
    {
        return;
    }
    for (const Step& step : m_Steps)
    {
        if (step.deltaState.get() == state)
        {
            return;
        }
    }
    Step step;
    step.deltaState.reset(state);
    m_Steps.push_back(std::move(step));
}

bool OrvaneCommand::Undo()
{
    if (!m_Done || !m_Undoable)
    {
        return false;
    }
    for (auto it = m_Steps.rbegin(); it != m_Steps.rend(); ++it)
    {
        if (it->deltaState)
        {
            it->deltaState->UndoIt();
            continue;
        }
        if (!it->after)
        {
            it->after.reset(it->object->MakeSnapshotForUndo());
        }
        it->object->AssignForUndoFrom(it->before.get());
    }
    m_Done = false;
    return true;
}

bool OrvaneCommand::Redo()
{
    if (m_Done)
    {
        return false;
    }
    for (Step& step : m_Steps)
    {
        if (step.deltaState)
        {
            step.deltaState->RedoIt();
        }
        else if (step.after)
        {
            step.object->AssignForUndoFrom(step.after.get());
        }
    }
    m_Done = true;
    return true;
}

std::size_t OrvaneCommand::GetNumDeltaStates() const
{
    std::size_t count = 0;
    for (const Step& step : m_Steps)
    {
        count += step.deltaState ? 1 : 0;
    }
    return count;
}

std::size_t OrvaneCommand::GetNumObjectsToUndo() const
{
    return m_Steps.size() - GetNumDeltaStates();
}

bool OrvaneCommand::IsObjectToUndo(const MUndoableObject* object) const
{
    for (const Step& step : m_Steps)
    {
        if (step.object && step.object == object)
        {
            return true;
        }
    }
    return false;
}

std::vector<int> OrvaneCommand::GetInfoKinds() const
{
    std::vector<int> kinds;
    for (const auto& entry : m_Infos)
    {
        kinds.push_back(entry.first);
    }
    return kinds;
}
