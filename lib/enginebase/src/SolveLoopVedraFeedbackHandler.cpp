#include "enginebase/SolveLoopVedraFeedbackHandler.h"

#include "enginebase/EngineMessages.h"

#include "basekit/msg/MessageManager.h"

int SolveLoopVedraFeedbackHandler::Query(int, double, const AString&)
{
    if (!m_Reported)
    {
        m_Reported = true;
        OrvaneMessage message(kWarningMessage, enginemsg::kThermalFeedbackUnavailable,
                              enginemsg::kEngineMessageKind);
        message.AppendArg(m_SetupName);
        message.SetMessageText("Thermal feedback is not available in this engine (setup '" + m_SetupName +
                               "').");
        GetEngineMessageManager()->AddOrvaneMessage(message);
    }
    return kFeedbackFailed;
}
