#pragma once
// DataLinkCmdInfo: command information of data-link edits, carried under the kind
// id::kDataLinkInfo (45500). Besides the base record (the link identifiers as new, edited or
// deleted elements) it maps each recorded link identifier to the setup it belongs to
// (a setup ID, or an owner code such as -2 boundary, -3 domain; 0 for none).

#include <map>

#include "basekit/cmd/OrvaneCommandInfo.h"
#include "basekit/id/ID.h"

class IOrvaneCommand;

class DataLinkCmdInfo : public OrvaneCommandInfo
{
public:
    DataLinkCmdInfo() = default;
    DataLinkCmdInfo(int infoType, int infoSubType) : OrvaneCommandInfo(infoType, infoSubType) {}

    // Base lists, then other's setup map when it is a DataLinkCmdInfo (its pairs replace
    // pairs of the same link).
    void MergeInfo(const OrvaneCommandInfo* other) override;

    // Records (link, setup); a later pair for the same link replaces the earlier one.
    void AddSolveSetup(id::ID linkID, int setupID) { m_SolveSetups[linkID] = setupID; }
    // The setup recorded for the link; 0 when none is.
    int GetSolveSetupId(id::ID linkID) const;
    bool HasSolveSetup(id::ID linkID) const { return m_SolveSetups.count(linkID) != 0; }
    const std::map<id::ID, int>& GetSolveSetups() const { return m_SolveSetups; }

    // The command's record of kind id::kDataLinkInfo when it is a DataLinkCmdInfo, else null
    // (also for a null command).
    static DataLinkCmdInfo* Get(const IOrvaneCommand* command);
    // The same, creating one (info type 1, sub-type 0) and attaching it to the command when
    // there is none; null only for a null command.
    static DataLinkCmdInfo* GetOrCreate(IOrvaneCommand* command);

private:
    std::map<id::ID, int> m_SolveSetups;
};

// DataLinkCmdInfo::GetOrCreate.
inline DataLinkCmdInfo* GetOrCreateDataLinkCmdInfo(IOrvaneCommand* command)
{
    return DataLinkCmdInfo::GetOrCreate(command);
}
