#include "IdlFiles/CQuexAuxiliaryService.h"

bool CQuexAuxiliaryServiceQueue::Post(const CQuexAuxiliaryService& request)
{
    {
        std::lock_guard lock(m_Mutex);
        if (m_Stopping)
            return false;
        m_Queue.push_back(request);
    }
    m_Changed.notify_one();
    return true;
}

bool CQuexAuxiliaryServiceQueue::WaitTake(CQuexAuxiliaryService& out, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_Mutex);
    if (!m_Changed.wait_for(lock, timeout, [this] { return !m_Queue.empty(); }))
        return false;
    out = m_Queue.front();
    m_Queue.pop_front();
    return true;
}

size_t CQuexAuxiliaryServiceQueue::Size() const
{
    std::lock_guard lock(m_Mutex);
    return m_Queue.size();
}

void CQuexAuxiliaryServiceQueue::SetStopping(bool stopping)
{
    std::lock_guard lock(m_Mutex);
    m_Stopping = stopping;
}
