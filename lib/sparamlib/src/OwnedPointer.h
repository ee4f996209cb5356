#pragma once
// Assignment rules of the owned matrix and vector members of the data points.

namespace sparam::detail
{

// Makes dst a copy of src: deletes dst when src is null, assigns into an existing dst,
// otherwise allocates a copy.
template <class T> void CopyOrDelete(T*& dst, const T* src)
{
    if (!src)
    {
        delete dst;
        dst = nullptr;
    }
    else if (dst)
        *dst = *src;
    else
        dst = new T(*src);
}

// Stores v in slot: a null v deletes the slot; with copy, v is copied (into the existing
// object when there is one) and stays the caller's; without copy, the slot takes ownership.
template <class T> void CopyOrTake(T*& slot, T* v, bool copy)
{
    if (!v)
    {
        delete slot;
        slot = nullptr;
    }
    else if (slot == v)
        return;
    else if (copy)
    {
        if (slot)
            *slot = *v;
        else
            slot = new T(*v);
    }
    else
    {
        delete slot;
        slot = v;
    }
}

} // namespace sparam::detail
