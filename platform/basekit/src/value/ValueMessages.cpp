// Where value evaluation errors go when no receiver is installed: the calling thread's engine
// message manager, as an error of the value message group.

#include "basekit/AString.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/msg/OrvaneMessage.h"

namespace val
{
// Message group and text of "The value '%1' cannot be evaluated: %2".
inline constexpr int kValueMessageGroup = 2;
inline constexpr int kValueEvaluationFailed = 101;
} // namespace val

void PostValueErrorToMessageManager(const AString& valueText, const AString& reason)
{
    PostEngineMessage(
        kErrorMessage,
        MessageCode{val::kValueMessageGroup, val::kValueEvaluationFailed, val::kValueEvaluationFailed},
        {valueText, reason});
}
