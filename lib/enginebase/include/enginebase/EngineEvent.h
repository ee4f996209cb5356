#pragma once
// A waitable event of the engine: manual reset (stays set until Reset) or auto reset (a wait
// that returns signalled resets it).

#include <chrono>
#include <condition_variable>
#include <mutex>

class EngineEvent
{
public:
    enum ResetMode
    {
        kManualReset,
        kAutoReset,
    };

    explicit EngineEvent(ResetMode mode = kManualReset, bool initiallySet = false)
        : m_Mode(mode), m_Set(initiallySet)
    {
    }
    EngineEvent(const EngineEvent&) = delete;
    EngineEvent& operator=(const EngineEvent&) = delete;

    void Set()
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Set = true;
        }
        m_Cond.notify_all();
    }
    void Reset()
    {
        std::lock_guard lock(m_Mutex);
        m_Set = false;
    }
    bool IsSet() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Set;
    }
    // True when signalled within the time (negative: no limit).
    [[nodiscard]] bool Wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(-1))
    {
        std::unique_lock lock(m_Mutex);
        if (timeout.count() < 0)
            m_Cond.wait(lock, [&] { return m_Set; });
        else if (!m_Cond.wait_for(lock, timeout, [&] { return m_Set; }))
            return false;
        if (m_Mode == kAutoReset)
            m_Set = false;
        return true;
    }

private:
    ResetMode m_Mode;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Cond;
    bool m_Set;
};
