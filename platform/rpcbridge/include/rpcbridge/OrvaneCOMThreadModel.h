#pragma once
// Thread models of served objects.
//
// OrvaneCOMMultiThreadModel: calls run on the RPC layer's worker threads (calls of one
// causality in send order, different causalities in parallel); the object guards its state.
// OrvaneCOMSingleThreadModel: calls are queued to the thread that built the object and run
// there while that thread waits in an outgoing call or pumps its messages
// (OrvaneCOM::PumpMessages).

#include <memory>

namespace rpcbridge
{
class ThreadMailbox;
}

class IOrvaneCOMThreadModel
{
public:
    virtual ~IOrvaneCOMThreadModel() = default;
    // The owning thread's mailbox for single-thread objects; null for multi-thread objects.
    virtual std::shared_ptr<rpcbridge::ThreadMailbox> GetOwnerMailbox() const = 0;
};

class OrvaneCOMMultiThreadModel : public IOrvaneCOMThreadModel
{
public:
    std::shared_ptr<rpcbridge::ThreadMailbox> GetOwnerMailbox() const override { return nullptr; }
};

class OrvaneCOMSingleThreadModel : public IOrvaneCOMThreadModel
{
public:
    // Binds the object to the constructing thread.
    OrvaneCOMSingleThreadModel();
    std::shared_ptr<rpcbridge::ThreadMailbox> GetOwnerMailbox() const override { return m_Owner; }

private:
    std::shared_ptr<rpcbridge::ThreadMailbox> m_Owner;
};
