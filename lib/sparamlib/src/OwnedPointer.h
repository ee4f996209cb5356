#pragma once
// Assignment rules of the owned matrix and vector members of the data points.

#include "sparamlib/DeepCopyPtr.h"

#include <memory>

namespace sparam::detail
{

// Makes slot a copy of src: empties slot when src is null, assigns into an existing object,
// otherwise holds a new copy.
template <class T> void CopyOrDelete(DeepCopyPtr<T>& slot, const T* src)
{
    if (!src)
        slot.reset();
    else if (slot)
        *slot = *src;
    else
        slot.reset(new T(*src));
}

// Stores v in slot: a null v empties the slot; with copy, v is copied (into the existing
// object when there is one) and stays the caller's; without copy, the slot takes ownership.
template <class T> void CopyOrTake(DeepCopyPtr<T>& slot, T* v, bool copy)
{
    if (v == slot.get())
        return;
    if (copy && v)
        CopyOrDelete(slot, v);
    else
        slot.reset(v);
}

// CopyOrTake for a member that must have n rows: a v of another row count is ignored (and
// deleted when it was handed over); a present member keeps its identity and takes the values.
template <class T> void StoreSizedMember(DeepCopyPtr<T>& slot, T* v, bool copy, int n)
{
    if (!v)
    {
        slot.reset();
        return;
    }
    if (v == slot.get())
        return;
    std::unique_ptr<T> handedOver(copy ? nullptr : v); // an ignored or copied hand-over is deleted
    if (v->num_rows() != n)
        return;
    if (slot)
        *slot = *v; // the member keeps its identity
    else
        slot.reset(copy ? new T(*v) : handedOver.release());
}

} // namespace sparam::detail
