#include "IdlFiles/CQuexDesktopCallbacks.h"

int CQuexDesktopProgressCB::SetProgress(double percent)
{
    m_Progress = percent;
    m_Run.ShowProgress(percent);
    return 0;
}

int CQuexDesktopProgressCB::SetProgressInt(int)
{
    return 0;
}

int CQuexDesktopProgressCB::SetMajorMessage(const AString& text)
{
    m_Run.ShowMajorMessage(text);
    return 0;
}

int CQuexDesktopProgressCB::SetMinorMessage(const AString& text)
{
    m_Run.ShowMinorMessage(text);
    return 0;
}

int CQuexDesktopProgressCB::SendOrvaneMessage(const AString& packedMessage)
{
    m_Run.PostMessage(packedMessage);
    return 0;
}

int CQuexDesktopProgressCB::GetOrvaneMessageText(AString& message)
{
    message = m_Run.MessageText(message);
    return 0;
}

int CQuexDesktopProgressCB::SimulationDone(int status)
{
    m_OtherStatus = status != 1;
    return m_Run.ReportRunEnd(status == 1 ? 0 : status);
}

int CQuexDesktopProgressCB::SetRunFlag(bool flag)
{
    m_RunFlag = flag;
    return 0;
}

int CQuexDesktopProgressCB::GetRunFlag(bool& flag)
{
    flag = m_RunFlag;
    return 0;
}

int CQuexDesktopProgressCB::RequestControlCode(int code, const AString& packedMessage)
{
    if (!packedMessage.empty())
        m_Run.PostMessage(packedMessage);
    if (code == kAbortCode)
        m_Run.Abort();
    else if (code == kStopCleanlyCode)
        m_Run.StopCleanly();
    else
        (void)m_Run.SendControlCode(code);
    return 0;
}

int CQuexDesktopProgressCB::ValidateLink(const AString& link, bool& valid)
{
    valid = m_Run.ValidateLink(link);
    return 0;
}

int CQuexDesktopProgressCB::SaveProgress()
{
    m_SavedProgress = m_Progress;
    return 0;
}

int CQuexDesktopProgressCB::RestoreProgress()
{
    m_Progress = m_SavedProgress;
    m_Run.ShowProgress(m_Progress);
    return 0;
}

int CQuexDesktopProgressCB::ShowOrvaneMessage(const AString& packedMessage, bool major)
{
    const AString text = m_Run.MessageText(packedMessage);
    if (major)
    {
        m_Run.ShowMajorMessage(text);
        m_Run.ShowMinorMessage(AString());
    }
    else
        m_Run.ShowMinorMessage(text);
    return 0;
}

CQuexDesktopFileXferCB::CQuexDesktopFileXferCB(const CQuexDesktopPathGuard& guard,
                                               const AString& transferRoot)
    : m_Guard(guard)
{
    SetFileAccessRoot(transferRoot);
}

int CQuexDesktopFileXferCB::ListDirectoryFiles(const AString& directory, io::CBlock& files)
{
    std::vector<AString> found;
    if (m_Guard.ListFiles(directory, found) != CQuexDesktopPathGuard::kOK)
        return 1;
    io::CBlock block;
    io::CBlock_vec& vec = block.AddVec(AString());
    for (const AString& f : found)
        vec.Add(f);
    files = block;
    return 0;
}
