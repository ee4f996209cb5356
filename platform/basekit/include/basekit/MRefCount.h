#pragma once
// MRefCount: base class of objects shared by intrusive reference counting.
//
// A new object has a count of 0; every holder calls AddRef() once and Release() when it
// lets go. The Release() that brings the count to 0 deletes the object. The count is
// atomic, so references may be taken and dropped from several threads. Copying an object
// does not copy its count (the copy starts unreferenced).
//
// MRefPtr<T> is a smart pointer that holds one reference.

#include "basekit/diag/Assert.h"

#include <atomic>
#include <utility>

class MRefCount
{
public:
    MRefCount() = default;
    MRefCount(const MRefCount&) {}
    MRefCount& operator=(const MRefCount&) { return *this; }
    virtual ~MRefCount() = default;

    // Adds a reference; returns the new count.
    int AddRef() const { return m_RefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

    // Drops a reference; deletes the object when it was the last one. Returns the count
    // left (0 means the object is gone). Releasing an unreferenced object is reported
    // ("InUse() > 0") and does nothing.
    int Release() const
    {
        int current = m_RefCount.load(std::memory_order_relaxed);
        do
        {
            if (!BK_ASSERT_MSG(current > 0, "InUse() > 0"))
                return 0;
        } while (!m_RefCount.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel,
                                                   std::memory_order_relaxed));
        if (current == 1)
        {
            delete this;
            return 0;
        }
        return current - 1;
    }

    // The current number of references.
    int InUse() const { return m_RefCount.load(std::memory_order_acquire); }
    int GetRefCount() const { return InUse(); }

private:
    mutable std::atomic<int> m_RefCount{0};
};

template <class T> class MRefPtr
{
public:
    MRefPtr() = default;
    MRefPtr(T* p) : m_Ptr(p)
    {
        if (m_Ptr)
            m_Ptr->AddRef();
    }
    MRefPtr(const MRefPtr& o) : MRefPtr(o.m_Ptr) {}
    MRefPtr(MRefPtr&& o) noexcept : m_Ptr(std::exchange(o.m_Ptr, nullptr)) {}
    template <class U> MRefPtr(const MRefPtr<U>& o) : MRefPtr(o.get()) {}
    ~MRefPtr() { reset(); }

    MRefPtr& operator=(MRefPtr o) noexcept
    {
        std::swap(m_Ptr, o.m_Ptr);
        return *this;
    }

    void reset(T* p = nullptr)
    {
        if (p)
            p->AddRef();
        T* old = std::exchange(m_Ptr, p);
        if (old)
            old->Release();
    }
    // Gives up the reference without releasing it.
    T* detach() { return std::exchange(m_Ptr, nullptr); }

    T* get() const { return m_Ptr; }
    T& operator*() const { return *m_Ptr; }
    T* operator->() const { return m_Ptr; }
    explicit operator bool() const { return m_Ptr != nullptr; }

    friend bool operator==(const MRefPtr& a, const MRefPtr& b) { return a.m_Ptr == b.m_Ptr; }
    friend bool operator!=(const MRefPtr& a, const MRefPtr& b) { return a.m_Ptr != b.m_Ptr; }

private:
    T* m_Ptr = nullptr;
};
