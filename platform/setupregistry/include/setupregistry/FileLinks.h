#pragma once
// FileLinks: a list of file paths that travel with a data link (the files a source design
// hands over). Each file carries a flag: true when the receiver copies the file into its
// link folder, false when it only refers to it in place.
//
// Block "FileLinks": one function item File('path', flag) per file, in order. Reading
// replaces the list; a File item without a readable path is skipped and gives
// io::kBadValue; a missing flag counts as true.

#include <vector>

#include "basekit/AString.h"
#include "basekit/io/Streamio.h"

class FileLinks : public virtual io::CStreamio_block_object
{
public:
    struct FileEntry
    {
        AString m_Path;
        bool m_Copy = true;
        bool operator==(const FileEntry& other) const = default;
    };

    FileLinks() = default;
    FileLinks(const FileLinks& other) = default;
    FileLinks& operator=(const FileLinks& other) = default;
    ~FileLinks() override = default;

    AString GetItemName() const override { return "FileLinks"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    // Appends a file; a path already listed is not added again (its flag is updated).
    void AddFile(const AString& path, bool copy);
    bool HasFile(const AString& path) const;
    const std::vector<FileEntry>& GetFiles() const { return m_Files; }
    size_t GetNumFiles() const { return m_Files.size(); }
    void ClearFiles() { m_Files.clear(); }

private:
    std::vector<FileEntry> m_Files;
};
