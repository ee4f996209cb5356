#include "ThreadMailbox.h"

#include "rpcbridge/OrvaneCOMEvent.h"
#include "rpcbridge/OrvaneCOMThreadModel.h"

namespace rpcbridge
{

namespace
{
struct MailboxHolder
{
    std::shared_ptr<ThreadMailbox> mailbox = std::make_shared<ThreadMailbox>();
    ~MailboxHolder() { mailbox->Close(); }
};
thread_local MailboxHolder t_Mailbox;
} // namespace

std::shared_ptr<ThreadMailbox> ThreadMailbox::Current()
{
    return t_Mailbox.mailbox;
}

bool ThreadMailbox::Post(MailTask task)
{
    std::shared_ptr<std::function<void()>> notifier;
    {
        std::lock_guard lock(m_Mutex);
        if (m_Closed)
            return false;
        m_Tasks.push_back(std::move(task));
        ++m_Serial;
        notifier = m_Notifier;
    }
    m_Cond.notify_all();
    if (notifier && *notifier)
        (*notifier)();
    return true;
}

void ThreadMailbox::SetNotifier(std::function<void()> notifier)
{
    std::lock_guard lock(m_Mutex);
    m_Notifier = notifier ? std::make_shared<std::function<void()>>(std::move(notifier)) : nullptr;
}

bool ThreadMailbox::RunOne()
{
    MailTask task;
    {
        std::lock_guard lock(m_Mutex);
        if (m_Tasks.empty())
            return false;
        task = std::move(m_Tasks.front());
        m_Tasks.pop_front();
    }
    task.run();
    return true;
}

int ThreadMailbox::RunAll()
{
    int n = 0;
    while (RunOne())
        ++n;
    return n;
}

void ThreadMailbox::Notify()
{
    {
        std::lock_guard lock(m_Mutex);
        ++m_Serial;
    }
    m_Cond.notify_all();
}

uint64_t ThreadMailbox::GetSerial() const
{
    std::lock_guard lock(m_Mutex);
    return m_Serial;
}

bool ThreadMailbox::HasTasks() const
{
    std::lock_guard lock(m_Mutex);
    return !m_Tasks.empty();
}

bool ThreadMailbox::WaitChange(uint64_t seen, std::optional<Clock::time_point> deadline)
{
    std::unique_lock lock(m_Mutex);
    auto changed = [&] { return m_Serial != seen || !m_Tasks.empty(); };
    if (!deadline)
    {
        m_Cond.wait(lock, changed);
        return true;
    }
    return m_Cond.wait_until(lock, *deadline, changed);
}

std::vector<std::shared_ptr<QueuedFrame>> ThreadMailbox::TakeFrames(uint64_t causality)
{
    std::vector<std::shared_ptr<QueuedFrame>> out;
    std::lock_guard lock(m_Mutex);
    for (auto it = m_Tasks.begin(); it != m_Tasks.end();)
    {
        if (it->frame && it->causality == causality)
        {
            out.push_back(it->frame);
            it = m_Tasks.erase(it);
        }
        else
            ++it;
    }
    return out;
}

void ThreadMailbox::Close()
{
    std::deque<MailTask> dropped;
    {
        std::lock_guard lock(m_Mutex);
        m_Closed = true;
        dropped.swap(m_Tasks);
    }
    // Tasks of a thread that ended never run; their owners see the failure through the
    // completion they wait for (the dropped closures release what they hold).
}

bool ThreadMailbox::IsClosed() const
{
    std::lock_guard lock(m_Mutex);
    return m_Closed;
}

bool WaitServing(const std::function<bool()>& done, std::optional<ThreadMailbox::Clock::time_point> deadline)
{
    const std::shared_ptr<ThreadMailbox> mailbox = ThreadMailbox::Current();
    for (;;)
    {
        const uint64_t seen = mailbox->GetSerial();
        if (done())
            return true;
        if (mailbox->RunOne())
            continue;
        if (!mailbox->WaitChange(seen, deadline))
            return done();
    }
}

} // namespace rpcbridge

// ------------------------------------------------------------------------------- events

void OrvaneCOMEvent::Set()
{
    std::shared_ptr<rpcbridge::ThreadMailbox> watcher;
    {
        std::lock_guard lock(m_Mutex);
        m_Signalled = true;
        watcher = m_Watcher;
    }
    m_Cond.notify_one();
    if (watcher)
        watcher->Notify();
}

void OrvaneCOMEvent::Reset()
{
    std::lock_guard lock(m_Mutex);
    m_Signalled = false;
}

bool OrvaneCOMEvent::TryConsume()
{
    std::lock_guard lock(m_Mutex);
    const bool was = m_Signalled;
    m_Signalled = false;
    return was;
}

bool OrvaneCOMEvent::Wait(int milliseconds)
{
    std::unique_lock lock(m_Mutex);
    if (milliseconds < 0)
        m_Cond.wait(lock, [&] { return m_Signalled; });
    else if (!m_Cond.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return m_Signalled; }))
        return false;
    m_Signalled = false;
    return true;
}

void OrvaneCOMEvent::SetWatcher(std::shared_ptr<rpcbridge::ThreadMailbox> watcher)
{
    std::lock_guard lock(m_Mutex);
    m_Watcher = std::move(watcher);
}

OrvaneCOMSingleThreadModel::OrvaneCOMSingleThreadModel() : m_Owner(rpcbridge::ThreadMailbox::Current()) {}
