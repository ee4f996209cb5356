#include "IdlFiles/CQuexPrimaryEngineCBInterface.h"

#include "basekit/diag/Assert.h"

bool CQuexPrimaryEngineCBInterface::HasSolveLoop() const
{
    return BK_ASSERT_MSG(mSolveLoop != nullptr, "mSolveLoop != 0");
}

bool CQuexPrimaryEngineCBInterface::IsNormalisedRelativePath(const AString& file)
{
    if (file.empty() || file.front() == '/' || file.back() == '/')
        return false;
    size_t start = 0;
    while (start <= file.size())
    {
        size_t end = file.find('/', start);
        if (end == AString::npos)
            end = file.size();
        const std::string_view part(file.data() + start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        for (char c : part)
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20)
                return false;
        start = end + 1;
    }
    return true;
}

int CQuexPrimaryEngineCBInterface::GetTransientDataDir(int selector, AString& directory)
{
    if (!HasSolveLoop())
        return kFailed;
    const auto iter = mSolveLoop->mTransientSolutionDataDirs.find(selector);
    if (!BK_ASSERT_MSG(iter != mSolveLoop->mTransientSolutionDataDirs.end(),
                       "iter != mSolveLoop->mTransientSolutionDataDirs.end()"))
        return kFailed;
    directory = iter->second;
    return OrvaneCOM::ZUL_OK;
}

int CQuexPrimaryEngineCBInterface::NotifyTransientFieldFile(double time, const AString& file)
{
    if (!HasSolveLoop())
        return kFailed;
    if (!IsNormalisedRelativePath(file))
        return kFailed; // never lets a secondary engine name a file outside the primary's folders
    CQuexAuxiliaryService request;
    request.mTime = time;
    request.mRemoteRelativeFile = file;
    request.mType = CQuexAuxiliaryService::kTransientFieldFile;
    mSolveLoop->PostAuxiliaryService(request);
    return OrvaneCOM::ZUL_OK;
}

int CQuexPrimaryEngineCBInterface::NotifyTransientNonFieldFile(bool timeDomain, int firstNumber,
                                                               int secondNumber, const AString& file)
{
    if (!HasSolveLoop())
        return kFailed;
    if (!IsNormalisedRelativePath(file))
        return kFailed;
    CQuexAuxiliaryService request;
    request.mTimeDomain = timeDomain;
    request.mSourceID = firstNumber;
    request.mIndex = secondNumber;
    request.mRemoteRelativeFile = file;
    request.mType = CQuexAuxiliaryService::kTransientNonFieldFile;
    mSolveLoop->PostAuxiliaryService(request);
    return OrvaneCOM::ZUL_OK;
}

int CQuexPrimaryEngineCBInterface::NotifyUpdateTransientReports(double time, int reportKind, int number)
{
    if (!HasSolveLoop())
        return kFailed;
    // Only 0 and 1 name a report update; anything else would leave the fresh request's kind,
    // the auxiliary thread's termination, so it is refused and nothing is queued.
    if (reportKind != 0 && reportKind != 1)
        return kFailed;
    CQuexAuxiliaryService request;
    request.mTime = time;
    request.mSourceID = number;
    request.mType = reportKind == 1 ? CQuexAuxiliaryService::kUpdateTimeFieldReports
                                    : CQuexAuxiliaryService::kUpdateNonFieldReports;
    mSolveLoop->PostAuxiliaryService(request);
    return OrvaneCOM::ZUL_OK;
}

int CQuexPrimaryEngineCBInterface::GetStringListBlock(io::CBlock& list)
{
    if (!HasSolveLoop())
        return kFailed;
    const std::vector<AString> dirs = mSolveLoop->mTransientRadFieldDirs;
    io::CBlock block;
    io::CBlock_vec& vec = block.AddVec(AString());
    for (const AString& d : dirs)
        vec.Add(d);
    list = block;
    return OrvaneCOM::ZUL_OK;
}

int CQuexPrimaryEngineCBInterface::NotifyUpdateTransientRadFieldReports(int sourceIndex, int surfaceNumber)
{
    if (!HasSolveLoop())
        return kFailed;
    CQuexAuxiliaryService request;
    request.mIndex = sourceIndex;
    request.mSurfaceIndex = surfaceNumber;
    request.mType = CQuexAuxiliaryService::kUpdateRadFieldReports;
    mSolveLoop->PostAuxiliaryService(request);
    return OrvaneCOM::ZUL_OK;
}

int CQuexPrimaryEngineCBInterface::GetRadFieldMeshDir(AString& directory)
{
    if (!HasSolveLoop())
        return kFailed;
    directory = mSolveLoop->mRadFieldMeshDir;
    return OrvaneCOM::ZUL_OK;
}
