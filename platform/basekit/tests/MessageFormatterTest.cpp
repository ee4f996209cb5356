// Argument insertion, message arguments and the text of a message.

#include "basekit/msg/MessageFormatter.h"
#include "basekit/diag/Assert.h"
#include "basekit/msg/MessageLib.h"
#include "basekit/msg/OrvaneMessage.h"

#include <gtest/gtest.h>

namespace
{

ArgumentManager Args(std::initializer_list<std::pair<int, const char*>> list)
{
    ArgumentManager args;
    for (const auto& [index, text] : list)
        args.AddArg(text, index);
    return args;
}

ArgumentManager TenArgs()
{
    ArgumentManager args;
    for (int i = 0; i < 10; ++i)
        args.AddArg(AString("a" + std::to_string(i)), i);
    return args;
}

TEST(MessageFormatter, ReplacesMarkers)
{
    struct Case
    {
        const char* text;
        ArgumentManager args;
        const char* expected;
    };
    ArgumentManager a99;
    a99.AddArg("last", 98);
    const Case cases[] = {
        {"", Args({}), ""},
        {"plain text", Args({{0, "x"}}), "plain text"},
        {"Port %1 is bad", Args({{0, "P1"}}), "Port P1 is bad"},
        {"%2 before %1", Args({{0, "a"}, {1, "b"}}), "b before a"},
        {"%1%1", Args({{0, "ab"}}), "abab"},
        {"%10", TenArgs(), "a9"},
        {"%100", TenArgs(), "a90"},       // two digits at most
        {"%10", Args({{0, "x"}}), "%10"}, // argument 9 missing: not "x0"
        {"%99", a99, "last"},
        {"%3 of %1", Args({{0, "a"}}), "%3 of a"}, // missing argument keeps its marker
        {"%1 %2 %3", Args({{0, "a"}, {2, "c"}}), "a %2 c"},
        {"100%% sure", Args({}), "100% sure"},
        {"50% done", Args({{0, "x"}}), "50% done"},
        {"ends with %", Args({}), "ends with %"},
        {"%0 and %x", Args({{0, "a"}}), "%0 and %x"},
        {"a%nb%tc", Args({}), "a\nb\tc"},
        {"%1", Args({{0, "%2"}, {1, "no"}}), "%2"}, // inserted text is not scanned again
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageFormatter::Format(c.text, c.args), c.expected) << "text: " << c.text;
}

TEST(MessageFormatter, MapFormUsesOnlyIndexesBelowCount)
{
    const std::map<int, AString> args{{0, "a"}, {1, "b"}, {2, "c"}};
    EXPECT_EQ(MessageFormatter::Format("%1 %2 %3", args, 2), "a b %3");
    EXPECT_EQ(MessageFormatter::Format("%1 %2 %3", args, 0), "%1 %2 %3");
    EXPECT_EQ(MessageFormatter::Format("%1 %2 %3", args), "a b c");
}

TEST(ArgumentManager, StoresByIndexWithGaps)
{
    ArgumentManager args;
    args.AddArg("c", 2);
    args.AddArg("a", 0);
    EXPECT_EQ(args.GetArgCount(), 3);
    EXPECT_EQ(args.GetNumArgs(), 2);
    EXPECT_EQ(args.GetArgList(), (std::vector<AString>{"a", "", "c"}));
    EXPECT_EQ(args.FindArg(1), nullptr);

    args.AddArg("A", 0); // replaces
    args.AppendArg("d");
    EXPECT_EQ(args.GetArgList(), (std::vector<AString>{"A", "", "c", "d"}));
}

TEST(ArgumentManager, NumbersAreWrittenAsText)
{
    ArgumentManager args;
    args.AddArg(42, 0);
    args.AddArg(-7LL, 1);
    args.AddArg(2.5, 2);
    args.AddArg(0.1, 3);
    args.AddArg(1e-20, 4);
    EXPECT_EQ(args.GetArgList(), (std::vector<AString>{"42", "-7", "2.5", "0.1", "1e-20"}));
}

TEST(ArgumentManager, BadIndexIsReportedAndIgnored)
{
    diag::AssertionCapture capture;
    ArgumentManager args;
    args.AddArg("neg", -1);
    args.AddArg("big", ArgumentManager::kMaxArgIndex + 1);
    EXPECT_EQ(args.GetNumArgs(), 0);
    EXPECT_EQ(capture.Failures().size(), 2u);
    EXPECT_TRUE(capture.Contains("message argument index in 0..98"));
}

TEST(OrvaneMessage, PartsConstructorDefaults)
{
    const OrvaneMessage m(kErrorMessage, 4, 10024, 4023);
    EXPECT_EQ(m.GetSeverity(), kErrorMessage);
    EXPECT_EQ(m.GetGroup(), 4);
    EXPECT_EQ(m.GetTextId(), 10024);
    EXPECT_EQ(m.GetMessageId(), 4023);
    EXPECT_EQ(m.GetKind(), 6);
    EXPECT_TRUE(m.GetContext1().empty());
    EXPECT_TRUE(m.GetContext2().empty());
    EXPECT_FALSE(m.GetFlag());
    EXPECT_EQ(m, OrvaneMessage(kErrorMessage, 4, 10024, 4023, 6, MessageManagerStrings::kNullStr,
                               MessageManagerStrings::kNullStr, false));
}

TEST(OrvaneMessage, TextFromTableOrFallback)
{
    MessageLib lib;
    lib.AddText(5, 10019, "The %1 name '%2' is not valid.");

    OrvaneMessage m(kErrorMessage, 5, 10019, 5026);
    m.AddArg("box", 0);
    m.AddArg("Port1", 1);
    AString text;
    EXPECT_TRUE(m.BuildMessage(text, &lib));
    EXPECT_EQ(text, "The box name 'Port1' is not valid.");

    OrvaneMessage unknown(kWarningMessage, 5, 777, -1);
    unknown.AddArg("x", 0);
    unknown.AddArg("z", 2);
    EXPECT_FALSE(unknown.BuildMessage(text, &lib));
    EXPECT_EQ(text, "Message 777 of group 5 (id -1); arguments: %1=\"x\" %3=\"z\"");
    EXPECT_EQ(OrvaneMessage(kInfoMessage, 9, 1, 2).GetFormattedMessageText(&lib),
              "Message 1 of group 9 (id 2)");

    // A ready text takes the place of the lookup.
    m.SetMessageText("ready");
    EXPECT_EQ(m.GetFormattedMessageText(&lib), "ready");
}

TEST(OrvaneMessage, CloneKeepsEverything)
{
    OrvaneMessage m(kQuestionMessage, 7, 143, -1, 6, "c1", "c2", true, 1);
    m.AddArg("a", 0);
    m.SetHasAction(true);
    m.SetMessageElementType(2);
    m.SetActionParam1("12;14");
    m.SetAnswer(6);
    const auto copy = m.Clone();
    EXPECT_EQ(*copy, m);
    copy->ChangeSeverity(kErrorMessage);
    EXPECT_NE(*copy, m);
}

} // namespace
