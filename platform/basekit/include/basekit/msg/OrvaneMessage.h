#pragma once
// User-visible messages.
//
// An OrvaneMessage is identified by numbers, not by text: a severity, a message group (the
// message library), a text id (the entry of the group's text table), a message id (a help or
// context number chosen by the poster), a kind (6 for ordinary messages), two context texts
// and a flag. Arguments are texts stored by 0-based index; the text of the message is looked
// up in the group's text table when it is shown and %1..%99 are replaced by the arguments
// (MessageFormatter.h, MessageLib.h). A message may also carry a ready text (SetMessageText),
// which then takes the place of the table lookup.
//
// A message is a record (block "OrvaneMessage"), so it travels packed as block text:
//   $begin 'OrvaneMessage'
//   	Severity=1  Group=4  TextID=10024  MessageID=4023  Kind=6
//   	Context1=''  Context2=''  Flag=false  Option=0  Text=''
//   	HasAction=false  ElementType=0  ActionParam1=''  ActionParam2=''  Answer=0
//   	$begin 'Args'
//   		'0'='Rad1'
//   		'2'='Freq'
//   	$end 'Args'
//   $end 'OrvaneMessage'
// (one item per line when written). Reading needs Severity, Group, TextID and MessageID;
// every other key is optional and keeps its default when absent.

#include "basekit/AString.h"
#include "basekit/io/Streamio.h"

#include <map>
#include <memory>
#include <type_traits>
#include <vector>

class MessageLib;

enum MessageSeverity
{
    kWarningMessage = 0,
    kErrorMessage = 1,
    kInfoMessage = 2,
    kQuestionMessage = 3,
    kFatalMessage = 4
};

// Number of MessageSeverity values; severities are 0 .. kNumMessageSeverities - 1.
constexpr int kNumMessageSeverities = 5;

// "warning", "error", "info", "question", "fatal"; "unknown" for any other value.
const char* GetSeverityName(MessageSeverity severity);

// Constants shared by the message code.
struct MessageManagerStrings
{
    static inline const AString kNullStr{};
    // Longest text taken from a text table entry (longer entries are cut).
    static constexpr int kMaxMessageLength = 4096;
    // The insert marker: %1 .. %99.
    static constexpr const char* kPercent = "%";
    // Key of a severity in records that carry one.
    static constexpr const char* kSeverity = "Severity";
};

// Arguments of a message: texts by 0-based index (index 0 replaces %1). Indexes need not be
// contiguous; a missing index leaves its marker in the formatted text.
class ArgumentManager
{
public:
    ArgumentManager() = default;
    virtual ~ArgumentManager() = default;
    ArgumentManager(const ArgumentManager&) = default;
    ArgumentManager& operator=(const ArgumentManager&) = default;
    ArgumentManager(ArgumentManager&&) = default;
    ArgumentManager& operator=(ArgumentManager&&) = default;

    // Sets argument `index` (replacing an earlier one). A negative index or one above
    // kMaxArgIndex is reported through the assertion handler and ignored.
    void AddArg(const AString& text, int index);
    void AddArg(const char* text, int index) { AddArg(AString(text), index); }
    // Integers are written in decimal, doubles with up to 15 significant digits.
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    void AddArg(T value, int index)
    {
        AddArg(AString(std::to_string(value)), index);
    }
    void AddArg(double value, int index);
    // Adds at the index after the highest one present (0 when there is none).
    void AppendArg(const AString& text) { AddArg(text, GetArgCount()); }

    // Highest index + 1 (0 without arguments): the number of inserts a formatter builds.
    int GetArgCount() const { return m_Args.empty() ? 0 : m_Args.rbegin()->first + 1; }
    // Number of arguments actually set.
    int GetNumArgs() const { return static_cast<int>(m_Args.size()); }
    bool HasArg(int index) const { return m_Args.count(index) != 0; }
    // The argument text, or null when the index is not set.
    const AString* FindArg(int index) const;
    // The argument text, or an empty text when the index is not set.
    AString GetArg(int index) const;
    const std::map<int, AString>& GetArgs() const { return m_Args; }
    // Arguments 0 .. GetArgCount()-1, empty texts where an index is not set.
    std::vector<AString> GetArgList() const;
    void ClearArgs() { m_Args.clear(); }

    static constexpr int kMaxArgIndex = 98; // %99

    bool operator==(const ArgumentManager& other) const { return m_Args == other.m_Args; }

protected:
    std::map<int, AString> m_Args;
};

// The numbers that name a message: its group, its text in the group's table and its message
// number. Libraries keep theirs as named constants in one header each.
struct MessageCode
{
    int group = 0;
    int textId = 0;
    int messageId = 0;

    friend constexpr bool operator==(const MessageCode&, const MessageCode&) = default;
};

class OrvaneMessage : public ArgumentManager, public io::CStreamio_block_object
{
public:
    OrvaneMessage() = default;
    OrvaneMessage(MessageSeverity severity, const MessageCode& code, int kind = 6,
                  const AString& context1 = {}, const AString& context2 = {}, bool flag = false,
                  int option = 0)
        : OrvaneMessage(severity, code.group, code.textId, code.messageId, kind, context1, context2, flag,
                        option)
    {
    }
    OrvaneMessage(MessageSeverity severity, int group, int textId, int messageId, int kind = 6,
                  const AString& context1 = {}, const AString& context2 = {}, bool flag = false,
                  int option = 0);
    ~OrvaneMessage() override = default;
    OrvaneMessage(const OrvaneMessage&) = default;
    OrvaneMessage& operator=(const OrvaneMessage&) = default;
    OrvaneMessage(OrvaneMessage&&) = default;
    OrvaneMessage& operator=(OrvaneMessage&&) = default;

    // A copy of the same dynamic type.
    virtual std::unique_ptr<OrvaneMessage> Clone() const { return std::make_unique<OrvaneMessage>(*this); }
    // Derived messages that carry a project context answer true.
    virtual bool IsDesktopMessage() const { return false; }

    MessageSeverity GetSeverity() const { return m_Severity; }
    void ChangeSeverity(MessageSeverity severity) { m_Severity = severity; }
    int GetGroup() const { return m_Group; }
    // Same as GetGroup: the group selects the message library.
    int GetMessageLibraryId() const { return m_Group; }
    int GetTextId() const { return m_TextId; }
    int GetMessageId() const { return m_MessageId; }
    int GetKind() const { return m_Kind; }
    const AString& GetContext1() const { return m_Context1; }
    const AString& GetContext2() const { return m_Context2; }
    bool GetFlag() const { return m_Flag; }
    int GetOption() const { return m_Option; }

    // A ready text replaces the table lookup (set when a message was built once, or for
    // messages that have no table entry).
    const AString& GetMessageText() const { return m_MessageText; }
    void SetMessageText(const AString& text) { m_MessageText = text; }
    bool HasMessageText() const { return !m_MessageText.empty(); }

    // Action: a message the user can follow to an object.
    bool HasAction() const { return m_HasAction; }
    void SetHasAction(bool hasAction) { m_HasAction = hasAction; }
    int GetMessageElementType() const { return m_ElementType; }
    void SetMessageElementType(int type) { m_ElementType = type; }
    const AString& GetActionParam1() const { return m_ActionParam1; }
    void SetActionParam1(const AString& param) { m_ActionParam1 = param; }
    const AString& GetActionParam2() const { return m_ActionParam2; }
    void SetActionParam2(const AString& param) { m_ActionParam2 = param; }

    // Answer to a question message, filled by whoever asks the user.
    int GetAnswer() const { return m_Answer; }
    void SetAnswer(int answer) { m_Answer = answer; }

    // Builds the text from the table entry of (group, text id) in `lib` (null: the default
    // library) with the arguments inserted. Without an entry `out` gets the fallback text
    // (group, ids and arguments) and the result is false.
    bool BuildMessage(AString& out, const MessageLib* lib = nullptr) const;
    // The ready text when there is one, else the built text.
    AString GetFormattedMessageText(const MessageLib* lib = nullptr) const;
    // The text shown when no table entry exists, e.g.
    //   Message 10019 of group 5 (id 5026); arguments: %1="box" %2="Port1"
    AString GetFallbackText() const;

    // Record exchange (block "OrvaneMessage"). Reading replaces every field that is present;
    // the arguments are replaced when the "Args" block is present.
    AString GetItemName() const override { return "OrvaneMessage"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    // Same numbers, texts, flags and arguments.
    bool operator==(const OrvaneMessage& other) const;
    bool operator!=(const OrvaneMessage& other) const { return !(*this == other); }

private:
    MessageSeverity m_Severity = kInfoMessage;
    int m_Group = 0;
    int m_TextId = 0;
    int m_MessageId = 0;
    int m_Kind = 6;
    AString m_Context1;
    AString m_Context2;
    bool m_Flag = false;
    int m_Option = 0;
    AString m_MessageText;
    bool m_HasAction = false;
    int m_ElementType = 0;
    AString m_ActionParam1;
    AString m_ActionParam2;
    int m_Answer = 0;
};
