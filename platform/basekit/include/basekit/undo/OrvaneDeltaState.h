#pragma once
// Base of undo delta states: a record of one change of a container (a list, a map, a
// graph) that can be taken back (UndoIt) and made again (RedoIt).
//
// The state-change-done flag says whether the recorded change is in effect. It is given
// at construction (true when the change was made before the state was built, false when
// the state will make it through RedoIt) and kept current by the base UndoIt (clears it)
// and RedoIt (sets it). Derived classes call the base first and then change their
// container; their destructors read the flag to decide which objects they own.

class OrvaneDeltaState
{
public:
    explicit OrvaneDeltaState(bool stateChangeDone) : m_StateChangeDone(stateChangeDone) {}
    virtual ~OrvaneDeltaState() = default;

    // A delta state refers to its container and may own objects: never copied.
    OrvaneDeltaState(const OrvaneDeltaState&) = delete;
    OrvaneDeltaState& operator=(const OrvaneDeltaState&) = delete;

    virtual void UndoIt() { m_StateChangeDone = false; }
    virtual void RedoIt() { m_StateChangeDone = true; }
    // Whether other describes the same change as this state. Base: only the state itself.
    virtual bool IsEquivalent(const OrvaneDeltaState* other) const { return other == this; }

    bool IsStateChangeDone() const { return m_StateChangeDone; }

protected:
    void SetStateChangeDone(bool done) { m_StateChangeDone = done; }

private:
    bool m_StateChangeDone;
};
