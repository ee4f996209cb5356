#include "designdata/boundaries/CBoundaryMgr.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/value/Value.h"
#include "basekit/value/Variable.h"
#include "designdata/boundaries/CBoundaryCmdInfo.h"
#include "designdata/boundaries/CGlobalBoundData.h"
#include "designdata/geometry/CEntityIDList.h"
#include "designdata/geometry/CGeomHelper.h"
#include "designdata/geometry/IGeometryManager.h"

#include <algorithm>

// ---------------------------------------------------------------- visitor

void CBoundaryMgr::Visitor::RegisterVisitFunction(int bndType, VisitFunction function)
{
    BK_ASSERT_MSG(visitMap.find(bndType) == visitMap.end(), "visitMap.find(bndType) == visitMap.end()");
    visitMap[bndType] = std::move(function);
}

bool CBoundaryMgr::Visitor::Visit(CBoundary* boundary)
{
    const CBoundData* data = boundary ? boundary->GetBoundData() : nullptr;
    if (!data)
    {
        return true;
    }
    auto it = visitMap.find(data->GetBoundaryType());
    if (!BK_ASSERT_MSG(it != visitMap.end(), "it != visitMap.end()"))
    {
        return true;
    }
    return it->second(boundary, this);
}

// ---------------------------------------------------------------- life

CBoundaryMgr::CBoundaryMgr(IGeometryManager* geometry, IMaterialDefinitionMgr* materials)
    : OrvaneIDServer(id::initialID), m_pGeometryMgr(geometry), m_pMaterialMgr(materials)
{
    SetCharsToAllow(false, true, true, true, "~!@#$%^&*_+-={}[]|\\;<>.?/");
    SetMaxNameLength(60);
    AllowASCIICharsOnly();
    RegisterBoundaryType(boundarykind::kRadiation, "Radiation");
    RegisterBoundaryType(boundarykind::kSymmetry, "Symmetry");
}

CBoundaryMgr::~CBoundaryMgr()
{
    DeleteAllBoundaries();
}

void CBoundaryMgr::DeleteAllBoundaries()
{
    BoundaryList list;
    list.swap(m_BoundaryList);
    for (CBoundary* b : list)
    {
        delete b;
    }
}

void CBoundaryMgr::SetGlobalBoundData(std::unique_ptr<CGlobalBoundData> data)
{
    m_pGlobalBoundData = std::move(data);
}

// ---------------------------------------------------------------- questions

bool CBoundaryMgr::IsBoundaryActive(const CBoundary* boundary) const
{
    const CBoundData* data = boundary ? boundary->GetBoundData() : nullptr;
    return data ? data->IsActive() : true;
}

bool CBoundaryMgr::HasActivePorts() const
{
    for (const CBoundary* b : m_BoundaryList)
    {
        if (b->GetBoundData() && b->GetBoundData()->IsPort() && IsBoundaryActive(b))
        {
            return true;
        }
    }
    return false;
}

void CBoundaryMgr::GetBoundaryDataList(std::vector<const CBoundData*>& out) const
{
    for (const CBoundary* b : m_BoundaryList)
    {
        if (b->GetBoundData())
        {
            out.push_back(b->GetBoundData());
        }
    }
}

bool CBoundaryMgr::UsesIntrinsicVariable(const char* name) const
{
    return name && ReferencesVariableNamed(name);
}

// ---------------------------------------------------------------- hooks

void CBoundaryMgr::GetKindWords(int, AString& singular, AString& plural) const
{
    singular = "Boundary";
    plural = "Boundaries";
}

void CBoundaryMgr::GetKindWordsOfBoundary(const AString&, AString& singular, AString& plural) const
{
    singular = "Boundary";
    plural = "Boundaries";
}

void CBoundaryMgr::SetUniqueName(CBoundary* boundary, const AString& requestedName) const
{
    if (boundary)
    {
        boundary->SetName(GetUniqueName(requestedName, 1));
    }
}

CBoundaryCmdInfo* CBoundaryMgr::GetBoundaryCmdInfo(IOrvaneCommand* command) const
{
    if (!command)
    {
        return nullptr;
    }
    if (auto* info = dynamic_cast<CBoundaryCmdInfo*>(command->GetInfo(id::kBoundaryInfo)))
    {
        return info;
    }
    auto* info = new CBoundaryCmdInfo();
    command->AddInfo(id::kBoundaryInfo, info);
    return info;
}

void CBoundaryMgr::SyncRelatedBoundaries(CBoundary* boundary, IOrvaneCommand* command)
{
    CBoundData* data = boundary ? boundary->GetBoundData() : nullptr;
    if (!data)
    {
        return;
    }
    std::vector<id::ID> group;
    GetBoundaryIDsOfTypeGroup(group, data->GetBoundaryType());
    for (id::ID otherID : group)
    {
        if (otherID == boundary->GetID())
        {
            continue;
        }
        CBoundary* other = FindBoundaryByID(otherID);
        if (other && data->SyncRelatedBoundary(other, command) && command)
        {
            CBoundaryCmdInfo* info = GetBoundaryCmdInfo(command);
            info->AddInfoType(OrvaneCommandInfo::kAffectsSolution);
            info->AddInfoSubType(OrvaneCommandInfo::kAdjusted);
            info->AddEditedElement(otherID);
        }
    }
}

bool CBoundaryMgr::UpdateFromCommand(IOrvaneCommand* command)
{
    if (!command)
    {
        return true;
    }
    if (const OrvaneCommandInfo* info = command->GetInfo(id::kBoundaryInfo))
    {
        const std::vector<id::ID> edited = info->GetEditedElements();
        const std::vector<id::ID> added = info->GetNewElements();
        for (id::ID boundaryID : edited)
        {
            SyncRelatedBoundaries(FindBoundaryByID(boundaryID), command);
        }
        for (id::ID boundaryID : added)
        {
            SyncRelatedBoundaries(FindBoundaryByID(boundaryID), command);
        }
    }
    if (m_BoundaryList.empty())
    {
        return true;
    }
    bool result = true;
    std::unique_ptr<BoundaryDeltaState> deltaState;
    // The boundaries' updates may remove boundaries: walk a copy of the list.
    const std::vector<CBoundary*> boundaries(m_BoundaryList.begin(), m_BoundaryList.end());
    for (CBoundary* b : boundaries)
    {
        result = b->UpdateFromCommand(command) && result;
        const OrvaneCommandInfo* info = command->GetInfo(id::kBoundaryInfo);
        if (info && info->IsDeletedElement(b->GetID()))
        {
            if (!deltaState)
            {
                deltaState = CreateListDeltaState(true, true);
            }
            RemoveBoundary(b, deltaState.get());
        }
    }
    if (deltaState)
    {
        command->AddDeltaState(std::move(deltaState));
    }
    return result;
}

bool CBoundaryMgr::PreValidateBoundary(const CBoundData*, const AString&)
{
    return true;
}

bool CBoundaryMgr::ValidateMasterSlave(const VariableValues*, IProgressMonitor*, int, int)
{
    return true;
}

void CBoundaryMgr::GetBoundaryIDsOfTypeGroup(std::vector<id::ID>& ids, int kind) const
{
    GetBoundaryIDsOfType(ids, kind, false);
}

bool CBoundaryMgr::IsPortBoundary(const CBoundary* boundary) const
{
    return boundary && boundary->GetBoundData() && boundary->GetBoundData()->IsPort();
}

bool CBoundaryMgr::IsMasterSlaveBoundary(const CBoundary*) const
{
    return false;
}

void CBoundaryMgr::GetReferencedVariables(std::vector<Variable*>& variables) const
{
    for (const CBoundary* b : m_BoundaryList)
    {
        if (b->GetBoundData())
        {
            b->GetBoundData()->GetReferencedVariables(variables);
        }
    }
}

void CBoundaryMgr::GetReferencedMaterials(NameSet& names) const
{
    for (const CBoundary* b : m_BoundaryList)
    {
        if (b->GetBoundData())
        {
            b->GetBoundData()->GetReferencedMaterials(names);
        }
    }
}

AString CBoundaryMgr::GetTypeName(const CBoundData* data) const
{
    return data ? GetBoundaryTypeName(data->GetBoundaryType()) : AString();
}

void CBoundaryMgr::GetAllowedEntityTypes(std::vector<int>& types) const
{
    types.push_back(CEntityID::kBody);
    types.push_back(CEntityID::kFace);
}

void CBoundaryMgr::GetValues(std::vector<Value*>& values)
{
    if (m_pGlobalBoundData)
    {
        m_pGlobalBoundData->GetValues(values);
    }
    for (CBoundary* b : m_BoundaryList)
    {
        b->GetValues(values);
    }
}

std::unique_ptr<CBoundary> CBoundaryMgr::NewBoundary(int kind, std::unique_ptr<CEntityIDList>)
{
    BK_ASSERT_MSG(kind != boundarykind::kManagerCode, "0");
    return nullptr;
}

CBoundaryMgr::BoundaryList::iterator CBoundaryMgr::GetInsertPosition(const CBoundary* boundary, size_t& index)
{
    index = 0;
    if (IsPortBoundary(boundary))
    {
        index = m_BoundaryList.size();
        return m_BoundaryList.end();
    }
    auto it = m_BoundaryList.begin();
    for (; it != m_BoundaryList.end(); ++it, ++index)
    {
        if (IsPortBoundary(*it))
        {
            break;
        }
    }
    return it;
}

// ---------------------------------------------------------------- look-ups

CBoundary* CBoundaryMgr::FindBoundaryByID(id::ID boundaryID) const
{
    for (CBoundary* b : m_BoundaryList)
    {
        if (b->GetID() == boundaryID)
        {
            return b;
        }
    }
    return nullptr;
}

CBoundary* CBoundaryMgr::FindBoundaryByName(const AString& name) const
{
    for (CBoundary* b : m_BoundaryList)
    {
        if (b->GetNameRef().CompareNoCase(name) == 0)
        {
            return b;
        }
    }
    return nullptr;
}

void CBoundaryMgr::GetBoundaryIDsOfType(std::vector<id::ID>& ids, int kind, bool append) const
{
    if (!append)
    {
        ids.clear();
    }
    for (const CBoundary* b : m_BoundaryList)
    {
        if (b->GetBoundData() && b->GetBoundData()->GetBoundaryType() == kind)
        {
            ids.push_back(b->GetID());
        }
    }
}

void CBoundaryMgr::GetBoundaryIDsOnBody(std::vector<id::ID>& ids, id::ID bodyID, bool throughFaces,
                                        bool append) const
{
    if (!append)
    {
        ids.clear();
    }
    CGeomHelper helper(m_pGeometryMgr, nullptr);
    for (const CBoundary* b : m_BoundaryList)
    {
        bool touches = false;
        if (throughFaces)
        {
            std::vector<id::ID> bodies;
            helper.CollectBodyIDs(bodies, *b->GetEntityList());
            touches = std::find(bodies.begin(), bodies.end(), bodyID) != bodies.end();
        }
        else
        {
            touches = b->GetEntityList()->Contains(CBodyEntityID(bodyID));
        }
        if (touches && std::find(ids.begin(), ids.end(), b->GetID()) == ids.end())
        {
            ids.push_back(b->GetID());
        }
    }
}

void CBoundaryMgr::GetBoundaryIDsOnFace(std::vector<id::ID>& ids, id::ID faceID, bool append) const
{
    if (!append)
    {
        ids.clear();
    }
    CGeomHelper helper(m_pGeometryMgr, nullptr);
    for (const CBoundary* b : m_BoundaryList)
    {
        std::vector<id::ID> faces;
        helper.CollectFaceIDs(faces, *b->GetEntityList());
        if (std::find(faces.begin(), faces.end(), faceID) != faces.end() &&
            std::find(ids.begin(), ids.end(), b->GetID()) == ids.end())
        {
            ids.push_back(b->GetID());
        }
    }
}

void CBoundaryMgr::GetBoundaryIDsOfTypeWithEntity(std::vector<id::ID>& ids, int kind,
                                                  const CEntityID& entity) const
{
    ids.clear();
    for (const CBoundary* b : m_BoundaryList)
    {
        if (b->GetBoundData() && b->GetBoundData()->GetBoundaryType() == kind &&
            b->GetEntityList()->Contains(entity))
        {
            ids.push_back(b->GetID());
        }
    }
}

// ---------------------------------------------------------------- kind names

AString CBoundaryMgr::GetBoundaryTypeName(int kind) const
{
    auto it = m_BoundaryTypeNames.find(kind);
    return it == m_BoundaryTypeNames.end() ? AString() : it->second;
}

int CBoundaryMgr::GetBoundaryTypeByName(const AString& name) const
{
    for (const auto& [kind, typeName] : m_BoundaryTypeNames)
    {
        if (typeName.CompareNoCase(name) == 0)
        {
            return kind;
        }
    }
    return boundarykind::kUnknownKind;
}

void CBoundaryMgr::GetBoundaryTypeNames(std::vector<AString>& names) const
{
    for (const auto& entry : m_BoundaryTypeNames)
    {
        names.push_back(entry.second);
    }
}

// ---------------------------------------------------------------- names

void CBoundaryMgr::GetNamesInUse(std::vector<AString>& names) const
{
    for (const CBoundary* b : m_BoundaryList)
    {
        names.push_back(b->GetName());
    }
}

bool CBoundaryMgr::IsBoundaryNameValid(const AString& name, bool post) const
{
    AString reason;
    const bool valid = IsNameValid(name, reason);
    if (!valid && post)
    {
        AString singular;
        AString plural;
        GetKindWordsOfBoundary(name, singular, plural);
        singular.MakeLower();
        OrvaneMessage message(kErrorMessage, ddmsg::kInvalidBoundaryName, 6, MessageManagerStrings::kNullStr,
                              MessageManagerStrings::kNullStr, false);
        message.AddArg(singular, 0);
        message.AddArg(reason, 1);
        GetEngineMessageManager()->AddOrvaneMessage(message);
    }
    return valid;
}

bool CBoundaryMgr::IsBoundaryNameUsed(const AString& name, id::ID skipID, bool post) const
{
    for (const CBoundary* b : m_BoundaryList)
    {
        if (b->GetID() == skipID)
        {
            continue;
        }
        if (b->GetNameRef().CompareNoCase(name) == 0)
        {
            if (post && b->GetBoundData())
            {
                b->AddBoundaryMessage(kErrorMessage, ddmsg::kDuplicateBoundaryName, false);
            }
            return true;
        }
    }
    return false;
}

bool CBoundaryMgr::ValidateBoundaryName(const AString& name, id::ID boundaryID, bool post) const
{
    const bool used = IsBoundaryNameUsed(name, boundaryID, post);
    const bool valid = IsBoundaryNameValid(name, post);
    return valid && !used;
}

// ---------------------------------------------------------------- list edits

std::unique_ptr<CBoundary> CBoundaryMgr::CreateBoundary(int kind, std::unique_ptr<CEntityIDList> entities,
                                                        const AString& name)
{
    std::unique_ptr<CBoundary> boundary = NewBoundary(kind, std::move(entities));
    if (!boundary)
    {
        return nullptr;
    }
    if (CBoundData* data = boundary->GetBoundData())
    {
        data->SetBoundaryMgr(this);
        data->SetBoundary(boundary.get());
    }
    if (!name.empty())
    {
        SetUniqueName(boundary.get(), name);
    }
    if (CBoundData* data = boundary->GetBoundData())
    {
        data->SetDefaults();
        std::vector<id::ID> group;
        GetBoundaryIDsOfTypeGroup(group, data->GetBoundaryType());
        if (!group.empty())
        {
            if (CBoundary* first = FindBoundaryByID(group.front()); first && first->GetBoundData())
            {
                first->GetBoundData()->SyncRelatedBoundary(boundary.get(), nullptr);
            }
        }
    }
    return boundary;
}

CBoundary* CBoundaryMgr::AddBoundary(std::unique_ptr<CBoundary> theBoundary, BoundaryDeltaState* deltaState)
{
    if (!BK_ASSERT_MSG(theBoundary != nullptr, "theBoundary"))
    {
        return nullptr;
    }
    return InsertBoundary(theBoundary.release(), deltaState);
}

CBoundary* CBoundaryMgr::InsertBoundary(CBoundary* theBoundary, BoundaryDeltaState* deltaState)
{
    if (theBoundary->GetID() == id::invalidID)
    {
        theBoundary->SetID(FetchNextUniqueID());
    }
    else
    {
        // A boundary with its own identifier (read, pasted) keeps it; later ones never
        // get the same.
        NoteUsedID(theBoundary->GetID());
    }
    if (CBoundData* data = theBoundary->GetBoundData())
    {
        data->SetBoundaryMgr(this);
    }
    size_t index = 0;
    auto pos = GetInsertPosition(theBoundary, index);
    m_BoundaryList.insert(pos, theBoundary);
    if (deltaState)
    {
        deltaState->AddChange(theBoundary, index, true);
    }
    return theBoundary;
}

void CBoundaryMgr::RemoveBoundary(CBoundary* theBoundary, BoundaryDeltaState* deltaState)
{
    if (!BK_ASSERT_MSG(theBoundary != nullptr, "theBoundary"))
    {
        return;
    }
    auto it = std::find(m_BoundaryList.begin(), m_BoundaryList.end(), theBoundary);
    if (it == m_BoundaryList.end())
    {
        return;
    }
    const size_t index = static_cast<size_t>(std::distance(m_BoundaryList.begin(), it));
    m_BoundaryList.remove(theBoundary);
    if (deltaState)
    {
        deltaState->AddChange(theBoundary, index, false);
    }
}

void CBoundaryMgr::ReinsertBoundaries(const std::vector<CBoundary*>& boundaries,
                                      BoundaryDeltaState* deltaState)
{
    for (CBoundary* b : boundaries)
    {
        RemoveBoundary(b, deltaState);
    }
    for (auto it = boundaries.rbegin(); it != boundaries.rend(); ++it)
    {
        InsertBoundary(*it, deltaState);
    }
}

std::unique_ptr<CBoundaryMgr::BoundaryDeltaState> CBoundaryMgr::CreateListDeltaState(bool applied,
                                                                                     bool ownsRemoved)
{
    return std::make_unique<BoundaryDeltaState>(m_BoundaryList, applied, ownsRemoved);
}

// ---------------------------------------------------------------- variables and materials

bool CBoundaryMgr::ReferencesVariable(const Variable* variable) const
{
    std::vector<Variable*> used;
    if (variable)
    {
        GetReferencedVariables(used);
    }
    return ContainsVariableNamed(used, variable);
}

bool CBoundaryMgr::ReferencesVariableNamed(const AString& name) const
{
    return ReferencesVariable(Value::ResolveVariable(name));
}

bool CBoundaryMgr::ReferencesMaterial(const AString& materialName) const
{
    NameSet names;
    GetReferencedMaterials(names);
    return names.count(materialName) != 0;
}

bool CBoundaryMgr::MatchesBoundaryNames(std::vector<AString>& names) const
{
    std::vector<const CBoundary*> proper;
    for (const CBoundary* b : m_BoundaryList)
    {
        if (b->GetBoundData() && !b->GetBoundData()->IsExcitation())
        {
            proper.push_back(b);
        }
    }
    bool mismatch = proper.size() != names.size();
    for (const CBoundary* b : proper)
    {
        const bool listed =
            std::any_of(names.begin(), names.end(),
                        [b](const AString& n) { return n.CompareNoCase(b->GetNameRef()) == 0; });
        mismatch = mismatch || !listed;
    }
    bool result = !mismatch;
    for (const AString& name : names)
    {
        const CBoundary* b = GetBoundaryByName(name);
        if (!b)
        {
            PostEngineMessage(kErrorMessage, ddmsg::kUnknownBoundaryName, {name});
            result = false;
            break;
        }
        if (std::find(proper.begin(), proper.end(), b) == proper.end())
        {
            mismatch = true;
            result = false;
            break;
        }
    }
    if (mismatch)
    {
        PostEngineMessage(kErrorMessage, ddmsg::kBoundaryOrderMismatch);
    }
    names.clear();
    return result;
}

bool CBoundaryMgr::VisitBoundaries(Visitor& visitor) const
{
    for (CBoundary* b : m_BoundaryList)
    {
        if (!visitor.Visit(b))
        {
            return false;
        }
    }
    return true;
}
