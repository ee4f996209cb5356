#include "basekit/msg/ProgressMonitor.h"

#include "basekit/diag/Assert.h"

#include <algorithm>

int MapProgressToRange(int percent, int lo, int hi)
{
    const long long p = std::clamp(percent, 0, 100);
    return static_cast<int>(lo + (static_cast<long long>(hi) - lo) * p / 100);
}

// ---------------------------------------------------------------- ProgressSubRange

ProgressSubRange::ProgressSubRange(IProgressMonitor* parent, int lo, int hi)
    : m_pParent(parent), m_Lo(std::clamp(lo, 0, 100)), m_Hi(std::clamp(hi, 0, 100))
{
    if (!BK_ASSERT_MSG(m_Lo <= m_Hi, "progress sub-range lo <= hi"))
        m_Hi = m_Lo;
}

ProgressSubRange::~ProgressSubRange()
{
    if (m_pParent && !m_Finished && !m_Cancelled)
        m_pParent->SetProgress(m_Hi);
}

void ProgressSubRange::SetTaskText(const AString& text)
{
    if (m_pParent)
        m_pParent->SetTaskText(text);
}

void ProgressSubRange::SetStepText(const AString& text)
{
    if (m_pParent)
        m_pParent->SetStepText(text);
}

void ProgressSubRange::SetProgress(int percent)
{
    if (!m_pParent)
        return;
    m_Finished = percent >= 100;
    m_pParent->SetProgress(Map(percent));
}

bool ProgressSubRange::IsCancelled()
{
    if (m_pParent && m_pParent->IsCancelled())
        m_Cancelled = true;
    return m_Cancelled;
}

// ---------------------------------------------------------------- RecordingProgressMonitor

void RecordingProgressMonitor::SetTaskText(const AString& text)
{
    std::lock_guard lock(m_Mutex);
    m_Events.push_back(Event{EventKind::kTask, text, 0});
}

void RecordingProgressMonitor::SetStepText(const AString& text)
{
    std::lock_guard lock(m_Mutex);
    m_Events.push_back(Event{EventKind::kStep, text, 0});
}

void RecordingProgressMonitor::SetProgress(int percent)
{
    std::lock_guard lock(m_Mutex);
    m_Events.push_back(Event{EventKind::kProgress, {}, percent});
}

bool RecordingProgressMonitor::IsCancelled()
{
    std::lock_guard lock(m_Mutex);
    ++m_NumQueries;
    ++m_ArmedQueries;
    const bool cancelled = m_Cancelled || (m_CancelAfter > 0 && m_ArmedQueries >= m_CancelAfter);
    m_Events.push_back(Event{EventKind::kCancelQuery, {}, cancelled ? 1 : 0});
    return cancelled;
}

void RecordingProgressMonitor::SetCancelled(bool cancelled)
{
    std::lock_guard lock(m_Mutex);
    m_Cancelled = cancelled;
}

void RecordingProgressMonitor::CancelAfter(int queries)
{
    std::lock_guard lock(m_Mutex);
    m_CancelAfter = std::max(queries, 0);
    m_ArmedQueries = 0;
}

std::vector<RecordingProgressMonitor::Event> RecordingProgressMonitor::Events() const
{
    std::lock_guard lock(m_Mutex);
    return m_Events;
}

std::vector<int> RecordingProgressMonitor::Progress() const
{
    std::lock_guard lock(m_Mutex);
    std::vector<int> out;
    for (const Event& e : m_Events)
        if (e.kind == EventKind::kProgress)
            out.push_back(e.value);
    return out;
}

std::vector<AString> RecordingProgressMonitor::TaskTexts() const
{
    std::lock_guard lock(m_Mutex);
    std::vector<AString> out;
    for (const Event& e : m_Events)
        if (e.kind == EventKind::kTask)
            out.push_back(e.text);
    return out;
}

std::vector<AString> RecordingProgressMonitor::StepTexts() const
{
    std::lock_guard lock(m_Mutex);
    std::vector<AString> out;
    for (const Event& e : m_Events)
        if (e.kind == EventKind::kStep)
            out.push_back(e.text);
    return out;
}

int RecordingProgressMonitor::LastProgress() const
{
    std::lock_guard lock(m_Mutex);
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
        if (it->kind == EventKind::kProgress)
            return it->value;
    return -1;
}

int RecordingProgressMonitor::NumCancelQueries() const
{
    std::lock_guard lock(m_Mutex);
    return m_NumQueries;
}

void RecordingProgressMonitor::Clear()
{
    std::lock_guard lock(m_Mutex);
    m_Events.clear();
    m_NumQueries = 0;
}
