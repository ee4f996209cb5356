#pragma once
// Message text tables: one table per message group, one file per table.
//
// File format (UTF-8 text, extension ".msg", see data/messages/README.md):
//   # a comment line (also blank lines are skipped)
//   group 5 Assignment messages        <- first entry line: "group", the group number, a name
//   10019 The %1 name '%2' is not valid.
//   10020 First line\nsecond line      <- \n line break, \t tab, \\ backslash
// An entry is a text id, blanks, and the text up to the end of the line (trailing blanks and
// a trailing \r are dropped). Markers %1..%99 are the message's arguments (MessageFormatter.h).
// Problems (no group line, a second group line, a bad id, a repeated id, an entry longer than
// MessageManagerStrings::kMaxMessageLength) are recorded with file and line; the line is
// skipped (for a repeated id the first text stays) and the rest of the file still loads.
//
// A MessageLib is safe to read from several threads while another thread loads into it.

#include "basekit/AString.h"

#include <map>
#include <memory>
#include <shared_mutex>
#include <vector>

class MessageLib
{
public:
    MessageLib() = default;
    // Loads every table of the directory (LoadDirectory).
    explicit MessageLib(const AString& directory);
    MessageLib(const MessageLib&) = delete;
    MessageLib& operator=(const MessageLib&) = delete;

    // Loads every "*.msg" file of the directory in name order. False when the directory
    // cannot be read or any file had a problem (see GetErrors).
    bool LoadDirectory(const AString& directory);
    // Loads one table file. False when it cannot be read or had a problem.
    bool LoadFile(const AString& path);
    // Loads one table from text; `source` names it in error texts.
    bool LoadText(const AString& text, const AString& source = "<text>");
    // Sets one entry (replaces an existing one); creates the group when needed.
    void AddText(int group, int textId, const AString& text);
    void SetGroupName(int group, const AString& name);
    void Clear();

    // The table text of (group, text id); false when there is none.
    bool GetText(int group, int textId, AString& out) const;
    bool HasGroup(int group) const;
    // The group's name from its table, or "group <n>" when it has none.
    AString GetGroupName(int group) const;
    std::vector<int> GetGroups() const;
    // Number of entries over all groups.
    size_t Size() const;
    // True when at least one table is loaded.
    bool IsFound() const;
    // A text that names the directories searched when no table was found (empty otherwise).
    AString MissingMessageLibrary() const;
    // Problems met while loading, "<source>:<line>: <what>".
    std::vector<AString> GetErrors() const;

    // The process-wide library, loaded on first use from the default directory: the one set
    // with SetDefaultDirectory, else the environment variable QX_MESSAGE_DIR, else the
    // installed data directory's "messages".
    static MessageLib& Default();
    // Sets the default directory and reloads the default library from it (an empty text
    // goes back to the environment / installed directory).
    static void SetDefaultDirectory(const AString& directory);
    static AString GetDefaultDirectory();
    // A shared library loaded from two directories (the second may be empty; its tables add
    // to and replace those of the first). The same pair gives the same object, which lives
    // until the process ends.
    static MessageLib* GetMessageLib(const AString& first, const AString& second = {});

private:
    struct Group
    {
        AString name;
        std::map<int, AString> texts;
    };

    bool LoadTextLocked(const AString& text, const AString& source);
    void AddError(const AString& source, int line, const AString& what);

    mutable std::shared_mutex m_Mutex;
    std::map<int, Group> m_Groups;
    std::vector<AString> m_Errors;
    std::vector<AString> m_Searched;
};
