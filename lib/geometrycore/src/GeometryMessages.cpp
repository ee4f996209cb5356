#include "geometrycore/GeometryMessages.h"

#include "basekit/msg/MessageManager.h"

namespace geommsg
{

namespace
{

OrvaneMessage Build(MessageSeverity severity, int number, int help, std::initializer_list<AString> args)
{
    OrvaneMessage message(severity, kGroup, number, help, 6, MessageManagerStrings::kNullStr,
                          MessageManagerStrings::kNullStr, false);
    int index = 0;
    for (const AString& arg : args)
    {
        message.AddArg(arg, index++);
    }
    return message;
}

} // namespace

void Post(MessageSeverity severity, int number, int help, std::initializer_list<AString> args, id::ID entity)
{
    OrvaneMessage message = Build(severity, number, help, args);
    if (id::IsValid(entity))
    {
        message.SetHasAction(true);
        message.SetActionParam1(AString(std::to_string(entity)));
    }
    if (MessageManager* manager = GetEngineMessageManager())
    {
        manager->AddOrvaneMessage(message);
    }
}

AString Format(int number, std::initializer_list<AString> args)
{
    return Build(kErrorMessage, number, kNoHelp, args).GetFormattedMessageText();
}

} // namespace geommsg
