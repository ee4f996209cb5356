#include "basekit/cmd/DatasetCommandInfo.h"

void DatasetCommandInfo::MergeInfo(const OrvaneCommandInfo* other)
{
    OrvaneCommandInfo::MergeInfo(other);
    const auto* datasets = dynamic_cast<const DatasetCommandInfo*>(other);
    if (!datasets || datasets == this)
    {
        return;
    }
    for (const auto& [server, ids] : datasets->m_EditedDatasets)
    {
        m_EditedDatasets[server].insert(ids.begin(), ids.end());
    }
}

void DatasetCommandInfo::AddEditedDataset(IDatasetServer* server, int32_t datasetID)
{
    m_EditedDatasets[server].insert(datasetID);
}

bool DatasetCommandInfo::IsEditedDataset(IDatasetServer* server, int32_t datasetID) const
{
    auto it = m_EditedDatasets.find(server);
    return it != m_EditedDatasets.end() && it->second.count(datasetID) != 0;
}

bool DatasetCommandInfo::IsAnyDatasetEdited() const
{
    for (const auto& entry : m_EditedDatasets)
    {
        if (!entry.second.empty())
        {
            return true;
        }
    }
    return false;
}

bool DatasetCommandInfo::IsAnyDatasetEdited(const DatasetReferenceMap& datasets) const
{
    for (const auto& [server, ids] : datasets)
    {
        for (int32_t datasetID : ids)
        {
            if (IsEditedDataset(server, datasetID))
            {
                return true;
            }
        }
    }
    return false;
}
