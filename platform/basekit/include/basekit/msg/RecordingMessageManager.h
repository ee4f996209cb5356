#pragma once
// A message manager for tests: records every posted message in order.
//
//     RecordingMessageManager rec;
//     MessageManagerScope scope(rec);           // GetEngineMessageManager() is now rec
//     RunValidation();
//     EXPECT_TRUE(rec.HasMessage(4, 10024, 4023));
//     EXPECT_EQ(rec.Ids(), (std::vector<MessageKey>{{4, 10024, 4023}}));
//
// The record keeps what was posted and not dropped by a MessageQueueRestorer; handling or
// clearing the queue does not erase it (Clear does). The manager otherwise behaves as a
// queueing MessageManager.

#include "basekit/msg/MessageManager.h"

#include <iosfwd>
#include <optional>
#include <tuple>
#include <vector>

// (group, text id, message id)
using MessageKey = std::tuple<int, int, int>;

inline MessageKey KeyOf(const MessageCode& code)
{
    return {code.group, code.textId, code.messageId};
}

struct MessageRecord
{
    MessageSeverity severity = kInfoMessage;
    int group = 0;
    int textId = 0;
    int messageId = 0;
    // Arguments 0 .. highest index; empty texts where an index was not set.
    std::vector<AString> args;

    MessageKey Key() const { return {group, textId, messageId}; }
    bool operator==(const MessageRecord& other) const;
    bool operator!=(const MessageRecord& other) const { return !(*this == other); }
};

// e.g. "error (4, 10024, 4023) [\"Port1\", \"Freq\"]"
std::ostream& operator<<(std::ostream& os, const MessageRecord& record);

class RecordingMessageManager : public MessageManager
{
public:
    RecordingMessageManager();

    std::vector<MessageRecord> Records() const;
    std::vector<MessageKey> Ids() const;
    size_t Count() const;
    size_t Count(MessageSeverity severity) const;
    bool Empty() const { return Count() == 0; }
    bool HasMessage(int group, int textId, int messageId) const;
    bool HasMessage(MessageSeverity severity, int group, int textId, int messageId) const;
    // The first record with these numbers.
    std::optional<MessageRecord> Find(int group, int textId, int messageId) const;
    bool HasMessage(const MessageCode& code) const
    {
        return HasMessage(code.group, code.textId, code.messageId);
    }
    bool HasMessage(MessageSeverity severity, const MessageCode& code) const
    {
        return HasMessage(severity, code.group, code.textId, code.messageId);
    }
    std::optional<MessageRecord> Find(const MessageCode& code) const
    {
        return Find(code.group, code.textId, code.messageId);
    }
    // The recorded messages themselves (all fields).
    std::vector<OrvaneMessage> Messages() const;
    // Their texts, formatted with the handler's tables.
    std::vector<AString> Texts() const;
    // Forgets the record and empties the queue.
    void Clear();
};
