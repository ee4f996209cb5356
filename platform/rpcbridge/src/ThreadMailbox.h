#pragma once
// The per-thread queue of posted tasks ("thread messages"): calls for single-thread objects
// owned by the thread, and calls of the causality a waiting worker serves. A thread runs its
// tasks while it waits (MsgWaitForEvent, WaitServing) or when it pumps (PumpMessages).

#include "rpcbridge/FrameCodec.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace rpcbridge
{

class Connection;

// A frame waiting to be served, with the connection it came on.
struct QueuedFrame
{
    std::shared_ptr<Connection> connection;
    Frame frame;
};

struct MailTask
{
    std::function<void()> run;
    uint64_t causality = 0;
    // Set for frames handed to a waiting worker: they go back to their causality's queue
    // when the wait ends before they ran.
    std::shared_ptr<QueuedFrame> frame;
};

class ThreadMailbox
{
public:
    using Clock = std::chrono::steady_clock;

    // The calling thread's mailbox (made on first use, closed when the thread ends).
    static std::shared_ptr<ThreadMailbox> Current();

    // False when the owning thread is gone. Calls the owner's notifier (if any) after queuing.
    bool Post(MailTask task);
    // Called on the posting thread whenever a task is queued here (an idle user-interface
    // loop wakes and pumps); empty: none.
    void SetNotifier(std::function<void()> notifier);
    // Runs the first task; false when there is none.
    bool RunOne();
    // Runs tasks until none is left; returns how many ran.
    int RunAll();
    // Wakes a wait of the owner (a state it waits for may have changed).
    void Notify();
    uint64_t GetSerial() const;
    bool HasTasks() const;
    // Waits until the serial differs from seen, a task is queued, or the deadline passes;
    // false on the deadline.
    bool WaitChange(uint64_t seen, std::optional<Clock::time_point> deadline);
    // Removes and returns the frames of causality that were handed here and did not run.
    std::vector<std::shared_ptr<QueuedFrame>> TakeFrames(uint64_t causality);
    void Close();
    bool IsClosed() const;
    std::thread::id GetOwner() const { return m_Owner; }

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::deque<MailTask> m_Tasks;
    std::shared_ptr<std::function<void()>> m_Notifier;
    uint64_t m_Serial = 0;
    bool m_Closed = false;
    std::thread::id m_Owner = std::this_thread::get_id();
};

// Waits, running the calling thread's tasks meanwhile, until done() holds or the deadline
// passes; returns done(). done() is checked after every task and every Notify.
bool WaitServing(const std::function<bool()>& done, std::optional<ThreadMailbox::Clock::time_point> deadline);

} // namespace rpcbridge
