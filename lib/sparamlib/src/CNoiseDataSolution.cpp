#include "sparamlib/CNoiseDataSolution.h"

#include "basekit/io/DataExchange.h"
#include "sparamlib/ComplexItems.h"

#include <cmath>
#include <numbers>

namespace
{
const std::vector<AString>& TypeNames()
{
    static const std::vector<AString> names{"NoiseResistance", "NoiseFigure"};
    return names;
}
} // namespace

CNoiseData& CNoiseData::operator=(const CNoiseData& other)
{
    if (this != &other)
        CopyValues(other);
    return *this;
}

void CNoiseData::CopyValues(const CNoiseData& other)
{
    m_Frequency = other.m_Frequency;
    m_Fmin = other.m_Fmin;
    m_GoptMag = other.m_GoptMag;
    m_GoptAng = other.m_GoptAng;
    m_Rn = other.m_Rn;
}

int CNoiseData::Read(const io::CBlock& block)
{
    io::CReadError r;
    io::CBlock& in = const_cast<io::CBlock&>(block); // reading leaves the block as it is
    bool polar = false;
    for (auto [key, member] :
         {std::pair{"Frequency", &m_Frequency}, std::pair{"Fmin", &m_Fmin}, std::pair{"GoptMag", &m_GoptMag},
          std::pair{"GoptAng", &m_GoptAng}, std::pair{"Rn", &m_Rn}})
    {
        const io::ReadError e = io::DoDataExchange(in, true, key, *member);
        if (e != io::kMissing)
        {
            r += e;
            polar = polar || member == &m_GoptMag || member == &m_GoptAng;
        }
    }
    if (const io::CBlock_item* g = polar ? nullptr : block.FindItem("GammaOpt"))
    {
        sparam::Complex gamma;
        if (ReadComplexElement(gamma, g))
        {
            m_GoptMag = std::hypot(gamma.re, gamma.im);
            m_GoptAng = std::atan2(gamma.im, gamma.re) * 180.0 / std::numbers::pi;
        }
        else
            r += io::kBadValue;
    }
    block.ResetFound();
    return r.Get();
}

bool CNoiseData::Write(io::CBlock& block) const
{
    block.Add("Frequency", m_Frequency);
    block.Add("Fmin", m_Fmin);
    block.Add("GoptMag", m_GoptMag);
    block.Add("GoptAng", m_GoptAng);
    block.Add("Rn", m_Rn);
    return true;
}

bool CNoiseData::SetNoiseParameters(double Fmin, double GoptMag, double GoptAng, double Rn)
{
    m_Fmin = Fmin;
    m_GoptMag = GoptMag;
    m_GoptAng = GoptAng;
    m_Rn = Rn;
    return true;
}

void CNoiseData::GetNoiseParameters(double& Fmin, double& GoptMag, double& GoptAng, double& Rn) const
{
    Fmin = m_Fmin;
    GoptMag = m_GoptMag;
    GoptAng = m_GoptAng;
    Rn = m_Rn;
}

CNoiseDataSolution::CNoiseDataSolution(const CNoiseDataSolution& other)
{
    *this = other;
}

CNoiseDataSolution& CNoiseDataSolution::operator=(const CNoiseDataSolution& other)
{
    if (this == &other)
        return *this;
    Clear();
    m_Type = other.m_Type;
    for (const auto& [f, p] : other.m_Points)
        AddCopy(p.get());
    return *this;
}

CNoiseDataSolution::~CNoiseDataSolution()
{
    Clear();
}

CNoiseData* CNoiseDataSolution::AddCopy(const CNoiseData* point)
{
    if (!point)
        return nullptr;
    if (CNoiseData* present = FindNoiseData(point->GetFrequency()))
        return present;
    auto copy = std::make_unique<CNoiseData>();
    copy->CopyValues(*point);
    copy->SetSolution(this);
    CNoiseData* raw = copy.get();
    m_Points.emplace(point->GetFrequency(), std::move(copy));
    return raw;
}

CNoiseData* CNoiseDataSolution::GetOrCreateNoiseData(double frequency)
{
    if (CNoiseData* present = FindNoiseData(frequency))
        return present;
    auto point = std::make_unique<CNoiseData>(this, frequency);
    CNoiseData* raw = point.get();
    m_Points.emplace(frequency, std::move(point));
    return raw;
}

bool CNoiseDataSolution::RemoveNoiseData(double frequency)
{
    return m_Points.erase(frequency) > 0;
}

CNoiseData* CNoiseDataSolution::FindNoiseData(double frequency) const
{
    auto it = m_Points.find(frequency);
    return it == m_Points.end() ? nullptr : it->second.get();
}

bool CNoiseDataSolution::InsertNoiseData(CNoiseData* point)
{
    if (!point || m_Points.count(point->GetFrequency()))
        return false;
    m_Points.emplace(point->GetFrequency(), std::unique_ptr<CNoiseData>(point));
    return true;
}

void CNoiseDataSolution::Clear()
{
    m_Points.clear();
}

bool CNoiseDataSolution::Write(io::CBlock& block) const
{
    int type = m_Type;
    const io::ReadError r = io::DoDataExchangeEnum(block, false, "NoiseSolutionType", type, TypeNames());
    if (r != io::kNoError)
        return false;
    if (m_Points.empty())
        return true;
    io::CBlock frequencies("Frequencies");
    for (const auto& [f, p] : m_Points)
    {
        io::CBlock point("DataPoint");
        if (!p->Write(point))
            return false;
        frequencies.AddBlock(std::move(point));
    }
    block.AddBlock(std::move(frequencies));
    return true;
}

int CNoiseDataSolution::Read(const io::CBlock& block)
{
    Clear();
    io::DoDataExchangeEnum(const_cast<io::CBlock&>(block), true, "NoiseSolutionType", m_Type, TypeNames());
    Clear();
    bool dropped = false;
    const io::CBlock* frequencies = block.FindBlock("Frequencies");
    block.ResetFound();
    if (!frequencies)
        return 0;
    for (const io::CBlock_item& item : *frequencies)
    {
        if (!item.IsBlock())
            continue;
        auto point = std::make_unique<CNoiseData>();
        point->SetSolution(this);
        const int status = point->Read(*item.AsBlock());
        if (status != 0 && status != 1)
            return status;
        if (InsertNoiseData(point.get()))
            point.release();
        else
            dropped = true;
    }
    return dropped ? 1 : 0;
}
