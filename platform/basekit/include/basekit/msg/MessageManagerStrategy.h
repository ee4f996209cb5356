#pragma once
// The two strategies of a MessageManager.
//
// The storage strategy decides where a posted message goes: the queue strategy keeps a copy
// in posting order, the forward strategy hands it to a function (and may keep a copy), the
// drop strategy throws it away. All of them can still queue messages that a
// MessageQueueRestorer holds back (HoldOrvaneMessage), so that the restorer can drop them.
//
// The handler strategy decides what happens when the queue is handled, shown or a message box
// is asked for. The platform's default has no user to ask: it hands each message to a deliver
// function when one is set, writes boxes to a log stream when one is set, and answers 0.
//
// Every operation of the queue strategies is safe to call from several threads.

#include "basekit/msg/OrvaneMessage.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <thread>

class MessageLib;
// The project/editor context of the command that produced messages (desktop side).
class OrvaneCommandContext;

class MessageManagerStorageStrategy
{
public:
    virtual ~MessageManagerStorageStrategy() = default;

    // Takes a posted message (queue, forward or drop it). True when it was taken.
    virtual bool StoreOrvaneMessage(const OrvaneMessage& message) = 0;
    // Queues a copy whatever StoreOrvaneMessage would do (messages held back by a restorer).
    virtual bool HoldOrvaneMessage(const OrvaneMessage& message) = 0;
    // Removes the `count` most recent queued messages; 0 empties the queue. False for a
    // negative count (nothing is removed).
    virtual bool ClearQMessages(int count) = 0;
    // Takes the earliest queued message out of the queue (null when it is empty).
    virtual std::unique_ptr<OrvaneMessage> PopEarliestMessage() = 0;
    // Takes the earliest (true) or the latest (false) message out of the queue.
    virtual std::unique_ptr<OrvaneMessage> PopMessage(bool earliest) = 0;
    // Appends an owned message to the queue.
    virtual void PushMessage(std::unique_ptr<OrvaneMessage> message) = 0;
    // The queued message at `index` (null past the end). The pointer stays valid only while
    // the queue is not changed; with several threads use ForEachMessage or CopyMessageAtIndex.
    virtual const OrvaneMessage* GetMessageAtIndex(int index) const = 0;
    virtual std::unique_ptr<OrvaneMessage> CopyMessageAtIndex(int index) const = 0;
    // Calls `fn` for every queued message in order, with the queue locked (fn must not post
    // to or change this queue).
    virtual void ForEachMessage(const std::function<void(const OrvaneMessage&)>& fn) const = 0;
    virtual int GetNumMessages(MessageSeverity severity) const = 0;
    virtual int GetNumMessages() const = 0;

    // The copy the queue keeps of a stored message, and the object made for a message posted
    // from its parts.
    virtual std::unique_ptr<OrvaneMessage> CloneMessage(const OrvaneMessage& message) const;
    virtual std::unique_ptr<OrvaneMessage> CreateOrvaneMessage(MessageSeverity severity, int group,
                                                               int textId, int messageId, int kind,
                                                               const AString& context1,
                                                               const AString& context2, bool flag) const;

    // Queue marks (used by MessageQueueRestorer): every queued message gets a serial number;
    // GetQueueMark is the serial the next message will get; RemoveMessagesSince removes the
    // messages queued by thread `poster` with a serial >= mark and answers how many.
    virtual std::uint64_t GetQueueMark() const = 0;
    virtual int RemoveMessagesSince(std::uint64_t mark, std::thread::id poster) = 0;
};

class MessageManagerQueueStorageStrategy : public MessageManagerStorageStrategy
{
public:
    // maxMessages > 0 bounds the queue: beyond it the earliest messages are discarded.
    explicit MessageManagerQueueStorageStrategy(size_t maxMessages = 0) : m_MaxMessages(maxMessages) {}
    ~MessageManagerQueueStorageStrategy() override = default;

    bool StoreOrvaneMessage(const OrvaneMessage& message) override;
    bool HoldOrvaneMessage(const OrvaneMessage& message) override;
    bool ClearQMessages(int count) override;
    std::unique_ptr<OrvaneMessage> PopEarliestMessage() override { return PopMessage(true); }
    std::unique_ptr<OrvaneMessage> PopMessage(bool earliest) override;
    void PushMessage(std::unique_ptr<OrvaneMessage> message) override;
    const OrvaneMessage* GetMessageAtIndex(int index) const override;
    std::unique_ptr<OrvaneMessage> CopyMessageAtIndex(int index) const override;
    void ForEachMessage(const std::function<void(const OrvaneMessage&)>& fn) const override;
    int GetNumMessages(MessageSeverity severity) const override;
    int GetNumMessages() const override;
    std::uint64_t GetQueueMark() const override;
    int RemoveMessagesSince(std::uint64_t mark, std::thread::id poster) override;

    size_t GetMaxMessages() const;
    void SetMaxMessages(size_t maxMessages);
    // Messages discarded because the queue was full.
    size_t GetNumDiscarded() const;

protected:
    // Queues an owned message and answers its serial.
    std::uint64_t Push(std::unique_ptr<OrvaneMessage> message);
    // Called with the queue locked after entries were removed by RemoveMessagesSince.
    virtual void OnRemovedSince(std::uint64_t /*mark*/, std::thread::id /*poster*/) {}

    struct Entry
    {
        std::unique_ptr<OrvaneMessage> message;
        std::uint64_t serial = 0;
        std::thread::id poster;
    };

    mutable std::mutex m_Mutex;
    std::deque<Entry> m_Queue;
    std::uint64_t m_NextSerial = 1;
    size_t m_MaxMessages = 0;
    size_t m_NumDiscarded = 0;
};

// Hands every posted message to a function; with keepCopy also queues it.
class MessageManagerForwardStorageStrategy : public MessageManagerQueueStorageStrategy
{
public:
    using Sink = std::function<void(const OrvaneMessage&)>;
    explicit MessageManagerForwardStorageStrategy(Sink sink, bool keepCopy = false);
    bool StoreOrvaneMessage(const OrvaneMessage& message) override;

private:
    Sink m_Sink;
    bool m_KeepCopy;
};

// Drops every posted message (only counts them).
class MessageManagerDropStorageStrategy : public MessageManagerQueueStorageStrategy
{
public:
    bool StoreOrvaneMessage(const OrvaneMessage& message) override;
    size_t GetNumDropped() const;

private:
    size_t m_NumDropped = 0;
};

class MessageManagerHandlerStrategy
{
public:
    using DeliverFunction = std::function<void(const OrvaneMessage&, const OrvaneCommandContext*)>;

    // lib: the text tables used to format messages (null: MessageLib::Default()).
    explicit MessageManagerHandlerStrategy(const MessageLib* lib = nullptr) : m_pMsgLib(lib) {}
    virtual ~MessageManagerHandlerStrategy() = default;

    virtual AString GetFormattedMessageText(OrvaneMessage& message);
    // A message box with the text, no buttons, the stop flag set.
    virtual void DisplayDebugMessage(const AString& text);
    // Hands every queued message, earliest first, to the deliver function (when set), then
    // empties the queue. Messages posted while delivering are delivered in the same pass.
    virtual bool HandleMessages(const OrvaneCommandContext* context, MessageManagerStorageStrategy& storage);
    // One box with every queued message (most severe first, each line with its severity
    // prefix when severities are mixed) and the question; delivers when asked; empties the
    // queue. 0 when the queue is empty (no box). Otherwise the box's answer.
    virtual int ShowQueuedMessages(unsigned boxType, MessageManagerStorageStrategy& storage, bool deliver,
                                   const OrvaneCommandContext* context, const AString& question);
    virtual int OrvaneMessageBox(const OrvaneMessage& message, unsigned boxType, unsigned helpId, bool stop);
    // No user to ask: writes "[error] " (icon 0x10), "[warning] " (0x30) or nothing, then the
    // text, to the log stream when one is set, and answers 0.
    virtual int OrvaneMessageBox(const AString& text, unsigned boxType, unsigned helpId, bool stop);

    void SetDeliverFunction(DeliverFunction deliver);
    void SetLogStream(std::ostream* log);
    void SetMessageLib(const MessageLib* lib) { m_pMsgLib = lib; }
    const MessageLib* GetMessageLib() const { return m_pMsgLib; }

    // "[warning] ", "[error] " (error and fatal), "[info] ", "[?] ", "" for other values.
    static const char* GetSeverityPrefix(MessageSeverity severity);

protected:
    const MessageLib* m_pMsgLib = nullptr;
    std::mutex m_Mutex; // guards the two members below
    DeliverFunction m_Deliver;
    std::ostream* m_pLog = nullptr;
};
