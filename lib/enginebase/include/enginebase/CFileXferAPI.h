#pragma once
// Moves one file between the engine and its client in chunks through the file-transfer
// callbacks (FileXferAPICB), for transports that do not move files themselves.
//
// Order of use: Open; while !IsDone: TransferChunk (false ends the transfer); then Close. Transfer
// does all of it with progress, the abort query and an overall time limit, and checks that the
// number of bytes moved equals the file's size. A received file is written beside its target
// ("<local>.part") and renamed onto it only when everything arrived; a failed transfer leaves
// no partial file. Paths are UTF-8.

#include "enginebase/FileXferAPICB.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>

class CFileXferAPI
{
public:
    static constexpr int kChunkSize = 8192;
    static constexpr std::chrono::milliseconds kDefaultBusyRetry{2000};
    static constexpr std::chrono::milliseconds kDefaultTimeout{std::chrono::hours(2)};

    CFileXferAPI(bool sending, const AString& localPath, const AString& remotePath, FileXferAPICB& handler);
    ~CFileXferAPI();
    CFileXferAPI(const CFileXferAPI&) = delete;
    CFileXferAPI& operator=(const CFileXferAPI&) = delete;

    // Waiting time between two opens while the remote side answers busy.
    void SetBusyRetryInterval(std::chrono::milliseconds interval) { m_BusyRetry = interval; }

    [[nodiscard]] bool Open();
    [[nodiscard]] bool TransferChunk();
    bool IsDone();
    double GetProgressPercent();
    [[nodiscard]] bool Close();

    // The whole transfer: Open, chunks until done, Close. progress (may be empty) gets the
    // percentage whenever it grew by more than 0.5. False on any failure, an abort, a size
    // mismatch or when the time limit passed.
    [[nodiscard]] bool Transfer(const std::function<void(double)>& progress,
                                std::chrono::milliseconds timeout = kDefaultTimeout);

    std::int64_t GetTotalSize() const { return m_TotalSize; }
    std::int64_t GetTransferred() const { return m_Transferred; }
    // The number of opens the remote side answered busy.
    int GetBusyAnswers() const { return m_BusyAnswers; }

    // The chunk codecs. ReadChunk: up to kChunkSize bytes; at the end of the stream length 0 and
    // true; a failed stream length 0 and false. WriteChunk: false when the stream is not good
    // or the chunk does not hold exactly length bytes (assertion "GetOneDimSize() != size").
    // Both assert when the RPC layer moves files itself, and go on.
    [[nodiscard]] static bool ReadChunk(std::istream& in, FileXferChunk& chunk, int& length,
                                        bool rpcLayerTransfersFiles = false);
    [[nodiscard]] static bool WriteChunk(std::ostream& out, const FileXferChunk& chunk, int length,
                                         bool rpcLayerTransfersFiles = false);

private:
    // Waits up to the interval; false when the transfer was aborted meanwhile.
    bool WaitUnlessAborted(std::chrono::milliseconds interval);
    AString PartPath() const;

    bool m_Sending;
    AString m_LocalPath;
    AString m_RemotePath;
    std::fstream m_Stream;
    int m_Handle = 0;
    std::int64_t m_TotalSize = 0;
    std::int64_t m_Transferred = 0;
    bool m_Open = false;
    bool m_StateFailed = false;
    bool m_PartCreated = false; // the part file of a receive is ours to remove
    int m_BusyAnswers = 0;
    std::chrono::milliseconds m_BusyRetry = kDefaultBusyRetry;
    std::chrono::steady_clock::time_point m_Deadline = std::chrono::steady_clock::time_point::max();
    FileXferAPICB& m_Handler;
};
