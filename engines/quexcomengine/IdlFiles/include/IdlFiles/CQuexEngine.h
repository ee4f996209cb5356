#pragma once
// The engine object, the one object an engine process serves (interface 1 of
// "QuexComEngineProxyStubFactory"). It keeps the callbacks of its first start, records every
// call with its keys and keeps the record of what a start method hands the solve loop. When the
// process has a solve-loop factory (SetSolveLoopFactory), each start builds the loop from that
// record and runs it on a solve thread (created suspended, then resumed); the control wires
// reach the running loop. The engine's own messages go to the client through the progress
// callback; on the solve thread the loop's manager is the current one.

#include "IdlFiles/IQuexEngine.h"
#include "IdlFiles/IQuexFileXferCBInterface.h"
#include "IdlFiles/IQuexProgressCBInterface.h"
#include "IdlFiles/IQuexSolutionCBInterface.h"

#include "enginebase/SolveLoopBase.h"
#include "enginebase/SolveLoopThread.h"

#include <functional>
#include <memory>

#include <map>
#include <mutex>
#include <vector>

class CQuexEngine : public QuexEngineStub<OrvaneCOMMultiThreadModel, CQuexEngine>,
                    public OrvaneCOMInstanceCreator<CQuexEngine>
{
public:
    static constexpr int kNoSolveLoop = 1; // the engine's own failure value

    // One received call: its wire and its arguments under their keys (interfaces as true when
    // given).
    struct RecordedCall
    {
        int wire = 0;
        io::CBlock args;
    };
    // What the solve loop of a start method was given.
    struct SolveLoopRecord
    {
        int startWire = 0;
        io::CBlock keys;      // the start method's arguments under their keys (not the callbacks)
        int priority = 0;     // applied priority level, -2..2
        int threadStarts = 0; // times the solve thread was started (again)
        int controlCode = 0;  // last control code handed to the loop (0 none)
        int abortRequests = 0;
        bool stopCleanly = false;
        int qfmWaitReleases = 0;
        int qfmSupportSignals = 0;
        int domainTaskSignals = 0;
        int domainsDone = 0;
        std::map<int, int> domainStatus;
        std::map<double, AString> results;
    };

    // The callbacks of the engine's run (null before the first start).
    struct Callbacks
    {
        IQuexProgressCBInterface* progress = nullptr;
        IQuexSolutionCBInterface* solution = nullptr;
        IQuexFileXferCBInterface* fileXfer = nullptr;
        IOrvaneCOMUnknown* fileXferObject = nullptr; // the same object, for file transfers
    };
    // Builds the solve loop of a start (null: no loop can be built; the start fails).
    using SolveLoopFactory =
        std::function<std::shared_ptr<SolveLoopBase>(const SolveLoopRecord&, const Callbacks&)>;
    static constexpr const char* kStartingMessage = "Starting simulation engine for setup: %s";

    // Process-wide; empty: the engine keeps only its records.
    static void SetSolveLoopFactory(SolveLoopFactory factory);
    static void SetSolveThreadOptions(const SolveLoopThread::Options& options);

    CQuexEngine();
    // Stops a running solve, releases the solve threads, then the callbacks.
    ~CQuexEngine() override;

    int StartSolve(int priority, bool moreQueued, IOrvaneCOMUnknown* progressCB,
                   IOrvaneCOMUnknown* solutionCB, IOrvaneCOMUnknown* fileXferCB,
                   const AString& simulationName, const AString& sweepName, const AString& designDataInfo,
                   const AString& variation, const AString& unused9, bool parametricRun, bool unused11,
                   bool unused12, int unused13, int unused14, int unused15, bool unused16, bool unused17,
                   bool designInstance, const io::CBlock& machineNames) override;
    int Abort(int unused) override;
    int SetPriority(int level) override;
    int StopCleanly() override;
    int IsAlive(bool& alive) override;
    int SetRegistryPath(const AString& path) override;
    int SendControlCode(int code) override;
    int StartDomainSolve(int priority, const AString& domainSolveText, const AString& designDataInfo,
                         const AString& simulationInstruction, const AString& engineText,
                         IOrvaneCOMUnknown* progressCB, IOrvaneCOMUnknown* solutionCB,
                         IOrvaneCOMUnknown* fileXferCB, const AString& simulationName,
                         const AString& variation, const AString& unused10, int unused11) override;
    int ReleaseQfmWait(bool all) override;
    int SignalDomainTask() override;
    int SignalDomainTasks() override;
    int SetDomainStatus(int domain, int flags) override;
    int ContinueDomainSolve(const AString& domainSolveText) override;
    int DomainDone(int unused) override;
    int StartDistributedFrequencySolve(int priority, const AString& managerText1, const AString& managerText2,
                                       const AString& designDataInfo, const AString& loopText,
                                       double frequency, bool switch6, bool switch7, bool switch8,
                                       IOrvaneCOMUnknown* progressCB, IOrvaneCOMUnknown* solutionCB,
                                       IOrvaneCOMUnknown* fileXferCB, const AString& simulationName,
                                       const AString& variation, const AString& unused14, int unused15,
                                       bool unused16, int loopNumber) override;
    int PutResultData(double frequency, const AString& resultText, bool unused) override;
    int SignalQfmSupport() override;
    int StartCircuitExport(int priority, IOrvaneCOMUnknown* progressCB, IOrvaneCOMUnknown* solutionCB,
                           IOrvaneCOMUnknown* fileXferCB, const AString& simulationName,
                           const AString& designDataInfo) override;
    int ReleaseQfmWaitAll(bool all) override;
    int StartDistributedTransientSolve(int priority, const AString& loopText1, const AString& designDataInfo,
                                       int shareNumber, const AString& shareText, bool shareSwitch,
                                       IOrvaneCOMUnknown* progressCB, IOrvaneCOMUnknown* solutionCB,
                                       IOrvaneCOMUnknown* fileXferCB, const AString& simulationName,
                                       const AString& loopText10, const AString& variation,
                                       const AString& unused12, int unused13,
                                       const AString& loopText14) override;

    // What the engine holds.
    std::vector<RecordedCall> GetCalls() const;
    bool HasSolveLoop() const;
    SolveLoopRecord GetSolveLoop() const; // empty record without a loop
    AString GetRegistryPath() const;
    IQuexProgressCBInterface* GetProgressCallback() const;
    IQuexSolutionCBInterface* GetSolutionCallback() const;
    IQuexFileXferCBInterface* GetFileXferCallback() const;

    // The level a priority argument is applied as (outside -2..2: normal).
    static int ClampPriority(int level);

    // The running (or last) solve loop; null without a factory or before a start.
    std::shared_ptr<SolveLoopBase> GetSolveLoopObject() const;
    // The engine's message manager: the current one of threads the engine does not start.
    MessageManager& GetMessageManager() { return m_Messages; }

private:
    // The common part of the start methods. reuseKeys: the keys a start that finds a solve loop
    // hands it (none: a new loop replaces the old one).
    int Start(int wire, int priority, IOrvaneCOMUnknown* progressCB, IOrvaneCOMUnknown* solutionCB,
              IOrvaneCOMUnknown* fileXferCB, const io::CBlock& keys, const std::vector<int>& reuseKeys,
              bool startThread);
    int KeepCallbacks(IOrvaneCOMUnknown* progressCB, IOrvaneCOMUnknown* solutionCB,
                      IOrvaneCOMUnknown* fileXferCB);
    void Record(int wire, io::CBlock args);
    // Without a solve loop: asserts when asked to and answers kNoSolveLoop.
    bool NeedLoop(bool assertMissing) const;
    // With a factory: builds the loop of the current record (reuse: keeps a loop that may serve
    // again) and starts its thread when asked. kNoSolveLoop (with a message) when it fails.
    [[nodiscard]] int RunSolveLoop(bool reuse, bool startThread);
    [[nodiscard]] int StartSolveThread();
    void RetireThread(bool end);
    void SendMessageToClient(const OrvaneMessage& message);

    mutable std::recursive_mutex m_Mutex;
    std::vector<RecordedCall> m_Calls;
    std::unique_ptr<SolveLoopRecord> m_CurrentSolveLoop;
    AString m_RegistryPath;
    IOrvaneCOMUnknown* m_ProgressUnknown = nullptr;
    IOrvaneCOMUnknown* m_SolutionUnknown = nullptr;
    IOrvaneCOMUnknown* m_FileXferUnknown = nullptr;
    IQuexProgressCBInterface* m_Progress = nullptr;
    IQuexSolutionCBInterface* m_Solution = nullptr;
    IQuexFileXferCBInterface* m_FileXfer = nullptr;

    std::shared_ptr<SolveLoopBase> m_Loop;
    std::unique_ptr<SolveLoopThread> m_Thread;
    std::vector<std::unique_ptr<SolveLoopThread>> m_Retired;
    MessageManager m_Messages;
};
