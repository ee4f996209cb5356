#include "designdata/sweeps/CSweepsContainer.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/msg/MessageManager.h"

#include <algorithm>
#include <set>

CSweepsContainer::CSweepsContainer() : OrvaneIDServer(id::initialID, false, AString())
{
    ReadUndoableFromStorage();
}

CSweepsContainer::~CSweepsContainer()
{
    for (CSolutionSweep* sweep : m_Sweeps)
    {
        delete sweep;
    }
}

CSolutionSweep* CSweepsContainer::AddSweep(CSolutionSweep* sweep, SweepListDeltaState* delta)
{
    if (!sweep)
    {
        return nullptr;
    }
    if (sweep->GetID() == id::invalidID)
    {
        sweep->SetID(FetchNextUniqueID());
    }
    else
    {
        NoteUsedID(sweep->GetID());
    }
    m_Sweeps.push_back(sweep);
    if (delta)
    {
        delta->AddChange(sweep, m_Sweeps.size() - 1, true);
    }
    return sweep;
}

void CSweepsContainer::RemoveSweep(CSolutionSweep* sweep, SweepListDeltaState* delta)
{
    if (!sweep)
    {
        return;
    }
    auto it = std::find(m_Sweeps.begin(), m_Sweeps.end(), sweep);
    if (it == m_Sweeps.end())
    {
        return;
    }
    const std::size_t position = static_cast<std::size_t>(std::distance(m_Sweeps.begin(), it));
    m_Sweeps.remove(sweep);
    if (delta)
    {
        delta->AddChange(sweep, position, false);
    }
}

void CSweepsContainer::ArrangeSweeps(const std::vector<CSolutionSweep*>& order)
{
    m_Sweeps.assign(order.begin(), order.end());
    for (CSolutionSweep* sweep : m_Sweeps)
    {
        if (sweep && id::IsValid(sweep->GetID()))
        {
            NoteUsedID(sweep->GetID());
        }
    }
}

CSweepsContainer::SweepListDeltaState* CSweepsContainer::CreateListDeltaState(bool done)
{
    return new SweepListDeltaState(m_Sweeps, done, true);
}

CSolutionSweep* CSweepsContainer::GetSweep(const AString& name) const
{
    for (CSolutionSweep* sweep : m_Sweeps)
    {
        if (sweep && sweep->GetName().CompareNoCase(name) == 0)
        {
            return sweep;
        }
    }
    return nullptr;
}

CSolutionSweep* CSweepsContainer::GetSweep(id::ID sweepID) const
{
    for (CSolutionSweep* sweep : m_Sweeps)
    {
        if (sweep && sweep->GetID() == sweepID)
        {
            return sweep;
        }
    }
    return nullptr;
}

bool CSweepsContainer::IsSweepNameUnique(const AString& name, const CSolutionSweep* ignore) const
{
    for (const CSolutionSweep* sweep : m_Sweeps)
    {
        if (!sweep || (ignore && sweep->GetID() == ignore->GetID()))
        {
            continue;
        }
        if (sweep->GetName().CompareNoCase(name) == 0)
        {
            PostEngineMessage(kErrorMessage, ddmsg::kSweepNameTaken, {name});
            return false;
        }
    }
    return true;
}

bool CSweepsContainer::HasUniqueSweepNames() const
{
    std::set<AString> seen;
    for (const CSolutionSweep* sweep : m_Sweeps)
    {
        if (!sweep)
        {
            continue;
        }
        if (!seen.insert(sweep->GetName()).second)
        {
            PostEngineMessage(kErrorMessage, ddmsg::kDuplicateSweepName);
            return false;
        }
    }
    return true;
}

void CSweepsContainer::GetAllNames(std::vector<AString>& names) const
{
    for (const CSolutionSweep* sweep : m_Sweeps)
    {
        if (sweep)
        {
            names.push_back(sweep->GetName());
        }
    }
}

namespace
{
std::string LowerCase(const AString& name)
{
    AString lower = name;
    lower.MakeLower();
    return std::string(lower);
}
} // namespace

CSweepsContainer::UniqueNamer::UniqueNamer(const CSweepsContainer& sweeps)
{
    for (const CSolutionSweep* sweep : sweeps.GetSweeps())
    {
        if (sweep)
        {
            m_Used.insert(LowerCase(sweep->GetName()));
        }
    }
}

AString CSweepsContainer::UniqueNamer::Take(const AString& name)
{
    if (!name.empty() && m_Used.insert(LowerCase(name)).second)
    {
        return name;
    }
    std::size_t stemLength = name.size();
    while (stemLength > 0 && name[stemLength - 1] >= '0' && name[stemLength - 1] <= '9')
    {
        --stemLength;
    }
    const AString stem = name.substr(0, stemLength);
    long long& next = m_Next.try_emplace(LowerCase(stem), 1).first->second;
    for (;; ++next)
    {
        const AString candidate = stem + AString(std::to_string(next));
        if (m_Used.insert(LowerCase(candidate)).second)
        {
            ++next;
            return candidate;
        }
    }
}
