#pragma once
// Owners of the optional members of the network data classes, so that their classes need no
// hand-written copy, assignment or destruction.
//
// DeepCopyPtr<T>: a copy holds its own copy of the object (an existing object is assigned
// into); assigning a raw pointer adopts it. DetachedPtr<T>: owned like unique_ptr, but a copy
// starts empty and an assignment from another owner empties it (caches and views that belong
// to one object only).

#include <cstddef>
#include <memory>
#include <utility>

namespace sparam
{
template <class T> class DeepCopyPtr
{
public:
    DeepCopyPtr() = default;
    explicit DeepCopyPtr(T* p) : m_Ptr(p) {}
    DeepCopyPtr(const DeepCopyPtr& other) : m_Ptr(other.m_Ptr ? std::make_unique<T>(*other.m_Ptr) : nullptr)
    {
    }
    DeepCopyPtr(DeepCopyPtr&&) noexcept = default;
    DeepCopyPtr& operator=(const DeepCopyPtr& other)
    {
        if (this == &other)
            return *this;
        if (!other.m_Ptr)
            m_Ptr.reset();
        else if (m_Ptr)
            *m_Ptr = *other.m_Ptr;
        else
            m_Ptr = std::make_unique<T>(*other.m_Ptr);
        return *this;
    }
    DeepCopyPtr& operator=(DeepCopyPtr&&) noexcept = default;
    // Adopts p (the previous object is deleted).
    DeepCopyPtr& operator=(T* p)
    {
        if (p != m_Ptr.get())
            m_Ptr.reset(p);
        return *this;
    }
    ~DeepCopyPtr() = default;

    T* get() const { return m_Ptr.get(); }
    T* operator->() const { return m_Ptr.get(); }
    T& operator*() const { return *m_Ptr; }
    explicit operator bool() const { return m_Ptr != nullptr; }
    void reset(T* p = nullptr) { m_Ptr.reset(p); }
    [[nodiscard]] T* release() { return m_Ptr.release(); }
    friend bool operator==(const DeepCopyPtr& a, std::nullptr_t) { return !a.m_Ptr; }
    friend bool operator!=(const DeepCopyPtr& a, std::nullptr_t) { return a.m_Ptr != nullptr; }

private:
    std::unique_ptr<T> m_Ptr;
};

template <class T> class DetachedPtr
{
public:
    DetachedPtr() = default;
    DetachedPtr(const DetachedPtr&) {}
    DetachedPtr& operator=(const DetachedPtr& other)
    {
        if (this != &other)
            m_Ptr.reset();
        return *this;
    }
    ~DetachedPtr() = default;

    T* get() const { return m_Ptr.get(); }
    T* operator->() const { return m_Ptr.get(); }
    T& operator*() const { return *m_Ptr; }
    explicit operator bool() const { return m_Ptr != nullptr; }
    void reset(T* p = nullptr) { m_Ptr.reset(p); }

private:
    std::unique_ptr<T> m_Ptr;
};
} // namespace sparam
