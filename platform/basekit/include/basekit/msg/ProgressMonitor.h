#pragma once
// Progress of long operations.
//
// A long operation takes an IProgressMonitor* (may be null) and a percentage range given by
// its caller. To hand a part of its own range to a sub-operation it makes a ProgressSubRange,
// which is itself a monitor: the sub-operation reports 0..100 and the parent sees lo..hi.
//
//     void Load(IProgressMonitor* progress)          // reports 0..100
//     {
//         { ProgressSubRange mesh(progress, 0, 20);   Read(&mesh); }    // 0..100 -> 0..20
//         { ProgressSubRange fields(progress, 20, 100); Read(&fields); } // 0..100 -> 20..100
//     }
//
// Sub-ranges nest; texts and the cancel query go straight to the parent.

#include "basekit/AString.h"

#include <mutex>
#include <vector>

class IProgressMonitor
{
public:
    virtual ~IProgressMonitor() = default;
    // The text of the whole task (the major message).
    virtual void SetTaskText(const AString& text) = 0;
    // The text of the current step (the minor message).
    virtual void SetStepText(const AString& text) = 0;
    // The percentage done, 0 .. 100.
    virtual void SetProgress(int percent) = 0;
    // True once the user asked to stop; the operation then ends early.
    virtual bool IsCancelled() = 0;

    // Other names for the same operations.
    void SetMajorMessage(const AString& text) { SetTaskText(text); }
    void SetMinorMessage(const AString& text) { SetStepText(text); }
    bool CheckForAbort() { return IsCancelled(); }
};

// Ignores everything and never cancels.
class NullProgressMonitor : public IProgressMonitor
{
public:
    void SetTaskText(const AString&) override {}
    void SetStepText(const AString&) override {}
    void SetProgress(int) override {}
    bool IsCancelled() override { return false; }
};

// lo + (hi - lo) * percent / 100 (integer division) with percent clamped to 0..100.
int MapProgressToRange(int percent, int lo, int hi);

// Maps 0..100 of a sub-operation onto [lo, hi] of the parent monitor. lo and hi are clamped
// to 0..100; hi below lo is reported through the assertion handler and taken as lo. A null
// parent gives a monitor that ignores everything. When it ends, the parent's progress is set
// to hi unless the sub-operation already reported 100 or the task was cancelled.
class ProgressSubRange : public IProgressMonitor
{
public:
    ProgressSubRange(IProgressMonitor* parent, int lo, int hi);
    ~ProgressSubRange() override;
    ProgressSubRange(const ProgressSubRange&) = delete;
    ProgressSubRange& operator=(const ProgressSubRange&) = delete;

    void SetTaskText(const AString& text) override;
    void SetStepText(const AString& text) override;
    void SetProgress(int percent) override;
    bool IsCancelled() override;

    int GetLow() const { return m_Lo; }
    int GetHigh() const { return m_Hi; }
    // Maps a sub-operation percentage into the parent's range.
    int Map(int percent) const { return MapProgressToRange(percent, m_Lo, m_Hi); }

private:
    IProgressMonitor* m_pParent;
    int m_Lo;
    int m_Hi;
    bool m_Finished = false;
    bool m_Cancelled = false;
};

// Records every call, for tests. Cancels when told to (SetCancelled) or from the n-th
// IsCancelled query on (CancelAfter). Safe to use from several threads.
class RecordingProgressMonitor : public IProgressMonitor
{
public:
    enum class EventKind
    {
        kTask,
        kStep,
        kProgress,
        kCancelQuery
    };
    struct Event
    {
        EventKind kind;
        AString text;  // task and step texts
        int value = 0; // progress percentage; for a cancel query 1 when it answered true
    };

    void SetTaskText(const AString& text) override;
    void SetStepText(const AString& text) override;
    void SetProgress(int percent) override;
    bool IsCancelled() override;

    void SetCancelled(bool cancelled);
    // IsCancelled answers true from its n-th call on (n >= 1; 0 turns this off).
    void CancelAfter(int queries);

    std::vector<Event> Events() const;
    std::vector<int> Progress() const;
    std::vector<AString> TaskTexts() const;
    std::vector<AString> StepTexts() const;
    // The last percentage reported (-1 before any).
    int LastProgress() const;
    int NumCancelQueries() const;
    void Clear();

private:
    mutable std::mutex m_Mutex;
    std::vector<Event> m_Events;
    bool m_Cancelled = false;
    int m_CancelAfter = 0;
    int m_NumQueries = 0;
    int m_ArmedQueries = 0; // queries since CancelAfter
};
