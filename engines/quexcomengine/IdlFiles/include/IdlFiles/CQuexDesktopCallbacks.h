#pragma once
// The desktop's progress and file-transfer callback objects, served on the desktop's thread
// (single-thread model). What the desktop shows and does with a run is behind
// IQuexDesktopRun; the objects hold the answers the engine relies on.

#include "IdlFiles/CQuexDesktopPathGuard.h"
#include "IdlFiles/IQuexFileXferCBInterface.h"
#include "IdlFiles/IQuexProgressCBInterface.h"

// The desktop's run, as the callbacks reach it.
class IQuexDesktopRun
{
public:
    virtual ~IQuexDesktopRun() = default;
    virtual void ShowProgress(double percent) = 0;
    virtual void ShowMajorMessage(const AString& text) = 0;
    virtual void ShowMinorMessage(const AString& text) = 0;
    // A packed message: hand it to the message handling / give its display text.
    virtual void PostMessage(const AString& packedMessage) = 0;
    virtual AString MessageText(const AString& packedMessage) = 0;
    // The end of the run with its status; answers the desktop's completion result.
    virtual int ReportRunEnd(int status) = 0;
    virtual void Abort() = 0;
    virtual void StopCleanly() = 0;
    virtual int SendControlCode(int code) = 0;
    virtual bool ValidateLink(const AString& link) = 0;
};

class CQuexDesktopProgressCB
    : public QuexProgressCBInterfaceStub<OrvaneCOMSingleThreadModel, CQuexDesktopProgressCB>
{
public:
    static constexpr int kAbortCode = 10;
    static constexpr int kStopCleanlyCode = 12;

    explicit CQuexDesktopProgressCB(IQuexDesktopRun& run) : m_Run(run) {}

    int SetProgress(double percent) override;
    int SetProgressInt(int percent) override;
    int SetMajorMessage(const AString& text) override;
    int SetMinorMessage(const AString& text) override;
    int SendOrvaneMessage(const AString& packedMessage) override;
    int GetOrvaneMessageText(AString& message) override;
    int SimulationDone(int status) override;
    int SetRunFlag(bool flag) override;
    int GetRunFlag(bool& flag) override;
    int RequestControlCode(int code, const AString& packedMessage) override;
    int ValidateLink(const AString& link, bool& valid) override;
    int SaveProgress() override;
    int RestoreProgress() override;
    int ShowOrvaneMessage(const AString& packedMessage, bool major) override;

    double GetProgress() const { return m_Progress; }
    // Whether the run ended with a status other than 1.
    bool EndedWithOtherStatus() const { return m_OtherStatus; }

private:
    IQuexDesktopRun& m_Run;
    double m_Progress = 0.0;
    double m_SavedProgress = 0.0;
    bool m_RunFlag = false;
    bool m_OtherStatus = false;
};

class CQuexDesktopFileXferCB
    : public QuexFileXferCBInterfaceStub<OrvaneCOMSingleThreadModel, CQuexDesktopFileXferCB>
{
public:
    // guard: the run's directories; also the folder get/put-file transfers are confined to.
    CQuexDesktopFileXferCB(const CQuexDesktopPathGuard& guard, const AString& transferRoot);

    // 0 and a block with one unnamed string vector of full paths; 1 when the directory is
    // refused, missing, or holds more files than the listing cap.
    int ListDirectoryFiles(const AString& directory, io::CBlock& files) override;

private:
    const CQuexDesktopPathGuard& m_Guard;
};
