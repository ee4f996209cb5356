#include "basekit/msg/MessageManagerStrategy.h"

#include "basekit/msg/MessageLib.h"

#include <algorithm>
#include <ostream>
#include <vector>

// ---------------------------------------------------------------- storage strategy base

std::unique_ptr<OrvaneMessage> MessageManagerStorageStrategy::CloneMessage(const OrvaneMessage& message) const
{
    return message.Clone();
}

std::unique_ptr<OrvaneMessage>
MessageManagerStorageStrategy::CreateOrvaneMessage(MessageSeverity severity, int group, int textId,
                                                   int messageId, int kind, const AString& context1,
                                                   const AString& context2, bool flag) const
{
    return std::make_unique<OrvaneMessage>(severity, group, textId, messageId, kind, context1, context2,
                                           flag);
}

// ---------------------------------------------------------------- queue

std::uint64_t MessageManagerQueueStorageStrategy::Push(std::unique_ptr<OrvaneMessage> message)
{
    if (!message)
        return 0;
    std::lock_guard lock(m_Mutex);
    const std::uint64_t serial = m_NextSerial++;
    m_Queue.push_back(Entry{std::move(message), serial, std::this_thread::get_id()});
    while (m_MaxMessages > 0 && m_Queue.size() > m_MaxMessages)
    {
        m_Queue.pop_front();
        ++m_NumDiscarded;
    }
    return serial;
}

bool MessageManagerQueueStorageStrategy::StoreOrvaneMessage(const OrvaneMessage& message)
{
    Push(CloneMessage(message));
    return true;
}

bool MessageManagerQueueStorageStrategy::HoldOrvaneMessage(const OrvaneMessage& message)
{
    Push(CloneMessage(message));
    return true;
}

void MessageManagerQueueStorageStrategy::PushMessage(std::unique_ptr<OrvaneMessage> message)
{
    Push(std::move(message));
}

bool MessageManagerQueueStorageStrategy::ClearQMessages(int count)
{
    if (count < 0)
        return false;
    std::lock_guard lock(m_Mutex);
    if (count == 0 || static_cast<size_t>(count) >= m_Queue.size())
        m_Queue.clear();
    else
        m_Queue.erase(m_Queue.end() - count, m_Queue.end());
    return true;
}

std::unique_ptr<OrvaneMessage> MessageManagerQueueStorageStrategy::PopMessage(bool earliest)
{
    std::lock_guard lock(m_Mutex);
    if (m_Queue.empty())
        return nullptr;
    std::unique_ptr<OrvaneMessage> out;
    if (earliest)
    {
        out = std::move(m_Queue.front().message);
        m_Queue.pop_front();
    }
    else
    {
        out = std::move(m_Queue.back().message);
        m_Queue.pop_back();
    }
    return out;
}

const OrvaneMessage* MessageManagerQueueStorageStrategy::GetMessageAtIndex(int index) const
{
    std::lock_guard lock(m_Mutex);
    if (index < 0 || static_cast<size_t>(index) >= m_Queue.size())
        return nullptr;
    return m_Queue[static_cast<size_t>(index)].message.get();
}

std::unique_ptr<OrvaneMessage> MessageManagerQueueStorageStrategy::CopyMessageAtIndex(int index) const
{
    std::lock_guard lock(m_Mutex);
    if (index < 0 || static_cast<size_t>(index) >= m_Queue.size())
        return nullptr;
    return m_Queue[static_cast<size_t>(index)].message->Clone();
}

void MessageManagerQueueStorageStrategy::ForEachMessage(
    const std::function<void(const OrvaneMessage&)>& fn) const
{
    std::lock_guard lock(m_Mutex);
    for (const Entry& e : m_Queue)
        fn(*e.message);
}

int MessageManagerQueueStorageStrategy::GetNumMessages(MessageSeverity severity) const
{
    std::lock_guard lock(m_Mutex);
    return static_cast<int>(std::count_if(m_Queue.begin(), m_Queue.end(),
                                          [&](const Entry& e)
                                          { return e.message->GetSeverity() == severity; }));
}

int MessageManagerQueueStorageStrategy::GetNumMessages() const
{
    std::lock_guard lock(m_Mutex);
    return static_cast<int>(m_Queue.size());
}

std::uint64_t MessageManagerQueueStorageStrategy::GetQueueMark() const
{
    std::lock_guard lock(m_Mutex);
    return m_NextSerial;
}

int MessageManagerQueueStorageStrategy::RemoveMessagesSince(std::uint64_t mark, std::thread::id poster)
{
    std::lock_guard lock(m_Mutex);
    const size_t before = m_Queue.size();
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                 [&](const Entry& e) { return e.serial >= mark && e.poster == poster; }),
                  m_Queue.end());
    OnRemovedSince(mark, poster);
    return static_cast<int>(before - m_Queue.size());
}

size_t MessageManagerQueueStorageStrategy::GetMaxMessages() const
{
    std::lock_guard lock(m_Mutex);
    return m_MaxMessages;
}

void MessageManagerQueueStorageStrategy::SetMaxMessages(size_t maxMessages)
{
    std::lock_guard lock(m_Mutex);
    m_MaxMessages = maxMessages;
    while (m_MaxMessages > 0 && m_Queue.size() > m_MaxMessages)
    {
        m_Queue.pop_front();
        ++m_NumDiscarded;
    }
}

size_t MessageManagerQueueStorageStrategy::GetNumDiscarded() const
{
    std::lock_guard lock(m_Mutex);
    return m_NumDiscarded;
}

// ---------------------------------------------------------------- forward and drop

MessageManagerForwardStorageStrategy::MessageManagerForwardStorageStrategy(Sink sink, bool keepCopy)
    : m_Sink(std::move(sink)), m_KeepCopy(keepCopy)
{
}

bool MessageManagerForwardStorageStrategy::StoreOrvaneMessage(const OrvaneMessage& message)
{
    // The sink runs without the queue locked: it may post again.
    if (m_Sink)
        m_Sink(message);
    if (m_KeepCopy)
        Push(CloneMessage(message));
    return true;
}

bool MessageManagerDropStorageStrategy::StoreOrvaneMessage(const OrvaneMessage& /*message*/)
{
    std::lock_guard lock(m_Mutex);
    ++m_NumDropped;
    return true;
}

size_t MessageManagerDropStorageStrategy::GetNumDropped() const
{
    std::lock_guard lock(m_Mutex);
    return m_NumDropped;
}

// ---------------------------------------------------------------- handler strategy

const char* MessageManagerHandlerStrategy::GetSeverityPrefix(MessageSeverity severity)
{
    switch (severity)
    {
    case kWarningMessage:
        return "[warning] ";
    case kErrorMessage:
    case kFatalMessage:
        return "[error] ";
    case kInfoMessage:
        return "[info] ";
    case kQuestionMessage:
        return "[?] ";
    }
    return "";
}

AString MessageManagerHandlerStrategy::GetFormattedMessageText(OrvaneMessage& message)
{
    return message.GetFormattedMessageText(m_pMsgLib);
}

void MessageManagerHandlerStrategy::DisplayDebugMessage(const AString& text)
{
    OrvaneMessageBox(text, 0, 0, true);
}

void MessageManagerHandlerStrategy::SetDeliverFunction(DeliverFunction deliver)
{
    std::lock_guard lock(m_Mutex);
    m_Deliver = std::move(deliver);
}

void MessageManagerHandlerStrategy::SetLogStream(std::ostream* log)
{
    std::lock_guard lock(m_Mutex);
    m_pLog = log;
}

bool MessageManagerHandlerStrategy::HandleMessages(const OrvaneCommandContext* context,
                                                   MessageManagerStorageStrategy& storage)
{
    DeliverFunction deliver;
    {
        std::lock_guard lock(m_Mutex);
        deliver = m_Deliver;
    }
    // Deliver earliest first; messages posted while delivering come in the same pass. The
    // bound keeps a deliver function that always posts again from looping forever.
    const long limit = 2L * storage.GetNumMessages() + 100000L;
    for (long n = 0; n < limit; ++n)
    {
        std::unique_ptr<OrvaneMessage> message = storage.PopEarliestMessage();
        if (!message)
            break;
        if (deliver)
            deliver(*message, context);
    }
    storage.ClearQMessages(0);
    return true;
}

int MessageManagerHandlerStrategy::ShowQueuedMessages(unsigned boxType,
                                                      MessageManagerStorageStrategy& storage, bool deliver,
                                                      const OrvaneCommandContext* context,
                                                      const AString& question)
{
    std::vector<std::unique_ptr<OrvaneMessage>> messages;
    storage.ForEachMessage([&](const OrvaneMessage& m) { messages.push_back(m.Clone()); });
    if (messages.empty())
        return 0;

    // Rank: info < warning < question < error < fatal; other values rank lowest.
    auto rank = [](MessageSeverity s)
    {
        switch (s)
        {
        case kInfoMessage:
            return 1;
        case kWarningMessage:
            return 2;
        case kQuestionMessage:
            return 3;
        case kErrorMessage:
            return 4;
        case kFatalMessage:
            return 5;
        }
        return 0;
    };
    bool mixed = false;
    for (const auto& m : messages)
        mixed = mixed || m->GetSeverity() != messages.front()->GetSeverity();
    std::stable_sort(messages.begin(), messages.end(),
                     [&](const auto& a, const auto& b)
                     { return rank(a->GetSeverity()) > rank(b->GetSeverity()); });

    AString text;
    for (const auto& m : messages)
    {
        if (mixed)
            text += GetSeverityPrefix(m->GetSeverity());
        text += GetFormattedMessageText(*m);
        text += "\n";
    }
    if (!question.empty())
        text += "\n" + question;

    unsigned icon = 0x40;
    switch (messages.front()->GetSeverity())
    {
    case kWarningMessage:
        icon = 0x30;
        break;
    case kErrorMessage:
    case kFatalMessage:
        icon = 0x10;
        break;
    case kQuestionMessage:
        icon = 0x20;
        break;
    default:
        break;
    }
    const int result = OrvaneMessageBox(text, (boxType & ~0x70u) | icon, 0, true);
    if (deliver)
        HandleMessages(context, storage);
    storage.ClearQMessages(0);
    return result;
}

int MessageManagerHandlerStrategy::OrvaneMessageBox(const OrvaneMessage& message, unsigned boxType,
                                                    unsigned helpId, bool stop)
{
    OrvaneMessage copy(message);
    return OrvaneMessageBox(GetFormattedMessageText(copy), boxType, helpId, stop);
}

int MessageManagerHandlerStrategy::OrvaneMessageBox(const AString& text, unsigned boxType,
                                                    unsigned /*helpId*/, bool /*stop*/)
{
    std::lock_guard lock(m_Mutex);
    if (m_pLog)
    {
        const unsigned icon = boxType & 0xF0u;
        if (icon == 0x10)
            *m_pLog << "[error] ";
        else if (icon == 0x30)
            *m_pLog << "[warning] ";
        *m_pLog << text << std::endl;
    }
    return 0;
}
