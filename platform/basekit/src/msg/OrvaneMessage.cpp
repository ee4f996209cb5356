#include "basekit/msg/OrvaneMessage.h"

#include "basekit/diag/Assert.h"
#include "basekit/msg/MessageFormatter.h"
#include "basekit/msg/MessageLib.h"

#include "basekit/io/DataExchange.h"
#include "basekit/io/DoubleFormat.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

const char* GetSeverityName(MessageSeverity severity)
{
    switch (severity)
    {
    case kWarningMessage:
        return "warning";
    case kErrorMessage:
        return "error";
    case kInfoMessage:
        return "info";
    case kQuestionMessage:
        return "question";
    case kFatalMessage:
        return "fatal";
    }
    return "unknown";
}

void ArgumentManager::AddArg(const AString& text, int index)
{
    if (!BK_ASSERT_MSG(index >= 0 && index <= kMaxArgIndex, "message argument index in 0..98"))
        return;
    m_Args[index] = text;
}

void ArgumentManager::AddArg(double value, int index)
{
    AddArg(io::FormatDouble(value, io::DoubleFormat{}), index);
}

const AString* ArgumentManager::FindArg(int index) const
{
    const auto it = m_Args.find(index);
    return it == m_Args.end() ? nullptr : &it->second;
}

AString ArgumentManager::GetArg(int index) const
{
    const AString* arg = FindArg(index);
    return arg ? *arg : AString();
}

std::vector<AString> ArgumentManager::GetArgList() const
{
    std::vector<AString> out(static_cast<size_t>(GetArgCount()));
    for (const auto& [index, text] : m_Args)
        out[static_cast<size_t>(index)] = text;
    return out;
}

OrvaneMessage::OrvaneMessage(MessageSeverity severity, int group, int textId, int messageId, int kind,
                             const AString& context1, const AString& context2, bool flag, int option)
    : m_Severity(severity), m_Group(group), m_TextId(textId), m_MessageId(messageId), m_Kind(kind),
      m_Context1(context1), m_Context2(context2), m_Flag(flag), m_Option(option)
{
}

bool OrvaneMessage::BuildMessage(AString& out, const MessageLib* lib) const
{
    const MessageLib& table = lib ? *lib : MessageLib::Default();
    AString format;
    if (!table.GetText(m_Group, m_TextId, format))
    {
        out = GetFallbackText();
        return false;
    }
    out = MessageFormatter::Format(format, *this);
    return true;
}

AString OrvaneMessage::GetFormattedMessageText(const MessageLib* lib) const
{
    if (HasMessageText())
        return m_MessageText;
    AString text;
    BuildMessage(text, lib);
    return text;
}

AString OrvaneMessage::GetFallbackText() const
{
    AString text("Message " + std::to_string(m_TextId) + " of group " + std::to_string(m_Group) + " (id " +
                 std::to_string(m_MessageId) + ")");
    if (!m_Args.empty())
    {
        text += "; arguments:";
        for (const auto& [index, arg] : m_Args)
            text += " %" + std::to_string(index + 1) + "=\"" + arg + "\"";
    }
    return text;
}

bool OrvaneMessage::operator==(const OrvaneMessage& other) const
{
    return ArgumentManager::operator==(other) && m_Severity == other.m_Severity && m_Group == other.m_Group &&
           m_TextId == other.m_TextId && m_MessageId == other.m_MessageId && m_Kind == other.m_Kind &&
           m_Context1 == other.m_Context1 && m_Context2 == other.m_Context2 && m_Flag == other.m_Flag &&
           m_Option == other.m_Option && m_MessageText == other.m_MessageText &&
           m_HasAction == other.m_HasAction && m_ElementType == other.m_ElementType &&
           m_ActionParam1 == other.m_ActionParam1 && m_ActionParam2 == other.m_ActionParam2 &&
           m_Answer == other.m_Answer;
}

namespace
{

// Optional keys: a missing key keeps the default and is not an error.
io::ReadError Optional(io::ReadError r)
{
    return r == io::kMissing ? io::kNoError : r;
}

} // namespace

io::ReadError OrvaneMessage::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    int severity = static_cast<int>(m_Severity);
    const io::ReadError severityResult =
        io::DoDataExchange(block, reading, MessageManagerStrings::kSeverity, severity);
    if (reading && severityResult == io::kNoError)
        m_Severity = static_cast<MessageSeverity>(severity);
    result += severityResult;
    result += io::DoDataExchange(block, reading, "Group", m_Group);
    result += io::DoDataExchange(block, reading, "TextID", m_TextId);
    result += io::DoDataExchange(block, reading, "MessageID", m_MessageId);
    result += Optional(io::DoDataExchange(block, reading, "Kind", m_Kind));
    result += Optional(io::DoDataExchange(block, reading, "Context1", m_Context1));
    result += Optional(io::DoDataExchange(block, reading, "Context2", m_Context2));
    result += Optional(io::DoDataExchange(block, reading, "Flag", m_Flag));
    result += Optional(io::DoDataExchange(block, reading, "Option", m_Option));
    result += Optional(io::DoDataExchange(block, reading, "Text", m_MessageText));
    result += Optional(io::DoDataExchange(block, reading, "HasAction", m_HasAction));
    result += Optional(io::DoDataExchange(block, reading, "ElementType", m_ElementType));
    result += Optional(io::DoDataExchange(block, reading, "ActionParam1", m_ActionParam1));
    result += Optional(io::DoDataExchange(block, reading, "ActionParam2", m_ActionParam2));
    result += Optional(io::DoDataExchange(block, reading, "Answer", m_Answer));

    if (!reading)
    {
        io::CBlock& args = block.AddBlock("Args");
        for (const auto& [index, text] : m_Args)
            args.Add(AString(std::to_string(index)), text);
        return result;
    }
    const io::CBlock* args = block.FindBlock("Args");
    if (!args)
        return result;
    m_Args.clear();
    for (const io::CBlock_item& item : *args)
    {
        const io::CBlock_value* value = item.AsValue();
        const AString& name = item.GetName();
        errno = 0;
        char* end = nullptr;
        const long index = std::strtol(name.c_str(), &end, 10);
        AString text;
        if (!value || name.empty() || end != name.c_str() + name.size() || errno == ERANGE || index < 0 ||
            index > kMaxArgIndex || !value->Query(text))
        {
            result += io::kBadValue; // the other arguments are still read
            continue;
        }
        m_Args[static_cast<int>(index)] = text;
    }
    return result;
}
