#pragma once
// The solve loop's file handler: brings files from the client's side into the engine's folders
// (FetchFile) and hands files to it (StoreFile). A path the engine reaches is copied or moved
// through the file system; otherwise the file moves through the RPC layer's file transfer with
// the remote object of the run, or, on a transport that does not move files, in chunks through
// the file-transfer callbacks (CFileXferAPI). Progress goes to the loop in steps of 10 %; a stop
// of the solve ends a transfer as failed; failures post the engine's file messages.
//
// The callbacks of FileXferAPICB are stubs here (open fails, the others answer false); a handler
// for a chunk transport overrides them.

#include "enginebase/FileXferAPICB.h"

#include <chrono>

class IOrvaneCOMUnknown;
class SolveLoopBase;

class SolveLoopFileHandler : public FileXferAPICB
{
public:
    enum TransferMode
    {
        kFileSystem,   // the client's paths are reachable from the engine
        kRpcTransfer,  // the RPC layer moves the file (SetRemoteObject)
        kChunkTransfer // the file-transfer callbacks move it in chunks
    };
    static constexpr int kProgressStep = 10;

    explicit SolveLoopFileHandler(SolveLoopBase& loop);
    ~SolveLoopFileHandler() override = default;

    void SetTransferMode(TransferMode mode) { m_Mode = mode; }
    TransferMode GetTransferMode() const { return m_Mode; }
    // The object whose connection carries RPC transfers (a callback proxy of the run); not owned.
    void SetRemoteObject(IOrvaneCOMUnknown* remote) { m_Remote = remote; }
    void SetTransferTimeout(std::chrono::milliseconds timeout) { m_Timeout = timeout; }

    // Copies sourcePath (client side) to "<directory>/<name>". progressFormat (one "%s" for the
    // name) becomes the step text when showProgress. An optional file that cannot be had counts as
    // success; otherwise a failure posts kFileRetrieveFailed (file system) or kFileReceiveFailed
    // when report is set. False once the solve is stopping.
    [[nodiscard]] bool FetchFile(const AString& directory, const AString& name, const AString& sourcePath,
                                 const AString& progressFormat, bool optional, bool report,
                                 bool showProgress);
    // Copies "<directory>/<name>" to destinationPath (client side); with move, the destination is
    // replaced and the file moved. A failure posts kFileCopyFailed (file system) or
    // kFileSendFailed. False once the solve is stopping.
    [[nodiscard]] bool StoreFile(const AString& directory, const AString& name,
                                 const AString& destinationPath, const AString& progressFormat, bool move,
                                 bool showProgress);

    // The transfer progress hook: reports when the percentage reached the last report + 10;
    // answers non-zero (cancel) while the solve is stopping.
    int OnTransferProgress(std::int64_t total, std::int64_t done);
    // True while the solve is stopping.
    bool IsAborted() const;

    // FileXferAPICB: stubs (see above).
    int OpenRemoteFile(FileXferDirection direction, const AString& remotePath, int& handle) override;
    bool SendChunk(int handle, const FileXferChunk& chunk, int length) override;
    bool ReceiveChunk(int handle, FileXferChunk& chunk, int& length) override;
    bool CloseRemoteFile(int handle) override;
    bool GetRemoteState(int handle, int& state) override;
    bool GetRemoteSizeOrProgress(int handle, std::int64_t& value) override;
    bool IsTransferAborted() override { return IsAborted(); }
    bool RpcLayerTransfersFiles() const override { return m_Mode == kRpcTransfer; }

private:
    // Copies from to to through a part file beside the target; false with the system's text.
    bool CopyLocal(const AString& from, const AString& to, AString& error);
    bool Transfer(bool sending, const AString& localPath, const AString& remotePath, AString& error);
    void ShowProgress(const AString& format, const AString& name);

    SolveLoopBase& m_Loop;
    TransferMode m_Mode = kFileSystem;
    IOrvaneCOMUnknown* m_Remote = nullptr;
    std::chrono::milliseconds m_Timeout{std::chrono::hours(2)};
    int m_LastReported = 0;
};
