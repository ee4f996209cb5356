#pragma once
// The desktop as the RPC layer's waits see it: a thread that waits for a reply lets the
// desktop pump the RPC calls queued for it. A process without a desktop has none.

class IPvDesktop
{
public:
    virtual ~IPvDesktop() = default;
    // Serves the RPC calls queued for the calling thread (OrvaneCOM::PumpMessages).
    virtual void PumpOrvaneCOMMessages() = 0;
};

IPvDesktop* GetIPvDesktop();
// Registers the process's desktop (null: none); returns the previous one.
IPvDesktop* SetIPvDesktop(IPvDesktop* desktop);
