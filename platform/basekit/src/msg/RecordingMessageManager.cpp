#include "basekit/msg/RecordingMessageManager.h"

#include <algorithm>
#include <ostream>

namespace
{

// A queue that also keeps every message it took, in order, until a restorer drops it.
class RecordingStorageStrategy : public MessageManagerQueueStorageStrategy
{
public:
    bool StoreOrvaneMessage(const OrvaneMessage& message) override { return Record(message); }
    bool HoldOrvaneMessage(const OrvaneMessage& message) override { return Record(message); }

    std::vector<OrvaneMessage> Log() const
    {
        std::lock_guard lock(m_Mutex);
        std::vector<OrvaneMessage> out;
        out.reserve(m_Log.size());
        for (const auto& e : m_Log)
            out.push_back(e.message);
        return out;
    }

    void ClearLog()
    {
        std::lock_guard lock(m_Mutex);
        m_Log.clear();
    }

protected:
    void OnRemovedSince(std::uint64_t mark, std::thread::id poster) override
    {
        m_Log.erase(std::remove_if(m_Log.begin(), m_Log.end(),
                                   [&](const LogEntry& e) { return e.serial >= mark && e.poster == poster; }),
                    m_Log.end());
    }

private:
    bool Record(const OrvaneMessage& message)
    {
        std::unique_ptr<OrvaneMessage> copy = CloneMessage(message);
        OrvaneMessage logged(*copy);
        const std::uint64_t serial = Push(std::move(copy));
        std::lock_guard lock(m_Mutex);
        m_Log.push_back(LogEntry{std::move(logged), serial, std::this_thread::get_id()});
        return true;
    }

    struct LogEntry
    {
        OrvaneMessage message;
        std::uint64_t serial;
        std::thread::id poster;
    };
    std::vector<LogEntry> m_Log;
};

MessageRecord ToRecord(const OrvaneMessage& m)
{
    return MessageRecord{m.GetSeverity(), m.GetGroup(), m.GetTextId(), m.GetMessageId(), m.GetArgList()};
}

} // namespace

bool MessageRecord::operator==(const MessageRecord& other) const
{
    return severity == other.severity && group == other.group && textId == other.textId &&
           messageId == other.messageId && args == other.args;
}

std::ostream& operator<<(std::ostream& os, const MessageRecord& record)
{
    os << GetSeverityName(record.severity) << " (" << record.group << ", " << record.textId << ", "
       << record.messageId << ") [";
    for (size_t i = 0; i < record.args.size(); ++i)
        os << (i ? ", \"" : "\"") << record.args[i] << "\"";
    return os << "]";
}

RecordingMessageManager::RecordingMessageManager()
    : MessageManager(std::make_unique<RecordingStorageStrategy>(), nullptr)
{
}

std::vector<OrvaneMessage> RecordingMessageManager::Messages() const
{
    // Null when someone replaced the recording storage strategy.
    const auto* storage = dynamic_cast<const RecordingStorageStrategy*>(MessageManager::GetStorageStrategy());
    return storage ? storage->Log() : std::vector<OrvaneMessage>();
}

std::vector<MessageRecord> RecordingMessageManager::Records() const
{
    std::vector<MessageRecord> out;
    for (const OrvaneMessage& m : Messages())
        out.push_back(ToRecord(m));
    return out;
}

std::vector<MessageKey> RecordingMessageManager::Ids() const
{
    std::vector<MessageKey> out;
    for (const OrvaneMessage& m : Messages())
        out.emplace_back(m.GetGroup(), m.GetTextId(), m.GetMessageId());
    return out;
}

size_t RecordingMessageManager::Count() const
{
    return Messages().size();
}

size_t RecordingMessageManager::Count(MessageSeverity severity) const
{
    const auto all = Messages();
    return static_cast<size_t>(std::count_if(
        all.begin(), all.end(), [&](const OrvaneMessage& m) { return m.GetSeverity() == severity; }));
}

bool RecordingMessageManager::HasMessage(int group, int textId, int messageId) const
{
    return Find(group, textId, messageId).has_value();
}

bool RecordingMessageManager::HasMessage(MessageSeverity severity, int group, int textId, int messageId) const
{
    for (const OrvaneMessage& m : Messages())
        if (m.GetSeverity() == severity && m.GetGroup() == group && m.GetTextId() == textId &&
            m.GetMessageId() == messageId)
            return true;
    return false;
}

std::optional<MessageRecord> RecordingMessageManager::Find(int group, int textId, int messageId) const
{
    for (const OrvaneMessage& m : Messages())
        if (m.GetGroup() == group && m.GetTextId() == textId && m.GetMessageId() == messageId)
            return ToRecord(m);
    return std::nullopt;
}

std::vector<AString> RecordingMessageManager::Texts() const
{
    std::vector<AString> out;
    const MessageManagerHandlerStrategy* handler = MessageManager::GetHandlerStrategy();
    for (const OrvaneMessage& m : Messages())
        out.push_back(m.GetFormattedMessageText(handler ? handler->GetMessageLib() : nullptr));
    return out;
}

void RecordingMessageManager::Clear()
{
    if (auto* storage = dynamic_cast<RecordingStorageStrategy*>(MessageManager::GetStorageStrategy()))
        storage->ClearLog();
    ClearQMessages(0);
}
