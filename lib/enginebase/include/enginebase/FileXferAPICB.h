#pragma once
// The remote side of a chunked file transfer, as CFileXferAPI drives it: the file handler of a
// solve loop implements these callbacks (and the abort query) over whatever reaches the client.

#include "basekit/AString.h"

#include <cstdint>
#include <vector>

// One chunk of a transfer: at most CFileXferAPI::kChunkSize bytes.
using FileXferChunk = std::vector<unsigned char>;

// Answers of the open callback.
enum FileXferOpenResult : int
{
    kFileXferOpenOK = 0,
    kFileXferOpenFailed = -1,
    kFileXferOpenBusy = 255, // the remote side is busy: try again later
};

// Direction of a transfer, seen from the engine.
enum FileXferDirection : int
{
    kFileXferReceive = 0, // a remote file into a local file
    kFileXferSend = 1,    // the local file to the remote side
};

// State answered by the state callback.
enum FileXferState : int
{
    kFileXferRunning = 0,
    kFileXferFinished = 1,
};

class FileXferAPICB
{
public:
    virtual ~FileXferAPICB() = default;
    // Opens the remote side: kFileXferOpenOK with a handle, kFileXferOpenBusy, or another value
    // for a failure.
    virtual int OpenRemoteFile(FileXferDirection direction, const AString& remotePath, int& handle) = 0;
    [[nodiscard]] virtual bool SendChunk(int handle, const FileXferChunk& chunk, int length) = 0;
    [[nodiscard]] virtual bool ReceiveChunk(int handle, FileXferChunk& chunk, int& length) = 0;
    [[nodiscard]] virtual bool CloseRemoteFile(int handle) = 0;
    // The remote state (kFileXferFinished once everything was received).
    [[nodiscard]] virtual bool GetRemoteState(int handle, int& state) = 0;
    // Receiving: the size of the remote file; sending: the bytes the remote side took so far.
    [[nodiscard]] virtual bool GetRemoteSizeOrProgress(int handle, std::int64_t& value) = 0;
    // True once the solve was asked to stop: the transfer then ends as failed.
    virtual bool IsTransferAborted() = 0;
    // True when the RPC layer moves files itself (then the chunk path should not be used).
    virtual bool RpcLayerTransfersFiles() const { return false; }
};
