#pragma once
// MessageManager: posts, stores and hands out OrvaneMessages.
//
// Code posts through the message manager of the calling thread:
//     OrvaneMessage msg(kErrorMessage, 4, 10024, 4023);
//     msg.AddArg(name, 0);
//     GetEngineMessageManager()->AddOrvaneMessage(msg);
// or in one call: PostEngineMessage(kErrorMessage, MessageCode{4, 10024, 4023}, {name}).
//
// Where a posted message goes is the storage strategy's choice (queue, forward, drop;
// MessageManagerStrategy.h); the counting, taking and clearing operations act on its queue.
// A MessageQueueRestorer holds back the messages its thread posts while it lives: they are
// queued whatever the strategy, can be counted, and are dropped when it ends; messages queued
// before it stay. A manager may be posted to from several threads.
//
// Classes that override one AddOrvaneMessage form must bring the others back into scope
// (`using MessageManager::AddOrvaneMessage;`).

#include "basekit/msg/MessageManagerStrategy.h"
#include "basekit/msg/OrvaneMessage.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The queue a handler acts on.
class IMessageHandlerBase
{
public:
    virtual ~IMessageHandlerBase() = default;
    // Removes the `count` most recent messages; 0 empties the queue; negative: nothing.
    virtual bool ClearQMessages(int count) = 0;
    // Takes the earliest queued message (null when the queue is empty).
    virtual std::unique_ptr<OrvaneMessage> GetNextMessage() = 0;
    virtual int GetNumMessages(MessageSeverity severity) const = 0;
    virtual int GetNumMessages() const = 0;
    // Holding back (MessageQueueRestorer): from BeginMessageHold on, messages posted by the
    // calling thread are queued; EndMessageHold(mark) drops those it queued since the mark
    // and ends that hold. Holds nest; both calls must come from the same thread.
    virtual std::uint64_t BeginMessageHold() = 0;
    virtual void EndMessageHold(std::uint64_t mark) = 0;
};

class IMessageHandler : public IMessageHandlerBase
{
public:
    virtual bool HandleMessages(const OrvaneCommandContext* context = nullptr) = 0;
    virtual int ShowQueuedMessages(unsigned boxType, bool deliver, const OrvaneCommandContext* context,
                                   const AString& question) = 0;
    virtual int OrvaneMessageBox(const OrvaneMessage& message, unsigned boxType, unsigned helpId,
                                 bool stop) = 0;
    virtual int OrvaneMessageBox(const AString& text, unsigned boxType, unsigned helpId, bool stop) = 0;
};

class IMessageManager
{
public:
    virtual ~IMessageManager() = default;
    virtual bool AddOrvaneMessage(MessageSeverity severity, int group, int textId, int messageId,
                                  int kind = 6, const AString& context1 = MessageManagerStrings::kNullStr,
                                  const AString& context2 = MessageManagerStrings::kNullStr,
                                  bool flag = false) = 0;
    virtual bool AddOrvaneMessage(const OrvaneMessage& message) = 0;
    virtual AString GetFormattedMessageText(OrvaneMessage& message) = 0;
    virtual void DisplayDebugMessage(const AString& text) = 0;
    virtual IMessageHandlerBase* GetIMessageHandlerBase() = 0;
    // Text of one table entry / insertion into a format, for managers that provide their own
    // tables. The defaults report the assertion "0" and answer an empty text / false.
    virtual AString GetMessageString(int libraryId, unsigned messageId, const MessageLib* lib);
    virtual bool FormatMessageString(AString& out, const AString& format, const std::map<int, AString>& args,
                                     int count);
};

class MessageManager : public IMessageManager, public IMessageHandler
{
public:
    // A queue storage strategy and the default handler strategy.
    MessageManager();
    // Null strategies are replaced by the defaults.
    explicit MessageManager(std::unique_ptr<MessageManagerStorageStrategy> storage,
                            std::unique_ptr<MessageManagerHandlerStrategy> handler = nullptr);
    ~MessageManager() override;
    MessageManager(const MessageManager&) = delete;
    MessageManager& operator=(const MessageManager&) = delete;

    // --- posting
    // A message from its parts (the storage strategy makes the object).
    bool AddOrvaneMessage(MessageSeverity severity, int group, int textId, int messageId, int kind = 6,
                          const AString& context1 = MessageManagerStrings::kNullStr,
                          const AString& context2 = MessageManagerStrings::kNullStr,
                          bool flag = false) override;
    // A copy of the message (the caller keeps its own).
    bool AddOrvaneMessage(const OrvaneMessage& message) override;
    // Kind 6, empty contexts, flag false, the texts as arguments 0, 1, ...
    bool AddOrvaneMessage(MessageSeverity severity, int group, int textId, int messageId,
                          std::initializer_list<AString> args);
    bool AddOrvaneMessage(MessageSeverity severity, int group, int textId, int messageId,
                          const std::vector<AString>& args);
    // Same as AddOrvaneMessage(message).
    bool PostOrvaneMessage(const OrvaneMessage& message) { return AddOrvaneMessage(message); }

    AString GetFormattedMessageText(OrvaneMessage& message) override;
    void DisplayDebugMessage(const AString& text) override;
    IMessageHandlerBase* GetIMessageHandlerBase() override { return this; }

    // --- the queue
    bool ClearQMessages(int count) override;
    std::unique_ptr<OrvaneMessage> GetNextMessage() override;
    int GetNumMessages(MessageSeverity severity) const override;
    int GetNumMessages() const override;
    // Errors and fatal messages queued.
    bool HasErrors() const { return GetNumMessages(kErrorMessage) + GetNumMessages(kFatalMessage) > 0; }
    std::uint64_t BeginMessageHold() override;
    void EndMessageHold(std::uint64_t mark) override;
    // True while a MessageQueueRestorer of the calling thread holds this manager's messages.
    bool IsHoldingOnThisThread() const;

    // --- handling (forwarded to the handler strategy)
    bool HandleMessages(const OrvaneCommandContext* context = nullptr) override;
    int ShowQueuedMessages(unsigned boxType, bool deliver, const OrvaneCommandContext* context,
                           const AString& question) override;
    int OrvaneMessageBox(const OrvaneMessage& message, unsigned boxType, unsigned helpId, bool stop) override;
    int OrvaneMessageBox(const AString& text, unsigned boxType, unsigned helpId, bool stop) override;

    // --- strategies (set them before the manager is shared between threads)
    virtual MessageManagerStorageStrategy* GetStorageStrategy() { return m_pStorageStrategy.get(); }
    virtual const MessageManagerStorageStrategy* GetStorageStrategy() const
    {
        return m_pStorageStrategy.get();
    }
    virtual MessageManagerHandlerStrategy* GetHandlerStrategy() { return m_pHandlerStrategy.get(); }
    virtual const MessageManagerHandlerStrategy* GetHandlerStrategy() const
    {
        return m_pHandlerStrategy.get();
    }
    void SetStorageStrategy(std::unique_ptr<MessageManagerStorageStrategy> storage);
    void SetHandlerStrategy(std::unique_ptr<MessageManagerHandlerStrategy> handler);

private:
    std::unique_ptr<MessageManagerStorageStrategy> m_pStorageStrategy;
    std::unique_ptr<MessageManagerHandlerStrategy> m_pHandlerStrategy;
    mutable std::mutex m_HoldMutex;
    std::vector<std::pair<std::thread::id, int>> m_Holds; // thread -> hold depth
};

// The message manager of the calling thread: the one set with MessageManagerScope (or
// SetEngineMessageManager), else what the resolver answers (when one is set and answers
// non-null), else the process default. Never null.
MessageManager* GetEngineMessageManager();
// A process-wide function that finds the manager of a thread that has none set (e.g. the
// engine's manager for threads it does not start itself). Null removes it. Answers the
// previous one.
using MessageManagerResolver = MessageManager* (*)();
MessageManagerResolver SetEngineMessageManagerResolver(MessageManagerResolver resolver);
// The process default manager: a queue that keeps the latest 10000 messages.
MessageManager& GetDefaultMessageManager();
// Sets the calling thread's manager (null: the process default) and answers the previous
// setting (null when it was the default).
MessageManager* SetEngineMessageManager(MessageManager* manager);

// Posts a message of kind 6 with empty contexts to the calling thread's manager
// (GetEngineMessageManager); the texts become arguments 0, 1, ... The one posting helper for
// code that reports through the engine's messages.
void PostEngineMessage(MessageSeverity severity, const MessageCode& code,
                       const std::vector<AString>& args = {});
void PostEngineMessage(MessageSeverity severity, const MessageCode& code,
                       std::initializer_list<AString> args);

// Makes a manager the calling thread's current one for the scope's lifetime.
class MessageManagerScope
{
public:
    explicit MessageManagerScope(MessageManager& manager) : m_pPrevious(SetEngineMessageManager(&manager)) {}
    ~MessageManagerScope() { SetEngineMessageManager(m_pPrevious); }
    MessageManagerScope(const MessageManagerScope&) = delete;
    MessageManagerScope& operator=(const MessageManagerScope&) = delete;

private:
    MessageManager* m_pPrevious;
};

// Holds back the messages that its thread posts to a handler while it lives and drops them
// when it ends; messages queued before it, and those of other threads, stay. Must end on the
// thread that made it.
class MessageQueueRestorer
{
public:
    // On the calling thread's manager (GetEngineMessageManager).
    MessageQueueRestorer();
    // A null handler makes a restorer that does nothing.
    explicit MessageQueueRestorer(IMessageHandlerBase* handler);
    explicit MessageQueueRestorer(MessageManager& manager)
        : MessageQueueRestorer(manager.GetIMessageHandlerBase())
    {
    }
    ~MessageQueueRestorer() { Restore(); }
    MessageQueueRestorer(const MessageQueueRestorer&) = delete;
    MessageQueueRestorer& operator=(const MessageQueueRestorer&) = delete;

    // Drops the held messages and ends the hold now; later calls and the destructor do nothing.
    void Restore();

private:
    IMessageHandlerBase* m_pHandler;
    std::uint64_t m_Mark = 0;
    std::thread::id m_Thread;
};
