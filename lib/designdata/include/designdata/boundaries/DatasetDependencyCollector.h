#pragma once
// DatasetDependencyCollector: the datasets a set of records depends on, by dataset server.
// Adding merges the identifiers into the server's set (an entry is made for a new server).

#include "basekit/value/Value.h"

#include <cstdint>
#include <map>
#include <set>

class DatasetDependencyCollector
{
public:
    void AddDatasets(IDatasetServer* server, const std::set<int32_t>& datasetIDs)
    {
        m_Datasets[server].insert(datasetIDs.begin(), datasetIDs.end());
    }
    const DatasetReferenceMap& GetDatasets() const { return m_Datasets; }

private:
    DatasetReferenceMap m_Datasets;
};
