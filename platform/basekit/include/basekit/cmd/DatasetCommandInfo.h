#pragma once
// DatasetCommandInfo: command information of dataset edits (kinds id::kProjectDataset and
// id::kDesignDataset). Besides the base record it lists, per dataset server, the numbers
// of the datasets the command edited.

#include <cstdint>
#include <map>
#include <set>

#include "basekit/cmd/OrvaneCommandInfo.h"

class IDatasetServer;

// The datasets something references: per dataset server, the dataset numbers. The same
// alias (same type) as in basekit/value/Value.h, which Value::GetReferencedDatasets fills.
using DatasetReferenceMap = std::map<IDatasetServer*, std::set<int32_t>>;

class DatasetCommandInfo : public OrvaneCommandInfo
{
public:
    DatasetCommandInfo() = default;
    DatasetCommandInfo(int infoType, int infoSubType) : OrvaneCommandInfo(infoType, infoSubType) {}

    // Base lists, then the edited datasets of other when it is a DatasetCommandInfo.
    void MergeInfo(const OrvaneCommandInfo* other) override;

    void AddEditedDataset(IDatasetServer* server, int32_t datasetID);
    bool IsEditedDataset(IDatasetServer* server, int32_t datasetID) const;
    // Whether the command edited any dataset at all.
    bool IsAnyDatasetEdited() const;
    // Whether the command edited any of the given datasets.
    bool IsAnyDatasetEdited(const DatasetReferenceMap& datasets) const;
    const DatasetReferenceMap& GetEditedDatasets() const { return m_EditedDatasets; }

private:
    DatasetReferenceMap m_EditedDatasets;
};
