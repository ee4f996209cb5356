#include "designdata/boundaries/CQxPortBase.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/boundaries/CBoundKernHelper.h"
#include "designdata/boundaries/CBoundary.h"
#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/boundaries/CQuexPortLocation.h"
#include "designdata/design/IInterrogationManager.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/geometry/CGeomHelper.h"

#include <algorithm>

namespace
{
constexpr double kPortFaceOverlapTolerance = 1e-6;
} // namespace

PortTerminalData PortTerminalData::FromID(id::ID terminalID)
{
    PortTerminalData record;
    record.TerminalID = terminalID;
    return record;
}

PortTerminalData PortTerminalData::FromName(const AString& name)
{
    PortTerminalData record;
    record.Name = name;
    record.RefImpedance = CTerminalDataBase::DefaultResistance();
    return record;
}

io::ReadError CQxPortBase::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    if (CBoundData::DoDataExchange(block, reading) < 0)
    {
        return GetReadStatus();
    }
    if (reading)
    {
        // A missing key reads as true; the read's own result is not kept.
        m_RenormalizeAllTerminals = true;
        (void)io::DoDataExchange(block, true, "RenormalizeAllTerminals", m_RenormalizeAllTerminals);
    }
    else
    {
        RecordError(io::DoDataExchange(block, false, "RenormalizeAllTerminals", m_RenormalizeAllTerminals));
    }
    return GetReadStatus();
}

void CQxPortBase::RemapIDs(const std::map<id::ID, id::ID>& entityMap,
                           const std::map<id::ID, id::ID>& boundaryMap)
{
    (void)entityMap;
    (void)boundaryMap;
    m_TerminalRecords.clear();
}

void CQxPortBase::CopyPortFrom(const CQxPortBase& other)
{
    m_TerminalRecords = other.m_TerminalRecords;
    m_RenormalizeAllTerminals = other.m_RenormalizeAllTerminals;
}

int CQxPortBase::ReadTerminals(io::CBlock& block)
{
    const io::CBlock_func* list = block.FindFunc("TerminalIDList");
    if (!list)
    {
        return 1;
    }
    std::vector<long> ids;
    list->QueryUnamedValues(ids);
    for (long terminalID : ids)
    {
        if (terminalID >= INT32_MIN && terminalID <= INT32_MAX)
        {
            m_TerminalRecords.push_back(PortTerminalData::FromID(static_cast<id::ID>(terminalID)));
        }
    }
    return 0;
}

void CQxPortBase::WriteTerminals(io::CBlock& block) const
{
    io::CBlock_func& list = block.AddFunc("TerminalIDList");
    for (const PortTerminalData& record : m_TerminalRecords)
    {
        list.AddValue(static_cast<long>(record.TerminalID));
    }
}

int CQxPortBase::ReadTerminalBlocks(io::CBlock& block, const Value& defaultImpedance)
{
    io::CBlock* terminals = block.FindBlock("Terminals");
    if (!terminals)
    {
        return 1;
    }
    const double toSI = CGeomHelper(m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr, nullptr)
                            .GetModelToSIFactor();
    for (io::CBlock_item& item : *terminals)
    {
        io::CBlock* sub = item.AsBlock();
        if (!sub)
        {
            continue;
        }
        PortTerminalData record = PortTerminalData::FromName(sub->GetName());
        int termNum = 0;
        (void)io::DoDataExchange(*sub, true, "TermNum", termNum);
        const io::ReadError line = CBoundKernHelper::ExchangePositionBlock(
            *sub, true, "TermLine", "Start", "End", record.LineStart, record.LineEnd, toSI);
        if (line != io::kNoError && m_pBoundary)
        {
            m_pBoundary->AddBoundaryMessage(kWarningMessage, ddmsg::kTerminalLineWarning, true);
        }
        if (line < 0)
        {
            return line;
        }
        record.RefImpedance = defaultImpedance;
        (void)io::DoDataExchange(*sub, true, "RefImp", record.RefImpedance);
        if (record.RefImpedance.GetValue() == 0.0)
        {
            record.RefImpedance = CTerminalDataBase::DefaultResistance();
        }
        // A position inside the list replaces; one below 1 (never index -1) or beyond appends.
        if (termNum >= 1 && static_cast<size_t>(termNum) <= m_TerminalRecords.size())
        {
            m_TerminalRecords[static_cast<size_t>(termNum - 1)] = record;
        }
        else
        {
            m_TerminalRecords.push_back(record);
        }
    }
    return 0;
}

bool CQxPortBase::AreTerminalsEqual(const CQxPortBase& other) const
{
    return m_RenormalizeAllTerminals == other.m_RenormalizeAllTerminals && !TerminalsDiffer(other);
}

bool CQxPortBase::TerminalsDiffer(const CQxPortBase& other) const
{
    if (m_TerminalRecords.size() != other.m_TerminalRecords.size())
    {
        return true;
    }
    for (size_t i = 0; i < m_TerminalRecords.size(); ++i)
    {
        if (m_TerminalRecords[i].TerminalID != other.m_TerminalRecords[i].TerminalID)
        {
            return true;
        }
    }
    return false;
}

bool CQxPortBase::ValidateTerminals()
{
    bool ok = !m_TerminalRecords.empty();
    const id::ID self = m_pBoundary ? m_pBoundary->GetID() : id::invalidID;
    for (const PortTerminalData& record : m_TerminalRecords)
    {
        const CTerminalDataBase* terminal = FindTerminalData(record.TerminalID);
        if (!terminal || terminal->GetParentBndID() != self)
        {
            ok = false;
            break;
        }
    }
    if (!ok && m_pBoundary)
    {
        m_pBoundary->AddBoundaryMessage(kErrorMessage, ddmsg::kPortTerminalsInvalid, true);
    }
    return ok;
}

CTerminalDataBase* CQxPortBase::FindTerminalData(id::ID terminalID) const
{
    if (!m_pBoundaryMgr || !id::IsValid(terminalID))
    {
        return nullptr;
    }
    const CBoundary* boundary = m_pBoundaryMgr->GetBoundaryByID(terminalID);
    return boundary ? dynamic_cast<CTerminalDataBase*>(boundary->GetBoundData()) : nullptr;
}

AString CQxPortBase::GetTerminalName(int i) const
{
    if (i < 0 || static_cast<size_t>(i) >= m_TerminalRecords.size() || !m_pBoundaryMgr)
    {
        return {};
    }
    const id::ID terminalID = m_TerminalRecords[static_cast<size_t>(i)].TerminalID;
    const CBoundary* boundary =
        id::IsValid(terminalID) ? m_pBoundaryMgr->GetBoundaryByID(terminalID) : nullptr;
    return boundary ? boundary->GetName() : AString();
}

int CQxPortBase::FindTerminalByName(const AString& name) const
{
    for (size_t i = 0; i < m_TerminalRecords.size(); ++i)
    {
        const id::ID terminalID = m_TerminalRecords[i].TerminalID;
        const CBoundary* boundary =
            m_pBoundaryMgr && id::IsValid(terminalID) ? m_pBoundaryMgr->GetBoundaryByID(terminalID) : nullptr;
        if (boundary && boundary->GetName() == name)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Value CQxPortBase::GetTerminalResistance(int i) const
{
    if (i >= 0 && static_cast<size_t>(i) < m_TerminalRecords.size())
    {
        if (const CTerminalDataBase* terminal =
                FindTerminalData(m_TerminalRecords[static_cast<size_t>(i)].TerminalID))
        {
            return terminal->GetTerminalResistance();
        }
    }
    return Value(0.0, Units::kOhm);
}

void CQxPortBase::SetTerminalResistance(int i, const Value& value)
{
    if (i < 0 || static_cast<size_t>(i) >= m_TerminalRecords.size())
    {
        return;
    }
    const id::ID terminalID = m_TerminalRecords[static_cast<size_t>(i)].TerminalID;
    if (!BK_ASSERT_MSG(id::IsValid(terminalID), "terminalID != id::invalidID"))
    {
        return;
    }
    if (CTerminalDataBase* terminal = FindTerminalData(terminalID))
    {
        terminal->SetTerminalResistance(value);
    }
}

void CQxPortBase::SetTerminalID(id::ID terminalID, int i)
{
    if (i == -1)
    {
        m_TerminalRecords.push_back(PortTerminalData::FromID(terminalID));
        return;
    }
    if (!BK_ASSERT_MSG(i >= 0 && static_cast<size_t>(i) < m_TerminalRecords.size(),
                       "index < m_TerminalRecords.size()"))
    {
        return;
    }
    m_TerminalRecords[static_cast<size_t>(i)].TerminalID = terminalID;
}

void CQxPortBase::RemoveTerminal(id::ID terminalID)
{
    auto it = std::find_if(m_TerminalRecords.begin(), m_TerminalRecords.end(),
                           [terminalID](const PortTerminalData& r) { return r.TerminalID == terminalID; });
    if (it != m_TerminalRecords.end())
    {
        m_TerminalRecords.erase(it);
    }
}

bool CQxPortBase::HasTerminal(id::ID terminalID) const
{
    return std::any_of(m_TerminalRecords.begin(), m_TerminalRecords.end(),
                       [terminalID](const PortTerminalData& r) { return r.TerminalID == terminalID; });
}

int CQxPortBase::CountUnassignedRecords() const
{
    return static_cast<int>(std::count_if(m_TerminalRecords.begin(), m_TerminalRecords.end(),
                                          [](const PortTerminalData& r)
                                          { return !id::IsValid(r.TerminalID); }));
}

void CQxPortBase::RemoveUnassignedTerminals()
{
    std::erase_if(m_TerminalRecords, [](const PortTerminalData& r) { return !id::IsValid(r.TerminalID); });
}

void CQxPortBase::GetTerminalIDs(std::vector<id::ID>& ids) const
{
    ids.clear();
    for (const PortTerminalData& r : m_TerminalRecords)
    {
        if (id::IsValid(r.TerminalID))
        {
            ids.push_back(r.TerminalID);
        }
    }
}

bool CQxPortBase::GetLineTerminalPoints(size_t i, CPos3D& start, CPos3D& end) const
{
    if (i >= m_TerminalRecords.size() || id::IsValid(m_TerminalRecords[i].TerminalID))
    {
        return false;
    }
    const CGeomHelper helper(m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr, nullptr);
    CPos3D a;
    CPos3D b;
    if (!helper.EvaluatePosition(m_TerminalRecords[i].LineStart, a) ||
        !helper.EvaluatePosition(m_TerminalRecords[i].LineEnd, b))
    {
        return false;
    }
    start = a;
    end = b;
    return true;
}

void CQxPortBase::GetLineTerminalEndPoints(std::vector<CPos3D>& starts, std::vector<CPos3D>& ends) const
{
    for (size_t i = 0; i < m_TerminalRecords.size(); ++i)
    {
        CPos3D start;
        CPos3D end;
        if (GetLineTerminalPoints(i, start, end))
        {
            starts.push_back(start);
            ends.push_back(end);
        }
    }
}

id::ID CQxPortBase::FindPortFace(const VariableValues* variation, CPos3D& center, CVec3D& normal) const
{
    const IGeometryManager* geometry = m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr;
    const CEntityIDList* entities = m_pBoundary ? m_pBoundary->GetEntityList() : nullptr;
    if (!geometry || !entities)
    {
        return id::invalidID;
    }
    const CGeomHelper helper(geometry, variation);
    std::vector<id::ID> faces;
    helper.CollectFaceIDs(faces, *entities);
    if (faces.empty())
    {
        return id::invalidID;
    }
    const id::ID face = faces.front();
    IInterrogationManager* interrogation = helper.GetInterrogation();
    CPos3D c;
    if (!interrogation || !interrogation->GetFaceCenterOfPlanarFace(face, c))
    {
        return face;
    }
    center = c;
    (void)geometry->GetFaceNormal(face, center, normal);

    // A part qualifies for the search when it is a model part, not a sheet, and carries the
    // port-face attribute.
    auto qualifies = [](const IPart* part)
    {
        return part && part->IsModel() && part->GetBodyKind() != IPart::kSheetBody &&
               part->HasPortFaceAttribute();
    };
    const id::ID body = geometry->GetBodyOfFace(face);
    if (interrogation->IsSheetBody(body))
    {
        std::vector<const IPart*> parts;
        geometry->GetParts(parts);
        for (const IPart* part : parts)
        {
            if (!qualifies(part))
            {
                continue;
            }
            std::vector<id::ID> partFaces;
            interrogation->GetAllFacesOfBody(part->GetID(), partFaces);
            auto overlap =
                std::find_if(partFaces.begin(), partFaces.end(),
                             [&](id::ID f)
                             { return interrogation->DoFaceOverlaping(f, face, kPortFaceOverlapTolerance); });
            if (overlap != partFaces.end())
            {
                (void)geometry->GetFaceNormal(*overlap, center, normal);
                break;
            }
        }
    }
    else if (!qualifies(geometry->FindPart(body)))
    {
        normal = -normal;
    }
    return face;
}

bool CQxPortBase::BuildPortLocation(const VariableValues* variation, CQuexPortLocationData& locations,
                                    bool withTerminals) const
{
    const IGeometryManager* geometry = m_pBoundaryMgr ? m_pBoundaryMgr->GetGeometryMgr() : nullptr;
    const CGeomHelper helper(geometry, variation);
    const double s = helper.GetModelToSIFactor();
    CPos3D center;
    CVec3D normal(-10.0, -10.0, -10.0);
    const id::ID face = FindPortFace(variation, center, normal);
    if (!id::IsValid(face) || !geometry)
    {
        return false;
    }
    auto scaled = [s](const CPos3D& p) { return CPos3D(p.x * s, p.y * s, p.z * s); };
    CBox3D box;
    (void)geometry->GetFaceBoundingBox(face, box);
    CQuexPortLocation location;
    location.Set(m_pBoundary ? m_pBoundary->GetName() : AString(), scaled(center), normal,
                 scaled(box.GetLow()), scaled(box.GetHigh()));
    if (withTerminals)
    {
        IInterrogationManager* interrogation = helper.GetInterrogation();
        for (size_t i = 0; i < m_TerminalRecords.size(); ++i)
        {
            const id::ID terminalID = m_TerminalRecords[i].TerminalID;
            const CBoundary* terminal =
                id::IsValid(terminalID) ? m_pBoundaryMgr->GetBoundaryByID(terminalID) : nullptr;
            if (!terminal)
            {
                continue;
            }
            CPos3D point;
            const CEntityIDList* list = terminal->GetEntityList();
            const CEntityID* first = list && !list->IsEmpty() ? list->GetEntities().front().get() : nullptr;
            if (first && first->GetEntityType() == CEntityID::kFace)
            {
                (void)geometry->GetFaceReferencePoint(first->GetID(), point);
            }
            else if (first && first->GetEntityType() == CEntityID::kEdge && interrogation)
            {
                (void)interrogation->Get3DCoordinateByTOnEdge(first->GetID(), 0.5, point);
            }
            else if (first && first->GetEntityType() == CEntityID::kBody && interrogation)
            {
                std::vector<id::ID> bodyFaces;
                interrogation->GetAllFacesOfBody(first->GetID(), bodyFaces);
                if (!bodyFaces.empty())
                {
                    (void)geometry->GetFaceReferencePoint(bodyFaces.front(), point);
                }
            }
            location.AddTerminal(GetTerminalName(static_cast<int>(i)), scaled(point));
        }
    }
    locations.AddLocation(location);
    return true;
}
