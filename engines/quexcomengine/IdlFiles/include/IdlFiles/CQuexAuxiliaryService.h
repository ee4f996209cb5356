#pragma once
// The service requests of the engine's auxiliary file-shipping thread and their queue. Until the
// distributed solve's auxiliary thread takes them, a consumer takes them from the queue with a
// time-limited wait.

#include "basekit/AString.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

struct CQuexAuxiliaryService
{
    enum Kind : int
    {
        kTransientFieldFile = 2,     // file the field file under its time for the next report update
        kUpdateTimeFieldReports = 3, // update the time-domain field reports at a time
        kUpdateNonFieldReports = 4,  // update the non-field reports
        kTransientNonFieldFile = 6,  // flag true: time-domain file; false: frequency-domain, keyed
        kTerminate = 7,              // ends the auxiliary thread
        kUpdateRadFieldReports = 9,  // update the radiated-field reports (two numbers)
    };

    int mType = kTerminate;
    AString mText;
    AString mRemoteRelativeFile;
    AString mText2;
    int mSourceID = 0;     // first number
    int mSecondNumber = 0; // read for no kind
    double mTime = 0.0;
    bool mTimeDomain = false;
    int mNumber0 = 0;
    int mIndex = 0; // second part of a non-field file's key; first number of a radiated-field update
    int mNumber2 = 0;
    int mSurfaceIndex = 0; // second number of a radiated-field update
};

class CQuexAuxiliaryServiceQueue
{
public:
    // Appends a copy; dropped (false) while the queue is stopping.
    bool Post(const CQuexAuxiliaryService& request);
    // Takes the oldest request, waiting up to timeout; false when none came.
    bool WaitTake(CQuexAuxiliaryService& out, std::chrono::milliseconds timeout);
    size_t Size() const;
    void SetStopping(bool stopping);

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<CQuexAuxiliaryService> m_Queue;
    bool m_Stopping = false;
};
