#pragma once
// CFaceList, CEdgeList, CVertexList: the lists the kernel's entity queries fill. A list owns
// the handles it holds: destroying it releases every element that is editable (an element
// without the editable interface is left alone), then frees the storage.

#include "halvex/NativeKernel.h"

#include <cstddef>
#include <vector>

template <class Entity, class EditableEntity> class CKernelEntityList
{
public:
    CKernelEntityList() = default;
    ~CKernelEntityList() { Clear(); }
    CKernelEntityList(const CKernelEntityList&) = delete;
    CKernelEntityList& operator=(const CKernelEntityList&) = delete;

    size_t size() const { return m_Items.size(); }
    bool empty() const { return m_Items.empty(); }
    Entity* operator[](size_t i) const { return m_Items[i]; }
    void push_back(Entity* item) { m_Items.push_back(item); }
    void insert(size_t position, Entity* item)
    {
        m_Items.insert(m_Items.begin() + static_cast<long>(position), item);
    }
    auto begin() const { return m_Items.begin(); }
    auto end() const { return m_Items.end(); }
    // The storage the kernel's queries append to.
    std::vector<Entity*>& Items() { return m_Items; }

    // Releases every element and empties the list.
    void Clear()
    {
        for (Entity* item : m_Items)
        {
            if (auto* editable = dynamic_cast<EditableEntity*>(item))
            {
                editable->Release();
            }
        }
        m_Items.clear();
        m_Items.shrink_to_fit();
    }

private:
    std::vector<Entity*> m_Items;
};

using CFaceList = CKernelEntityList<IFace, IEditableFace>;
using CEdgeList = CKernelEntityList<IEdge, IEditableEdge>;
using CVertexList = CKernelEntityList<IVertex, IEditableVertex>;
