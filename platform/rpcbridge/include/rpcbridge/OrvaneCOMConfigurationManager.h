#pragma once
// Settings of the RPC layer in this process. Read by the layer when it needs them; change
// them before the first call (tests shorten the timeouts).

#include "basekit/AString.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

class OrvaneCOMConfigurationManager
{
public:
    struct Settings
    {
        // Largest payload of one frame; larger frames end the connection.
        uint32_t maxPayloadBytes = 96u << 20;
        // Time a started engine has to connect back and answer its hello (and a client of
        // this process's socket to introduce itself).
        int connectTimeoutMs = 20000;
        // Longest wait of a two-way call for its reply; -1: no limit (a lost connection
        // still ends it at once).
        int callTimeoutMs = -1;
        // Longest time one frame may take to leave (a peer that stops reading).
        int sendTimeoutMs = 30000;
        // Longest pause between frames of a file transfer.
        int fileIdleTimeoutMs = 30000;
        // Bytes of one file chunk (at most 1 MiB) and the chunks sent before an ack.
        uint32_t fileChunkBytes = 1u << 20;
        int fileWindow = 8;
        // Worker threads serving calls of multi-thread objects.
        int workerThreads = 16;
        // Folder of this process's socket; empty: $XDG_RUNTIME_DIR/qxrpc, else /tmp/qxrpc-<uid>.
        AString runtimeDir;
    };

    Settings Get() const;
    void Set(const Settings& settings);

private:
    mutable std::mutex m_Mutex;
    Settings m_Settings;
};
