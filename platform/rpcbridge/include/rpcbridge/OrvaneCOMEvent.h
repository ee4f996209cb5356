#pragma once
// An auto-reset event: Set wakes one wait (or the next one), a wait that returns signalled
// resets it. A thread that waits on it through OrvaneCOM::MsgWaitForEvent also wakes on tasks
// posted to that thread.

#include <condition_variable>
#include <memory>
#include <mutex>

namespace rpcbridge
{
class ThreadMailbox;
}

class OrvaneCOMEvent
{
public:
    OrvaneCOMEvent() = default;
    OrvaneCOMEvent(const OrvaneCOMEvent&) = delete;
    OrvaneCOMEvent& operator=(const OrvaneCOMEvent&) = delete;

    void Set();
    void Reset();
    // Takes the signal when it is there; false otherwise.
    bool TryConsume();
    // Waits up to milliseconds (-1: no limit); true when signalled (and reset).
    bool Wait(int milliseconds);

    // The mailbox to wake on Set (the thread waiting in MsgWaitForEvent), or null.
    void SetWatcher(std::shared_ptr<rpcbridge::ThreadMailbox> watcher);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    bool m_Signalled = false;
    std::shared_ptr<rpcbridge::ThreadMailbox> m_Watcher;
};
