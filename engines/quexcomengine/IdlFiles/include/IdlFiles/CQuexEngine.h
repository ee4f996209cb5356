#pragma once
// The engine object, the one object an engine process serves (interface 1 of
// "QuexComEngineProxyStubFactory"), in its recording form: it keeps the callbacks of its first
// start, records every call with its keys and keeps, in place of a solve loop, the record of
// what a start method hands the loop. The solve loop itself takes this record's place later.

#include "IdlFiles/IQuexEngine.h"
#include "IdlFiles/IQuexFileXferCBInterface.h"
#include "IdlFiles/IQuexProgressCBInterface.h"
#include "IdlFiles/IQuexSolutionCBInterface.h"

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

    CQuexEngine();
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
};
