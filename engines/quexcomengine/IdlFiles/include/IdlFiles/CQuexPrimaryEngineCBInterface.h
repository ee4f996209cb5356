#pragma once
// The primary engine's callback object of a distributed solve, one per secondary engine
// (interface 2 of "QuexComEngineProxyStubFactory", multi-thread model). It answers the
// directory questions from the primary's solve-loop data and turns each announcement into a
// service request for the primary's auxiliary thread.

#include "IdlFiles/CQuexAuxiliaryService.h"
#include "IdlFiles/IQuexPrimaryEngineCBInterface.h"

#include <map>
#include <vector>

// What the object reads of the primary engine's solve loop: filled before any secondary engine
// starts and only read afterwards; the auxiliary queue is the only state shared with writes.
struct CQuexPrimarySolveLoopData
{
    // -1 transient data, -2 transient radiated fields (only when saved), -3 frequency-domain data,
    // -4 transient fields.
    std::map<int, AString> mTransientSolutionDataDirs;
    std::vector<AString> mTransientRadFieldDirs; // frequency-domain radiated-field directories
    AString mRadFieldMeshDir;
    CQuexAuxiliaryServiceQueue mAuxiliaryQueue;

    bool PostAuxiliaryService(const CQuexAuxiliaryService& request) { return mAuxiliaryQueue.Post(request); }
};

class CQuexPrimaryEngineCBInterface
    : public QuexPrimaryEngineCBInterfaceStub<OrvaneCOMMultiThreadModel, CQuexPrimaryEngineCBInterface>,
      public OrvaneCOMInstanceCreator<CQuexPrimaryEngineCBInterface>
{
public:
    static constexpr int kFailed = 1;

    int GetTransientDataDir(int selector, AString& directory) override;
    int NotifyTransientFieldFile(double time, const AString& file) override;
    int NotifyTransientNonFieldFile(bool timeDomain, int firstNumber, int secondNumber,
                                    const AString& file) override;
    int NotifyUpdateTransientReports(double time, int reportKind, int number) override;
    int GetStringListBlock(io::CBlock& list) override;
    int NotifyUpdateTransientRadFieldReports(int sourceIndex, int surfaceNumber) override;
    int GetRadFieldMeshDir(AString& directory) override;

    // Not owned; null until the distributed solve sets it (every call then answers 1).
    CQuexPrimarySolveLoopData* mSolveLoop = nullptr;

    // A file name a secondary engine may announce: a normalised relative path (no leading '/',
    // no empty, "." or ".." part, no backslash or control character).
    static bool IsNormalisedRelativePath(const AString& file);

private:
    bool HasSolveLoop() const;
};
