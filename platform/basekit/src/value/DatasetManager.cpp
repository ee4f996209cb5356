#include "basekit/value/DatasetManager.h"

#include "basekit/value/Value.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace
{

std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<uint64_t, IDatasetServer*>& Registry()
{
    static std::unordered_map<uint64_t, IDatasetServer*> r;
    return r;
}

std::atomic<uint64_t> g_NextSerial{1};

void SortPoints(std::vector<std::pair<double, double>>& points)
{
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

double Lerp(double x0, double y0, double x1, double y1, double x)
{
    if (x1 == x0)
        return y0;
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

} // namespace

IDatasetServer::IDatasetServer() : m_Serial(g_NextSerial.fetch_add(1))
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry()[m_Serial] = this;
}

IDatasetServer::~IDatasetServer()
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().erase(m_Serial);
}

IDatasetServer* IDatasetServer::FindBySerial(uint64_t serial)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto it = Registry().find(serial);
    return it == Registry().end() ? nullptr : it->second;
}

DatasetManager::DatasetManager(const AString& name, int kind, void* owner)
    : m_Name(name), m_Kind(kind), m_Owner(owner)
{
}

int32_t DatasetManager::AddDataset(const AString& name, std::vector<std::pair<double, double>> points)
{
    if (name.empty() || FindDataset(name) >= 0)
        return -1;
    if (m_NextID == INT32_MAX || m_Datasets.count(m_NextID))
    {
        // IDs read from a block may leave gaps; take the first free one.
        m_NextID = 1;
        while (m_Datasets.count(m_NextID) && m_NextID < INT32_MAX)
            ++m_NextID;
        if (m_Datasets.count(m_NextID))
            return -1;
    }
    Dataset ds;
    ds.name = name;
    ds.id = m_NextID++;
    SortPoints(points);
    ds.points = std::move(points);
    int32_t id = ds.id;
    m_Datasets[id] = std::move(ds);
    return id;
}

bool DatasetManager::SetDatasetPoints(int32_t id, std::vector<std::pair<double, double>> points)
{
    auto it = m_Datasets.find(id);
    if (it == m_Datasets.end())
        return false;
    SortPoints(points);
    it->second.points = std::move(points);
    return true;
}

bool DatasetManager::RenameDataset(int32_t id, const AString& newName)
{
    auto it = m_Datasets.find(id);
    if (it == m_Datasets.end() || newName.empty())
        return false;
    int32_t other = FindDataset(newName);
    if (other >= 0 && other != id)
        return false;
    it->second.name = newName;
    return true;
}

bool DatasetManager::RemoveDataset(int32_t id)
{
    return m_Datasets.erase(id) > 0;
}

const Dataset* DatasetManager::GetDataset(int32_t id) const
{
    auto it = m_Datasets.find(id);
    return it == m_Datasets.end() ? nullptr : &it->second;
}

const Dataset* DatasetManager::GetDataset(const AString& name) const
{
    return GetDataset(FindDataset(name));
}

std::vector<int32_t> DatasetManager::GetDatasetIDs() const
{
    std::vector<int32_t> ids;
    for (const auto& [id, ds] : m_Datasets)
        ids.push_back(id);
    return ids;
}

void DatasetManager::Clear()
{
    m_Datasets.clear();
}

int32_t DatasetManager::FindDataset(const AString& name) const
{
    for (const auto& [id, ds] : m_Datasets)
        if (val::CompareNoCase(ds.name, name) == 0)
            return id;
    return -1;
}

AString DatasetManager::GetDatasetName(int32_t id) const
{
    const Dataset* ds = GetDataset(id);
    return ds ? ds->name : AString();
}

bool DatasetManager::EvaluateDataset(int32_t id, ReadMode mode, double argument, double& result) const
{
    const Dataset* ds = GetDataset(id);
    if (!ds || ds->points.empty())
        return false;
    const auto& p = ds->points;
    if (mode == kPwl || mode == kPwly)
    {
        if (argument <= p.front().first)
            result = p.front().second;
        else if (argument >= p.back().first)
            result = p.back().second;
        else
        {
            auto hi =
                std::upper_bound(p.begin(), p.end(), argument,
                                 [](double x, const std::pair<double, double>& q) { return x < q.first; });
            auto lo = hi - 1;
            result = Lerp(lo->first, lo->second, hi->first, hi->second, argument);
        }
        return true;
    }
    // Inverse reading: x at y.
    for (size_t i = 0; i + 1 < p.size(); ++i)
    {
        double y0 = p[i].second;
        double y1 = p[i + 1].second;
        if ((argument >= std::min(y0, y1)) && (argument <= std::max(y0, y1)))
        {
            result = Lerp(y0, p[i].first, y1, p[i + 1].first, argument);
            return true;
        }
    }
    // Outside the range of y: the end whose y is nearer.
    if (std::fabs(argument - p.front().second) <= std::fabs(argument - p.back().second))
        result = p.front().first;
    else
        result = p.back().first;
    return true;
}

// ---- block exchange ----

#include "basekit/io/CBlock.h"
#include "basekit/io/DataExchange.h"

namespace
{

void WriteDataset(io::CBlock& parent, const Dataset& ds)
{
    io::CBlock& b = parent.AddBlock("Dataset");
    b.Add("Name", ds.name);
    b.Add("ID", static_cast<int>(ds.id));
    io::CBlock_func& coords = b.AddFunc("Coordinates");
    for (const auto& [x, y] : ds.points)
    {
        coords.AddValue(x);
        coords.AddValue(y);
    }
}

} // namespace

void DatasetManager::ExportDatasetsToBlock(io::CBlock& block, const std::set<int32_t>* ids) const
{
    for (const auto& [id, ds] : m_Datasets)
        if (!ids || ids->count(id))
            WriteDataset(block, ds);
}

int DatasetManager::DoDataExchange(io::CBlock& block, bool reading)
{
    if (!reading)
    {
        ExportDatasetsToBlock(block, nullptr);
        return io::kNoError;
    }
    io::CReadError result;
    std::map<int32_t, Dataset> read;
    int32_t nextID = 1;
    for (const io::CBlock_item& item : block)
    {
        const auto* sub = dynamic_cast<const io::CBlock*>(&item);
        if (!sub || val::CompareNoCase(sub->GetName(), "Dataset") != 0)
            continue;
        Dataset ds;
        int id = -1;
        if (!sub->Query("Name", ds.name) || ds.name.empty() || !sub->Query("ID", id) || id < 0)
        {
            result += io::kMissing;
            continue;
        }
        ds.id = id;
        const io::CBlock_func* coords = sub->FindFunc("Coordinates");
        if (!coords)
        {
            result += io::kMissing;
            continue;
        }
        std::vector<double> numbers;
        size_t unnamed = 0;
        for (const io::CBlock_item& arg : *coords)
            if (arg.GetName().empty())
                ++unnamed;
        coords->QueryUnamedValues(numbers);
        if (numbers.size() != unnamed || numbers.size() % 2 != 0)
        {
            result += io::kBadValue;
            continue;
        }
        for (size_t i = 0; i + 1 < numbers.size(); i += 2)
            ds.points.emplace_back(numbers[i], numbers[i + 1]);
        SortPoints(ds.points);
        bool clash = read.count(ds.id) > 0;
        for (const auto& [otherID, other] : read)
            clash = clash || val::CompareNoCase(other.name, ds.name) == 0;
        if (clash)
        {
            result += io::kBadValue;
            continue;
        }
        if (ds.id < INT32_MAX)
            nextID = std::max(nextID, ds.id + 1);
        read[ds.id] = std::move(ds);
    }
    m_Datasets = std::move(read);
    m_NextID = nextID;
    return result.Get();
}
