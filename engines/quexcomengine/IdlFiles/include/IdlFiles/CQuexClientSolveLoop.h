#pragma once
// The base of the engine's solve loops that report to the desktop: progress, texts and messages
// go through the run's progress callback, the final status through its SimulationDone, and
// files move with the file handler over the connection of the run's file-transfer callback.

#include "IdlFiles/CQuexEngine.h"

#include "enginebase/SolveLoopBase.h"
#include "enginebase/SolveLoopFileHandler.h"

class CQuexClientSolveLoop : public SolveLoopBase
{
public:
    // Sent for a solve that ended well after a clean stop was asked for.
    static constexpr int kCleanStopDoneCode = 27;

    CQuexClientSolveLoop(const CQuexEngine::SolveLoopRecord& record, const CQuexEngine::Callbacks& callbacks,
                         const AString& setupName, const AString& solveLabel);

    // The code sent: the status, except 0 for an aborted solve (13) and kCleanStopDoneCode for a
    // solve that ended well after a clean stop. True when the client took it (answer 0); without
    // a progress callback the assertion "No progressCB" and true.
    bool ReturnStatusToClient(int status) override;

    const CQuexEngine::SolveLoopRecord& GetRecord() const { return m_Record; }
    SolveLoopFileHandler& GetFileHandler() { return m_FileHandler; }

protected:
    void SendTaskTextToClient(const AString& text) override;
    void SendStepTextToClient(const AString& text) override;
    void SendProgressToClient(int percent) override;
    void DeliverMessage(const OrvaneMessage& message) override;

    CQuexEngine::SolveLoopRecord m_Record;
    CQuexEngine::Callbacks m_Callbacks;
    SolveLoopFileHandler m_FileHandler;
};

// The frame's check loop: creates its simulation folder, then reports progress in steps (with
// pause and stop checks between them) and ends well. Nothing else: it shows that the road from
// the desktop to a solve thread and back works.
class CQuexProgressSolveLoop : public CQuexClientSolveLoop
{
public:
    static constexpr int kDefaultSteps = 10;
    static constexpr int kDefaultStepMs = 20;

    CQuexProgressSolveLoop(const CQuexEngine::SolveLoopRecord& record,
                           const CQuexEngine::Callbacks& callbacks, int steps = kDefaultSteps,
                           int stepMs = kDefaultStepMs);

    bool Solve() override;
    bool IsReusable() const override;

private:
    int m_Steps;
    int m_StepMs;
};
