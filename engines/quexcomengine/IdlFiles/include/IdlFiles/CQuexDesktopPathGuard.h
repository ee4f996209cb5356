#pragma once
// The desktop's guard of the file operations an engine asks for (delete a file, ask whether one
// exists, remove a temporary directory, list a directory): per run it keeps the directories the
// engine may touch, and every path is made canonical (symbolic links resolved) and must lie
// inside one of them. Listings stop at a cap and then report failure.

#include "basekit/AString.h"

#include <cstddef>
#include <mutex>
#include <vector>

class CQuexDesktopPathGuard
{
public:
    enum Result : int
    {
        kOK = 0,
        kRefused = 1, // outside the run's directories, empty or not absolute
        kFailed = 2,  // inside, but the operation failed (or a listing passed its cap)
    };

    static constexpr size_t kDefaultListCap = 100000;

    // Directories of the current run (made canonical when added; false when it does not exist).
    bool AddRunDirectory(const AString& directory);
    void ClearRunDirectories();

    // The canonical form of path when it lies inside a run directory (the directory itself
    // counts only when allowRoot).
    [[nodiscard]] bool Resolve(const AString& path, AString& canonical, bool allowRoot = true) const;

    [[nodiscard]] Result DeleteFile(const AString& path) const;
    [[nodiscard]] Result FileExists(const AString& path, bool& exists) const;
    // Removes a directory strictly inside a run directory, with its contents.
    [[nodiscard]] Result DeleteDirectory(const AString& path) const;
    // Full paths of the regular files under directory (sub-directories included, symbolic links
    // to directories not followed, links that lead outside left out), sorted.
    [[nodiscard]] Result ListFiles(const AString& directory, std::vector<AString>& files,
                                   size_t cap = kDefaultListCap) const;

private:
    mutable std::mutex m_Mutex;
    std::vector<AString> m_Roots;
};
