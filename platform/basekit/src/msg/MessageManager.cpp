#include "basekit/msg/MessageManager.h"

#include "basekit/diag/Assert.h"

#include <algorithm>
#include <atomic>

// ---------------------------------------------------------------- IMessageManager defaults

AString IMessageManager::GetMessageString(int /*libraryId*/, unsigned /*messageId*/,
                                          const MessageLib* /*lib*/)
{
    BK_ASSERT_MSG(false, "0");
    return MessageManagerStrings::kNullStr;
}

bool IMessageManager::FormatMessageString(AString& /*out*/, const AString& /*format*/,
                                          const std::map<int, AString>& /*args*/, int /*count*/)
{
    BK_ASSERT_MSG(false, "0");
    return false;
}

// ---------------------------------------------------------------- MessageManager

MessageManager::MessageManager() : MessageManager(nullptr, nullptr) {}

MessageManager::MessageManager(std::unique_ptr<MessageManagerStorageStrategy> storage,
                               std::unique_ptr<MessageManagerHandlerStrategy> handler)
    : m_pStorageStrategy(storage ? std::move(storage)
                                 : std::make_unique<MessageManagerQueueStorageStrategy>()),
      m_pHandlerStrategy(handler ? std::move(handler) : std::make_unique<MessageManagerHandlerStrategy>())
{
}

MessageManager::~MessageManager() = default;

void MessageManager::SetStorageStrategy(std::unique_ptr<MessageManagerStorageStrategy> storage)
{
    m_pStorageStrategy =
        storage ? std::move(storage) : std::make_unique<MessageManagerQueueStorageStrategy>();
}

void MessageManager::SetHandlerStrategy(std::unique_ptr<MessageManagerHandlerStrategy> handler)
{
    m_pHandlerStrategy = handler ? std::move(handler) : std::make_unique<MessageManagerHandlerStrategy>();
}

bool MessageManager::AddOrvaneMessage(MessageSeverity severity, int group, int textId, int messageId,
                                      int kind, const AString& context1, const AString& context2, bool flag)
{
    MessageManagerStorageStrategy* storage = GetStorageStrategy();
    if (!storage)
        return false;
    std::unique_ptr<OrvaneMessage> message =
        storage->CreateOrvaneMessage(severity, group, textId, messageId, kind, context1, context2, flag);
    if (!message)
        return false;
    return AddOrvaneMessage(*message);
}

bool MessageManager::AddOrvaneMessage(const OrvaneMessage& message)
{
    MessageManagerStorageStrategy* storage = GetStorageStrategy();
    if (!storage)
        return false;
    if (IsHoldingOnThisThread())
        return storage->HoldOrvaneMessage(message);
    return storage->StoreOrvaneMessage(message);
}

bool MessageManager::AddOrvaneMessage(MessageSeverity severity, int group, int textId, int messageId,
                                      std::initializer_list<AString> args)
{
    OrvaneMessage message(severity, group, textId, messageId);
    int index = 0;
    for (const AString& arg : args)
        message.AddArg(arg, index++);
    return AddOrvaneMessage(message);
}

bool MessageManager::AddOrvaneMessage(MessageSeverity severity, int group, int textId, int messageId,
                                      const std::vector<AString>& args)
{
    OrvaneMessage message(severity, group, textId, messageId);
    for (size_t i = 0; i < args.size() && i <= static_cast<size_t>(ArgumentManager::kMaxArgIndex); ++i)
        message.AddArg(args[i], static_cast<int>(i));
    return AddOrvaneMessage(message);
}

AString MessageManager::GetFormattedMessageText(OrvaneMessage& message)
{
    MessageManagerHandlerStrategy* handler = GetHandlerStrategy();
    return handler ? handler->GetFormattedMessageText(message) : message.GetFormattedMessageText();
}

void MessageManager::DisplayDebugMessage(const AString& text)
{
    if (MessageManagerHandlerStrategy* handler = GetHandlerStrategy())
        handler->DisplayDebugMessage(text);
}

bool MessageManager::ClearQMessages(int count)
{
    MessageManagerStorageStrategy* storage = GetStorageStrategy();
    return storage ? storage->ClearQMessages(count) : false;
}

std::unique_ptr<OrvaneMessage> MessageManager::GetNextMessage()
{
    MessageManagerStorageStrategy* storage = GetStorageStrategy();
    return storage ? storage->PopEarliestMessage() : nullptr;
}

int MessageManager::GetNumMessages(MessageSeverity severity) const
{
    const MessageManagerStorageStrategy* storage = GetStorageStrategy();
    return storage ? storage->GetNumMessages(severity) : 0;
}

int MessageManager::GetNumMessages() const
{
    const MessageManagerStorageStrategy* storage = GetStorageStrategy();
    return storage ? storage->GetNumMessages() : 0;
}

std::uint64_t MessageManager::BeginMessageHold()
{
    const auto self = std::this_thread::get_id();
    {
        std::lock_guard lock(m_HoldMutex);
        auto it =
            std::find_if(m_Holds.begin(), m_Holds.end(), [&](const auto& h) { return h.first == self; });
        if (it == m_Holds.end())
            m_Holds.emplace_back(self, 1);
        else
            ++it->second;
    }
    const MessageManagerStorageStrategy* storage = GetStorageStrategy();
    return storage ? storage->GetQueueMark() : 0;
}

void MessageManager::EndMessageHold(std::uint64_t mark)
{
    const auto self = std::this_thread::get_id();
    if (MessageManagerStorageStrategy* storage = GetStorageStrategy())
        storage->RemoveMessagesSince(mark, self);
    std::lock_guard lock(m_HoldMutex);
    auto it = std::find_if(m_Holds.begin(), m_Holds.end(), [&](const auto& h) { return h.first == self; });
    if (!BK_ASSERT_MSG(it != m_Holds.end(), "message hold ended on a thread that holds none"))
        return;
    if (--it->second == 0)
        m_Holds.erase(it);
}

bool MessageManager::IsHoldingOnThisThread() const
{
    const auto self = std::this_thread::get_id();
    std::lock_guard lock(m_HoldMutex);
    return std::any_of(m_Holds.begin(), m_Holds.end(), [&](const auto& h) { return h.first == self; });
}

bool MessageManager::HandleMessages(const OrvaneCommandContext* context)
{
    MessageManagerHandlerStrategy* handler = GetHandlerStrategy();
    MessageManagerStorageStrategy* storage = GetStorageStrategy();
    return handler && storage ? handler->HandleMessages(context, *storage) : false;
}

int MessageManager::ShowQueuedMessages(unsigned boxType, bool deliver, const OrvaneCommandContext* context,
                                       const AString& question)
{
    MessageManagerHandlerStrategy* handler = GetHandlerStrategy();
    MessageManagerStorageStrategy* storage = GetStorageStrategy();
    return handler && storage ? handler->ShowQueuedMessages(boxType, *storage, deliver, context, question)
                              : 0;
}

int MessageManager::OrvaneMessageBox(const OrvaneMessage& message, unsigned boxType, unsigned helpId,
                                     bool stop)
{
    MessageManagerHandlerStrategy* handler = GetHandlerStrategy();
    return handler ? handler->OrvaneMessageBox(message, boxType, helpId, stop) : 0;
}

int MessageManager::OrvaneMessageBox(const AString& text, unsigned boxType, unsigned helpId, bool stop)
{
    MessageManagerHandlerStrategy* handler = GetHandlerStrategy();
    return handler ? handler->OrvaneMessageBox(text, boxType, helpId, stop) : 0;
}

// ---------------------------------------------------------------- current manager of a thread

namespace
{

thread_local MessageManager* t_pCurrentManager = nullptr;
std::atomic<MessageManagerResolver> g_Resolver{nullptr};

} // namespace

MessageManager& GetDefaultMessageManager()
{
    // Never destroyed: threads may post while the process shuts down.
    static MessageManager* manager =
        new MessageManager(std::make_unique<MessageManagerQueueStorageStrategy>(10000), nullptr);
    return *manager;
}

void PostEngineMessage(MessageSeverity severity, const MessageCode& code, const std::vector<AString>& args)
{
    OrvaneMessage message(severity, code);
    for (size_t i = 0; i < args.size(); ++i)
        message.AddArg(args[i], static_cast<int>(i));
    GetEngineMessageManager()->AddOrvaneMessage(message);
}

void PostEngineMessage(MessageSeverity severity, const MessageCode& code, std::initializer_list<AString> args)
{
    PostEngineMessage(severity, code, std::vector<AString>(args));
}

MessageManager* GetEngineMessageManager()
{
    if (t_pCurrentManager)
        return t_pCurrentManager;
    if (const MessageManagerResolver resolver = g_Resolver.load(std::memory_order_acquire))
        if (MessageManager* manager = resolver())
            return manager;
    return &GetDefaultMessageManager();
}

MessageManagerResolver SetEngineMessageManagerResolver(MessageManagerResolver resolver)
{
    return g_Resolver.exchange(resolver, std::memory_order_acq_rel);
}

MessageManager* SetEngineMessageManager(MessageManager* manager)
{
    MessageManager* previous = t_pCurrentManager;
    t_pCurrentManager = manager;
    return previous;
}

// ---------------------------------------------------------------- MessageQueueRestorer

MessageQueueRestorer::MessageQueueRestorer()
    : MessageQueueRestorer(GetEngineMessageManager()->GetIMessageHandlerBase())
{
}

MessageQueueRestorer::MessageQueueRestorer(IMessageHandlerBase* handler)
    : m_pHandler(handler), m_Thread(std::this_thread::get_id())
{
    if (m_pHandler)
        m_Mark = m_pHandler->BeginMessageHold();
}

void MessageQueueRestorer::Restore()
{
    if (!m_pHandler)
        return;
    IMessageHandlerBase* handler = m_pHandler;
    m_pHandler = nullptr;
    if (!BK_ASSERT_MSG(m_Thread == std::this_thread::get_id(),
                       "MessageQueueRestorer ended on another thread"))
        return;
    handler->EndMessageHold(m_Mark);
}
