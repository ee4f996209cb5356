#include "IdlFiles/CQuexClientSolveLoop.h"

#include "enginebase/SolveLoopStatus.h"

#include "basekit/diag/Assert.h"

#include <chrono>
#include <map>
#include <thread>

namespace
{
// The setup name of a start: its simulation name, under the key of its start method.
AString SetupNameOf(const CQuexEngine::SolveLoopRecord& record)
{
    static const std::map<int, int> kNameKey = {{1, 5}, {8, 8}, {15, 12}, {18, 4}, {20, 9}};
    AString name;
    const auto it = kNameKey.find(record.startWire);
    if (it != kNameKey.end())
        (void)record.keys.Query(OrvaneCOM::ArgumentKey(it->second), name); // missing: the default below
    return name.empty() ? AString("QuexDesign1") : name;
}
} // namespace

CQuexClientSolveLoop::CQuexClientSolveLoop(const CQuexEngine::SolveLoopRecord& record,
                                           const CQuexEngine::Callbacks& callbacks, const AString& setupName,
                                           const AString& solveLabel)
    : SolveLoopBase(setupName, "", solveLabel, record.startWire != 1), m_Record(record),
      m_Callbacks(callbacks), m_FileHandler(*this)
{
    m_FileHandler.SetTransferMode(SolveLoopFileHandler::kRpcTransfer);
    m_FileHandler.SetRemoteObject(callbacks.fileXferObject);
}

bool CQuexClientSolveLoop::ReturnStatusToClient(int status)
{
    if (!m_Callbacks.progress)
    {
        BK_ASSERT_MSG(false, "No progressCB");
        return true;
    }
    int code = status;
    if (status == solvestatus::kAborted)
        code = 0;
    else if (status == solvestatus::kNone && IsCleanStopRequested())
        code = kCleanStopDoneCode;
    return m_Callbacks.progress->SimulationDone(code) == 0;
}

void CQuexClientSolveLoop::SendTaskTextToClient(const AString& text)
{
    if (m_Callbacks.progress)
        (void)m_Callbacks.progress->SetMajorMessage(text); // one-way
}

void CQuexClientSolveLoop::SendStepTextToClient(const AString& text)
{
    if (m_Callbacks.progress)
        (void)m_Callbacks.progress->SetMinorMessage(text); // one-way
}

void CQuexClientSolveLoop::SendProgressToClient(int percent)
{
    if (m_Callbacks.progress)
        (void)m_Callbacks.progress->SetProgress(static_cast<double>(percent)); // one-way
}

void CQuexClientSolveLoop::DeliverMessage(const OrvaneMessage& message)
{
    if (m_Callbacks.progress)
        (void)m_Callbacks.progress->SendOrvaneMessage(message.Pack()); // one-way
}

CQuexProgressSolveLoop::CQuexProgressSolveLoop(const CQuexEngine::SolveLoopRecord& record,
                                               const CQuexEngine::Callbacks& callbacks, int steps, int stepMs)
    : CQuexClientSolveLoop(record, callbacks, SetupNameOf(record), "Progress"),
      m_Steps(steps < 1 ? 1 : steps), m_StepMs(stepMs < 0 ? 0 : stepMs)
{
}

bool CQuexProgressSolveLoop::IsReusable() const
{
    const int wire = GetRecord().startWire;
    return wire == 8 || wire == 15 || wire == 20;
}

bool CQuexProgressSolveLoop::Solve()
{
    if (GetSimDir().empty() && !CreateSimDir(GetSetupName()))
        return false;
    SetTaskText("Solving " + GetSetupName());
    for (int step = 1; step <= m_Steps; ++step)
    {
        if (!CheckPause())
            return false;
        if (IsCleanStopRequested())
            break; // the steps done so far stand
        SetStepText("Step " + AString(std::to_string(step)) + " of " + AString(std::to_string(m_Steps)));
        std::this_thread::sleep_for(std::chrono::milliseconds(m_StepMs));
        SetProgress(step * 100 / m_Steps);
    }
    return true;
}
