#pragma once
// Datasets: named tables of (x, y) points that values read with pwl(ds, x), PWLX(ds, y) and
// PWLY(ds, x).
//
//   pwl(ds, x)   y at x, linear between the points, clamped to the first and last y outside the
//                range of x (the points are kept in increasing x).
//   PWLY(ds, x)  the same as pwl.
//   PWLX(ds, y)  x at y: the inverse reading, linear on the first segment (in point order) whose
//                y range holds y; clamped to the x of the end whose y is nearer outside the range.
// A dataset without points makes the evaluation fail.
//
// Block form of a manager (its block is named after the manager, `GetItemName`): one sub-block
// "Dataset" per dataset, in ID order, holding "Name" (text), "ID" (integer) and "Coordinates"
// (function item, unnamed arguments x1, y1, x2, y2, ...).

#include "basekit/AString.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace io
{
class CBlock;
}

// A server of datasets, found by name through the name spaces in force.
class IDatasetServer
{
public:
    IDatasetServer();
    virtual ~IDatasetServer();
    IDatasetServer(const IDatasetServer&) = delete;
    IDatasetServer& operator=(const IDatasetServer&) = delete;

    // ID of the dataset of that name (ignoring case), or -1.
    virtual int32_t FindDataset(const AString& name) const = 0;
    virtual AString GetDatasetName(int32_t id) const = 0;
    enum ReadMode
    {
        kPwl = 0,
        kPwlx = 1,
        kPwly = 2
    };
    // Reads a dataset (see the file comment); false when the dataset is unknown or empty.
    virtual bool EvaluateDataset(int32_t id, ReadMode mode, double argument, double& result) const = 0;
    virtual AString GetDatasetServerName() const = 0;

    // Serial number that identifies the server for as long as it lives.
    uint64_t GetServerSerial() const { return m_Serial; }
    // The living server of a serial, or null once it is destroyed.
    static IDatasetServer* FindBySerial(uint64_t serial);

private:
    uint64_t m_Serial;
};

struct Dataset
{
    AString name;
    int32_t id = -1;
    std::vector<std::pair<double, double>> points; // increasing x
};

class DatasetManager : public IDatasetServer
{
public:
    explicit DatasetManager(const AString& name = "DatasetManager", int kind = 2, void* owner = nullptr);

    // Adds a dataset (points are sorted by x); returns its ID, or -1 when the name is empty or
    // already used.
    int32_t AddDataset(const AString& name, std::vector<std::pair<double, double>> points);
    bool SetDatasetPoints(int32_t id, std::vector<std::pair<double, double>> points);
    bool RenameDataset(int32_t id, const AString& newName);
    bool RemoveDataset(int32_t id);
    const Dataset* GetDataset(int32_t id) const;
    const Dataset* GetDataset(const AString& name) const;
    std::vector<int32_t> GetDatasetIDs() const;
    size_t GetDatasetCount() const { return m_Datasets.size(); }
    void Clear();

    const AString& GetName() const { return m_Name; }
    AString GetItemName() const { return m_Name; }
    int GetKind() const { return m_Kind; }
    void* GetOwner() const { return m_Owner; }

    int32_t FindDataset(const AString& name) const override;
    AString GetDatasetName(int32_t id) const override;
    bool EvaluateDataset(int32_t id, ReadMode mode, double argument, double& result) const override;
    AString GetDatasetServerName() const override { return m_Name; }

    // Appends to `block` the datasets whose IDs are in `ids` (all when `ids` is null).
    void ExportDatasetsToBlock(io::CBlock& block, const std::set<int32_t>* ids = nullptr) const;
    // Writing appends every dataset; reading replaces the datasets by those of the block. Returns an
    // io::ReadError code: 0, 2 when a dataset lacks a key (it is skipped), -1 for unreadable points.
    int DoDataExchange(io::CBlock& block, bool reading);

private:
    AString m_Name;
    int m_Kind;
    void* m_Owner;
    int32_t m_NextID = 1;
    std::map<int32_t, Dataset> m_Datasets;
};
