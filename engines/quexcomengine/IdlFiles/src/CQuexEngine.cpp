#include "IdlFiles/CQuexEngine.h"

#include "enginebase/EngineMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/diag/DebugLog.h"

#include <cstdio>

namespace
{
std::mutex g_ProcessMutex;
CQuexEngine::SolveLoopFactory g_Factory;
SolveLoopThread::Options g_ThreadOptions;
CQuexEngine* g_CurrentEngine = nullptr; // the engine whose manager serves threads without one

MessageManager* ResolveEngineManager()
{
    std::lock_guard lock(g_ProcessMutex);
    return g_CurrentEngine ? &g_CurrentEngine->GetMessageManager() : nullptr;
}

constexpr int kProcessingAbortCode = 201; // the controller code of an abort
const char* const kProcessingAbort = "Processing abort.";

io::CBlock Keys()
{
    return io::CBlock("Keys");
}
template <class T> void Put(io::CBlock& block, int key, const T& value)
{
    block.Add(OrvaneCOM::ArgumentKey(key), value);
}
void PutBlock(io::CBlock& block, int key, const io::CBlock& value)
{
    block.Add(OrvaneCOM::ArgumentKey(key), value.Pack(OrvaneCOM::kPackFlags, OrvaneCOM::kPackPrecision));
}
} // namespace

void CQuexEngine::SetSolveLoopFactory(SolveLoopFactory factory)
{
    std::lock_guard lock(g_ProcessMutex);
    g_Factory = std::move(factory);
}

void CQuexEngine::SetSolveThreadOptions(const SolveLoopThread::Options& options)
{
    std::lock_guard lock(g_ProcessMutex);
    g_ThreadOptions = options;
}

CQuexEngine::CQuexEngine()
    : m_Messages(std::make_unique<MessageManagerForwardStorageStrategy>([this](const OrvaneMessage& message)
                                                                        { SendMessageToClient(message); }))
{
    std::lock_guard lock(g_ProcessMutex);
    if (!g_CurrentEngine)
    {
        g_CurrentEngine = this;
        SetEngineMessageManagerResolver(&ResolveEngineManager);
    }
}

CQuexEngine::~CQuexEngine()
{
    {
        std::lock_guard lock(g_ProcessMutex);
        if (g_CurrentEngine == this)
        {
            g_CurrentEngine = nullptr;
            SetEngineMessageManagerResolver(nullptr);
        }
    }
    std::shared_ptr<SolveLoopBase> loop;
    {
        std::lock_guard lock(m_Mutex);
        loop = m_Loop;
    }
    if (loop && loop->IsRunning())
        loop->RequestAbort(); // the client has gone: nobody waits for this solve
    {
        std::lock_guard lock(m_Mutex);
        RetireThread(true);
    }
    for (auto& thread : m_Retired)
        thread->Join();
    m_Retired.clear();
    m_Loop.reset();
    for (IOrvaneCOMUnknown* cb : {m_ProgressUnknown, m_SolutionUnknown, m_FileXferUnknown})
        if (cb)
            OrvaneCOM::ReleaseReference(cb);
}

void CQuexEngine::SendMessageToClient(const OrvaneMessage& message)
{
    IQuexProgressCBInterface* progress = nullptr;
    {
        std::lock_guard lock(m_Mutex);
        progress = m_Progress;
    }
    if (progress)
        (void)progress->SendOrvaneMessage(message.Pack()); // one-way: nothing to wait for
}

std::shared_ptr<SolveLoopBase> CQuexEngine::GetSolveLoopObject() const
{
    std::lock_guard lock(m_Mutex);
    return m_Loop;
}

void CQuexEngine::RetireThread(bool end)
{
    if (!m_Thread)
        return;
    m_Thread->Release(end);
    m_Retired.push_back(std::move(m_Thread));
    // Threads that have ended are joined now; the others when they end or with the engine.
    for (auto it = m_Retired.begin(); it != m_Retired.end();)
    {
        if ((*it)->IsFinished())
        {
            (*it)->Join();
            it = m_Retired.erase(it);
        }
        else
            ++it;
    }
}

int CQuexEngine::StartSolveThread()
{
    SolveLoopThread::Options options;
    {
        std::lock_guard lock(g_ProcessMutex);
        options = g_ThreadOptions;
    }
    auto thread = std::make_unique<SolveLoopThread>();
    if (!thread->Create(m_Loop, options))
    {
        OrvaneMessage message(kErrorMessage, enginemsg::kSolvePrepareFailed, enginemsg::kEngineMessageKind);
        message.SetMessageText("The solve thread could not be started.");
        m_Messages.AddOrvaneMessage(message);
        m_Loop.reset();
        m_CurrentSolveLoop.reset();
        return kNoSolveLoop;
    }
    thread->Resume();
    m_Thread = std::move(thread);
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::RunSolveLoop(bool reuse, bool startThread)
{
    SolveLoopFactory factory;
    {
        std::lock_guard lock(g_ProcessMutex);
        factory = g_Factory;
    }
    if (!factory)
        return OrvaneCOM::ZUL_OK; // the record is all there is
    // Only an idle loop is reused: its thread has ended its solve and waits for the release,
    // which decides (before we look) whether the loop is disposed.
    if (reuse && m_Loop && m_Loop->IsReusable() && !m_Loop->IsRunning() &&
        (!m_Thread || m_Loop->GetEndOfSolveEvent().IsSet()))
    {
        if (m_Thread)
        {
            m_Thread->Release(false);
            m_Thread->Join();
            m_Thread.reset();
        }
        if (!m_Loop->IsDisposed())
            return startThread ? StartSolveThread() : OrvaneCOM::ZUL_OK;
    }
    RetireThread(true);
    Callbacks callbacks{m_Progress, m_Solution, m_FileXfer, m_FileXferUnknown};
    m_Loop = factory(*m_CurrentSolveLoop, callbacks);
    if (!m_Loop)
    {
        OrvaneMessage message(kErrorMessage, enginemsg::kSolvePrepareFailed, enginemsg::kEngineMessageKind);
        message.SetMessageText("No solve loop can be built for this request.");
        m_Messages.AddOrvaneMessage(message);
        m_CurrentSolveLoop.reset();
        return kNoSolveLoop;
    }
    m_Loop->SetSolvePriority(m_CurrentSolveLoop->priority);
    if (m_Progress)
    {
        char text[1024];
        std::snprintf(text, sizeof text, kStartingMessage, m_Loop->GetSetupName().c_str());
        (void)m_Progress->SetMajorMessage(text); // one-way
    }
    return startThread ? StartSolveThread() : OrvaneCOM::ZUL_OK;
}

int CQuexEngine::ClampPriority(int level)
{
    return level < -2 || level > 2 ? 0 : level;
}

void CQuexEngine::Record(int wire, io::CBlock args)
{
    std::lock_guard lock(m_Mutex);
    m_Calls.push_back(RecordedCall{wire, std::move(args)});
}

bool CQuexEngine::NeedLoop(bool assertMissing) const
{
    if (m_CurrentSolveLoop)
        return true;
    if (assertMissing)
        BK_ASSERT_MSG(false, "m_CurrentSolveLoop != 0");
    return false;
}

int CQuexEngine::KeepCallbacks(IOrvaneCOMUnknown* progressCB, IOrvaneCOMUnknown* solutionCB,
                               IOrvaneCOMUnknown* fileXferCB)
{
    if (m_ProgressUnknown)
        return OrvaneCOM::ZUL_OK; // the callbacks of the first start serve the engine's whole life
    auto* progress = dynamic_cast<IQuexProgressCBInterface*>(progressCB);
    auto* solution = dynamic_cast<IQuexSolutionCBInterface*>(solutionCB);
    auto* fileXfer = dynamic_cast<IQuexFileXferCBInterface*>(fileXferCB);
    if (!progress || !solution || !fileXfer)
    {
        DEBUG_LOG("ZulDebug", 1, "*Error: CQuexEngine: a start call without its three callbacks.\n");
        return kNoSolveLoop;
    }
    progressCB->AddRef();
    solutionCB->AddRef();
    fileXferCB->AddRef();
    m_ProgressUnknown = progressCB;
    m_SolutionUnknown = solutionCB;
    m_FileXferUnknown = fileXferCB;
    m_Progress = progress;
    m_Solution = solution;
    m_FileXfer = fileXfer;
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::Start(int wire, int priority, IOrvaneCOMUnknown* progressCB, IOrvaneCOMUnknown* solutionCB,
                       IOrvaneCOMUnknown* fileXferCB, const io::CBlock& keys,
                       const std::vector<int>& reuseKeys, bool startThread)
{
    std::lock_guard lock(m_Mutex);
    io::CBlock recorded = keys;
    Record(wire, recorded);
    if (const int r = KeepCallbacks(progressCB, solutionCB, fileXferCB); r != OrvaneCOM::ZUL_OK)
        return r;
    if (!reuseKeys.empty() && m_CurrentSolveLoop && m_CurrentSolveLoop->startWire == wire)
    {
        // The next point or share of a running distributed solve: only its keys change.
        for (int key : reuseKeys)
        {
            const AString name = OrvaneCOM::ArgumentKey(key);
            if (const io::CBlock_value* v = keys.FindValue(name))
            {
                if (io::CBlock_value* old = m_CurrentSolveLoop->keys.FindValue(name))
                    old->GetValue() = v->GetValue();
            }
        }
        ++m_CurrentSolveLoop->threadStarts;
        return RunSolveLoop(true, startThread);
    }
    auto loop = std::make_unique<SolveLoopRecord>();
    loop->startWire = wire;
    loop->keys = keys;
    loop->priority = ClampPriority(priority);
    loop->threadStarts = startThread ? 1 : 0;
    m_CurrentSolveLoop = std::move(loop); // replaces a loop of an earlier start
    return RunSolveLoop(false, startThread);
}

int CQuexEngine::StartSolve(int priority, bool moreQueued, IOrvaneCOMUnknown* progressCB,
                            IOrvaneCOMUnknown* solutionCB, IOrvaneCOMUnknown* fileXferCB,
                            const AString& simulationName, const AString& sweepName,
                            const AString& designDataInfo, const AString& variation, const AString& unused9,
                            bool parametricRun, bool unused11, bool unused12, int unused13, int unused14,
                            int unused15, bool unused16, bool unused17, bool designInstance,
                            const io::CBlock& machineNames)
{
    BK_ASSERT_MSG(!designDataInfo.empty(), "!designDataInfo.IsEmpty()");
    io::CBlock k = Keys();
    Put(k, 0, priority);
    Put(k, 1, moreQueued);
    Put(k, 5, simulationName);
    Put(k, 6, sweepName);
    Put(k, 7, designDataInfo);
    Put(k, 8, variation);
    Put(k, 9, unused9);
    Put(k, 10, parametricRun);
    Put(k, 11, unused11);
    Put(k, 12, unused12);
    Put(k, 13, unused13);
    Put(k, 14, unused14);
    Put(k, 15, unused15);
    Put(k, 16, unused16);
    Put(k, 17, unused17);
    Put(k, 18, designInstance);
    PutBlock(k, 19, machineNames);
    return Start(1, priority, progressCB, solutionCB, fileXferCB, k, {}, true);
}

int CQuexEngine::StartDomainSolve(int priority, const AString& domainSolveText, const AString& designDataInfo,
                                  const AString& simulationInstruction, const AString& engineText,
                                  IOrvaneCOMUnknown* progressCB, IOrvaneCOMUnknown* solutionCB,
                                  IOrvaneCOMUnknown* fileXferCB, const AString& simulationName,
                                  const AString& variation, const AString& unused10, int unused11)
{
    BK_ASSERT_MSG(!designDataInfo.empty(), "!designDataInfo.IsEmpty()");
    io::CBlock k = Keys();
    Put(k, 0, priority);
    Put(k, 1, domainSolveText);
    Put(k, 2, designDataInfo);
    Put(k, 3, simulationInstruction);
    Put(k, 4, engineText);
    Put(k, 8, simulationName);
    Put(k, 9, variation);
    Put(k, 10, unused10);
    Put(k, 11, unused11);
    // With a simulation instruction the thread waits for ContinueDomainSolve.
    return Start(8, priority, progressCB, solutionCB, fileXferCB, k, {1, 3, 4},
                 simulationInstruction.empty());
}

int CQuexEngine::StartDistributedFrequencySolve(int priority, const AString& managerText1,
                                                const AString& managerText2, const AString& designDataInfo,
                                                const AString& loopText, double frequency, bool switch6,
                                                bool switch7, bool switch8, IOrvaneCOMUnknown* progressCB,
                                                IOrvaneCOMUnknown* solutionCB, IOrvaneCOMUnknown* fileXferCB,
                                                const AString& simulationName, const AString& variation,
                                                const AString& unused14, int unused15, bool unused16,
                                                int loopNumber)
{
    BK_ASSERT_MSG(!designDataInfo.empty(), "!designDataInfo.IsEmpty()");
    io::CBlock k = Keys();
    Put(k, 0, priority);
    Put(k, 1, managerText1);
    Put(k, 2, managerText2);
    Put(k, 3, designDataInfo);
    Put(k, 4, loopText);
    Put(k, 5, frequency);
    Put(k, 6, switch6);
    Put(k, 7, switch7);
    Put(k, 8, switch8);
    Put(k, 12, simulationName);
    Put(k, 13, variation);
    Put(k, 14, unused14);
    Put(k, 15, unused15);
    Put(k, 16, unused16);
    Put(k, 17, loopNumber);
    return Start(15, priority, progressCB, solutionCB, fileXferCB, k, {5, 6, 7}, true);
}

int CQuexEngine::StartCircuitExport(int priority, IOrvaneCOMUnknown* progressCB,
                                    IOrvaneCOMUnknown* solutionCB, IOrvaneCOMUnknown* fileXferCB,
                                    const AString& simulationName, const AString& designDataInfo)
{
    BK_ASSERT_MSG(!designDataInfo.empty(), "!designDataInfo.IsEmpty()");
    io::CBlock k = Keys();
    Put(k, 0, priority);
    Put(k, 4, simulationName);
    Put(k, 5, designDataInfo);
    return Start(18, priority, progressCB, solutionCB, fileXferCB, k, {}, true);
}

int CQuexEngine::StartDistributedTransientSolve(
    int priority, const AString& loopText1, const AString& designDataInfo, int shareNumber,
    const AString& shareText, bool shareSwitch, IOrvaneCOMUnknown* progressCB, IOrvaneCOMUnknown* solutionCB,
    IOrvaneCOMUnknown* fileXferCB, const AString& simulationName, const AString& loopText10,
    const AString& variation, const AString& unused12, int unused13, const AString& loopText14)
{
    BK_ASSERT_MSG(!designDataInfo.empty(), "!designDataInfo.IsEmpty()");
    io::CBlock k = Keys();
    Put(k, 0, priority);
    Put(k, 1, loopText1);
    Put(k, 2, designDataInfo);
    Put(k, 3, shareNumber);
    Put(k, 4, shareText);
    Put(k, 5, shareSwitch);
    Put(k, 9, simulationName);
    Put(k, 10, loopText10);
    Put(k, 11, variation);
    Put(k, 12, unused12);
    Put(k, 13, unused13);
    Put(k, 14, loopText14);
    return Start(20, priority, progressCB, solutionCB, fileXferCB, k, {3, 4, 5}, true);
}

int CQuexEngine::Abort(int unused)
{
    io::CBlock k = Keys();
    Put(k, 0, unused);
    Record(2, k);
    IQuexProgressCBInterface* progress = nullptr;
    {
        std::lock_guard lock(m_Mutex);
        if (!NeedLoop(false))
            return kNoSolveLoop;
        m_CurrentSolveLoop->controlCode = kProcessingAbortCode;
        if (++m_CurrentSolveLoop->abortRequests == 1)
            progress = m_Progress;
        if (m_Loop)
            m_Loop->RequestAbort();
    }
    if (progress)
        (void)progress->SetMinorMessage(kProcessingAbort);
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::SetPriority(int level)
{
    io::CBlock k = Keys();
    Put(k, 0, level);
    Record(3, k);
    std::lock_guard lock(m_Mutex);
    if (!NeedLoop(false))
        return kNoSolveLoop;
    m_CurrentSolveLoop->priority = ClampPriority(level);
    if (m_Loop)
        m_Loop->SetSolvePriority(m_CurrentSolveLoop->priority);
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::StopCleanly()
{
    Record(4, Keys());
    std::lock_guard lock(m_Mutex);
    if (!NeedLoop(false))
        return kNoSolveLoop;
    m_CurrentSolveLoop->stopCleanly = true;
    if (m_Loop)
        m_Loop->RequestCleanStop();
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::IsAlive(bool& alive)
{
    Record(5, Keys());
    alive = true;
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::SetRegistryPath(const AString& path)
{
    io::CBlock k = Keys();
    Put(k, 0, path);
    Record(6, k);
    std::lock_guard lock(m_Mutex);
    m_RegistryPath = path;
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::SendControlCode(int code)
{
    io::CBlock k = Keys();
    Put(k, 0, code);
    Record(7, k);
    std::shared_ptr<SolveLoopBase> loop;
    {
        std::lock_guard lock(m_Mutex);
        if (m_CurrentSolveLoop)
            m_CurrentSolveLoop->controlCode = code; // 7 continue, 8 and 12 pause, any other stop
        loop = m_Loop;
    }
    if (loop)
        loop->HandleControlCode(code); // may wait for the pause: not under the engine's lock
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::ReleaseQfmWait(bool all)
{
    io::CBlock k = Keys();
    Put(k, 0, all);
    Record(9, k);
    std::lock_guard lock(m_Mutex);
    if (!NeedLoop(false))
        return kNoSolveLoop;
    ++m_CurrentSolveLoop->qfmWaitReleases;
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::SignalDomainTask()
{
    Record(10, Keys());
    std::lock_guard lock(m_Mutex);
    if (!NeedLoop(true))
        return kNoSolveLoop;
    ++m_CurrentSolveLoop->domainTaskSignals;
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::SignalDomainTasks()
{
    Record(11, Keys());
    std::lock_guard lock(m_Mutex);
    if (!NeedLoop(true))
        return kNoSolveLoop;
    ++m_CurrentSolveLoop->domainTaskSignals;
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::SetDomainStatus(int domain, int flags)
{
    io::CBlock k = Keys();
    Put(k, 0, domain);
    Put(k, 1, flags);
    Record(12, k);
    std::lock_guard lock(m_Mutex);
    if (!NeedLoop(true))
        return kNoSolveLoop;
    m_CurrentSolveLoop->domainStatus[domain] |= flags;
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::ContinueDomainSolve(const AString& domainSolveText)
{
    io::CBlock k = Keys();
    Put(k, 0, domainSolveText);
    Record(13, k);
    std::lock_guard lock(m_Mutex);
    if (!NeedLoop(false))
        return kNoSolveLoop;
    Put(m_CurrentSolveLoop->keys, 1, domainSolveText);
    ++m_CurrentSolveLoop->threadStarts;
    if (m_Loop && !m_Thread)
        return StartSolveThread();
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::DomainDone(int unused)
{
    io::CBlock k = Keys();
    Put(k, 0, unused);
    Record(14, k);
    std::lock_guard lock(m_Mutex);
    if (!NeedLoop(true))
        return kNoSolveLoop;
    ++m_CurrentSolveLoop->domainsDone;
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::PutResultData(double frequency, const AString& resultText, bool unused)
{
    io::CBlock k = Keys();
    Put(k, 0, frequency);
    Put(k, 1, resultText);
    Put(k, 2, unused);
    Record(16, k);
    std::lock_guard lock(m_Mutex);
    if (!NeedLoop(false))
        return kNoSolveLoop;
    if (!m_CurrentSolveLoop->results.emplace(frequency, resultText).second)
    {
        BK_ASSERT_MSG(false, "Failed to insert new result data into results buffer");
        return kNoSolveLoop;
    }
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::SignalQfmSupport()
{
    Record(17, Keys());
    std::lock_guard lock(m_Mutex);
    if (!NeedLoop(false))
        return kNoSolveLoop;
    ++m_CurrentSolveLoop->qfmSupportSignals;
    return OrvaneCOM::ZUL_OK;
}

int CQuexEngine::ReleaseQfmWaitAll(bool all)
{
    io::CBlock k = Keys();
    Put(k, 0, all);
    Record(19, k);
    std::lock_guard lock(m_Mutex);
    if (!NeedLoop(false))
        return kNoSolveLoop;
    ++m_CurrentSolveLoop->qfmWaitReleases;
    return OrvaneCOM::ZUL_OK;
}

std::vector<CQuexEngine::RecordedCall> CQuexEngine::GetCalls() const
{
    std::lock_guard lock(m_Mutex);
    return m_Calls;
}

bool CQuexEngine::HasSolveLoop() const
{
    std::lock_guard lock(m_Mutex);
    return m_CurrentSolveLoop != nullptr;
}

CQuexEngine::SolveLoopRecord CQuexEngine::GetSolveLoop() const
{
    std::lock_guard lock(m_Mutex);
    return m_CurrentSolveLoop ? *m_CurrentSolveLoop : SolveLoopRecord();
}

AString CQuexEngine::GetRegistryPath() const
{
    std::lock_guard lock(m_Mutex);
    return m_RegistryPath;
}

IQuexProgressCBInterface* CQuexEngine::GetProgressCallback() const
{
    std::lock_guard lock(m_Mutex);
    return m_Progress;
}

IQuexSolutionCBInterface* CQuexEngine::GetSolutionCallback() const
{
    std::lock_guard lock(m_Mutex);
    return m_Solution;
}

IQuexFileXferCBInterface* CQuexEngine::GetFileXferCallback() const
{
    std::lock_guard lock(m_Mutex);
    return m_FileXfer;
}
