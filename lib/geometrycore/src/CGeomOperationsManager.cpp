#include "geometrycore/CGeomOperationsManager.h"

#include "geometrycore/CBoxOperation.h"
#include "geometrycore/CGeometryManager.h"
#include "geometrycore/CGeometryManagerInstance.h"
#include "geometrycore/CGeometryOrvaneCommandInfo.h"
#include "geometrycore/CNameDeltaState.h"
#include "geometrycore/COperationEvaluationContext.h"
#include "geometrycore/CPartMapDeltaState.h"
#include "geometrycore/CRegistryMapDeltaState.h"
#include "geometrycore/CRelativeCSParameters.h"
#include "geometrycore/GeometryMessages.h"

#include "basekit/cmd/IOrvaneCommand.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/undo/MapDeltaState.h"

#include <set>

namespace
{

constexpr const char* kDependencyInformation = "DependencyInformation";
constexpr const char* kDependencyObject = "DependencyObject";
constexpr int kReservedObjectIDs = 5;
constexpr int kBackgroundFaceIDs = 6;

} // namespace

CGeomOperationsManager::CGeomOperationsManager(CGeometryManager* geomManager) : m_pGeomManager(geomManager)
{
    m_Names.SetCharsToAllow(false, true, true, true);
    m_Names.SetMaxNameLength(kMaxNameLength);
    m_Names.AllowASCIICharsOnly(true);
    m_Names.AddKeyword("background");
    m_Names.AddKeyword("bounding_box");

    m_IDServer.InitializeIDRanges(
        {{0, {id::initialID, kLastObjectID}}, {1, {kFirstBackgroundFaceID, kLastBackgroundFaceID}}}, false);
    for (int i = 0; i < kReservedObjectIDs; ++i)
    {
        m_IDServer.FetchNextUniqueID(0);
    }
    const id::ID globalID = GetGlobalCSID();
    m_CoordinateSystems.emplace(globalID, std::make_unique<CCoordinateSystem>(
                                              globalID, IGeometryOperation::kCreateGlobalCoordinateSystem,
                                              "Global", CTransf3D(), this));
    SetCurrentCS(globalID);
    AddDefaultPlanesOfCS(*m_CoordinateSystems.at(globalID));
    auto* allObjects = new CGeometryEntityListOperation(kAllObjectsListID, this);
    allObjects->SetNameWithoutUndo("AllObjects");
    m_EntityLists.emplace(kAllObjectsListID, allObjects);
    UpdateModelObjectsList(false);

    BK_ASSERT(m_IsStartBackGroundFaceIDAllocated == false);
    m_StartBackGroundFaceID = m_IDServer.FetchNextUniqueID(1);
    BK_ASSERT(m_StartBackGroundFaceID == 2146483648);
    m_IsStartBackGroundFaceIDAllocated = true;
    for (int i = 1; i < kBackgroundFaceIDs; ++i)
    {
        m_IDServer.FetchNextUniqueID(1);
    }
}

CGeomOperationsManager::~CGeomOperationsManager()
{
    for (auto& [listID, list] : m_EntityLists)
    {
        delete list;
    }
}

CPart* CGeomOperationsManager::FindPart(id::ID partID, bool operand) const
{
    const auto& parts = operand ? m_OperandParts : m_Parts;
    auto it = parts.find(partID);
    return it == parts.end() ? nullptr : it->second.get();
}

id::ID CGeomOperationsManager::FindPartIDByName(const AString& name) const
{
    for (const auto& [partID, part] : m_Parts)
    {
        if (part->GetName() == name)
        {
            return partID;
        }
    }
    return id::invalidID;
}

CCoordinateSystem* CGeomOperationsManager::FindCoordinateSystem(id::ID csID) const
{
    auto it = m_CoordinateSystems.find(csID);
    return it == m_CoordinateSystems.end() ? nullptr : it->second.get();
}

bool CGeomOperationsManager::SetCurrentCS(id::ID csID)
{
    if (!BK_ASSERT_MSG(FindCoordinateSystem(csID) != nullptr, "ics"))
    {
        return false;
    }
    m_CurrentCSID = csID;
    return true;
}

id::ID CGeomOperationsManager::GetCurrentCSID() const
{
    return m_CurrentCSID;
}

CGeometryOperation* CGeomOperationsManager::FindOperation(id::ID operationID) const
{
    for (const auto* parts : {&m_Parts, &m_OperandParts})
    {
        for (const auto& [partID, part] : *parts)
        {
            for (const auto& operation : part->GetOperations())
            {
                if (operation->GetID() == operationID)
                {
                    return operation.get();
                }
            }
        }
    }
    return nullptr;
}

const AString& CGeomOperationsManager::GetEntityListName(id::ID listID) const
{
    static const AString none;
    const CGeometryEntityListOperation* list = FindEntityList(listID);
    return list ? list->GetName() : none;
}

CGeometryEntityListOperation* CGeomOperationsManager::FindEntityList(id::ID listID) const
{
    auto it = m_EntityLists.find(listID);
    return it == m_EntityLists.end() ? nullptr : it->second;
}

std::vector<CGeometryEntityListOperation*> CGeomOperationsManager::GetEntityLists(int entityType) const
{
    BK_ASSERT(entityType == CGeometryEntityListParameters::kObject ||
              entityType == CGeometryEntityListParameters::kFace ||
              entityType == CGeometryEntityListParameters::kDummy);
    std::vector<CGeometryEntityListOperation*> lists;
    for (const auto& [listID, list] : m_EntityLists)
    {
        const CGeometryEntityListParameters* record = list->GetListParameters();
        if (entityType == CGeometryEntityListParameters::kDummy ||
            (record && record->GetEntityType() == entityType))
        {
            lists.push_back(list);
        }
    }
    return lists;
}

CGeometryOrvaneCommandInfo* CGeomOperationsManager::CommandInfo() const
{
    return m_pGeomManager ? m_pGeomManager->GetCommandInfo() : nullptr;
}

void CGeomOperationsManager::HandOverDeltaState(std::unique_ptr<OrvaneDeltaState> state)
{
    IOrvaneCommand* undo = m_pGeomManager ? m_pGeomManager->GetUndoMgr() : nullptr;
    if (undo)
    {
        undo->AddDeltaState(std::move(state));
    }
    // Without an undo manager the state goes at once (an owning one frees what it took out).
}

void CGeomOperationsManager::PushNameDeltaState(const AString& oldName, const AString& newName)
{
    auto state = std::make_unique<CNameDeltaState>(m_Names, false);
    state->SetNames(newName, oldName);
    state->RedoIt();
    HandOverDeltaState(std::move(state));
}

CGeometryEntityListOperation*
CGeomOperationsManager::CreateEntityList(const CGeometryEntityListParameters& record, const AString& name)
{
    AString reason;
    if (!IsNameValid(name, reason) || !IsNameUnique(name) ||
        (record.GetEntityType() != CGeometryEntityListParameters::kFace &&
         record.GetEntityType() != CGeometryEntityListParameters::kObject))
    {
        return nullptr;
    }
    auto list = std::make_unique<CGeometryEntityListOperation>(FetchNextObjectID(), this);
    if (!list->InstallParameters(&record))
    {
        return nullptr;
    }
    CGeometryEntityListOperation* made = list.get();
    if (CGeometryOrvaneCommandInfo* info = CommandInfo())
    {
        info->AddInfoType(OrvaneCommandInfo::kDoesNotAffectSolution);
        info->AddInfoSubType(OrvaneCommandInfo::kNew);
        info->AddNewOperation(made->GetID());
        if (record.GetEntityType() == CGeometryEntityListParameters::kFace)
        {
            info->AddNewFaceList(made->GetID());
        }
        else
        {
            info->AddNewObjectList(made->GetID());
        }
    }
    made->SetNameWithoutUndo(name);
    m_Names.RemoveName(name);
    PushNameDeltaState(AString(), name);
    auto state = std::make_unique<MapDeltaState<id::ID, CGeometryEntityListOperation>>(m_EntityLists, false,
                                                                                       nullptr, true);
    state->AddItem(made->GetID(), list.release(), true);
    state->RedoIt();
    HandOverDeltaState(std::move(state));
    return made;
}

bool CGeomOperationsManager::DeleteEntityList(id::ID listID)
{
    CGeometryEntityListOperation* list = FindEntityList(listID);
    if (!list || listID == kAllObjectsListID || !list->GetChildren().empty())
    {
        return false;
    }
    PushNameDeltaState(list->GetName(), AString());
    if (CGeometryOrvaneCommandInfo* info = CommandInfo())
    {
        info->AddInfoType(OrvaneCommandInfo::kDoesNotAffectSolution);
        info->AddInfoSubType(OrvaneCommandInfo::kDeleted);
        info->AddDeletedOperation(listID);
        const CGeometryEntityListParameters* record = list->GetListParameters();
        if (record && record->GetEntityType() == CGeometryEntityListParameters::kFace)
        {
            info->AddDeletedFaceList(listID);
        }
        else
        {
            info->AddDeletedObjectList(listID);
        }
    }
    if (CGeometryManagerInstance* main = m_pGeomManager ? m_pGeomManager->GetMainInstance() : nullptr)
    {
        main->RemoveObject(listID);
    }
    auto state = std::make_unique<MapDeltaState<id::ID, CGeometryEntityListOperation>>(m_EntityLists, false,
                                                                                       nullptr, true);
    state->AddItem(listID, list, false);
    state->RedoIt();
    HandOverDeltaState(std::move(state));
    return true;
}

void CGeomOperationsManager::UpdateModelObjectsList(bool)
{
    m_AllObjects.clear();
    for (const auto& [partID, part] : m_Parts)
    {
        if (part->IsModel())
        {
            m_AllObjects.push_back(partID);
        }
    }
    if (CGeometryEntityListOperation* list = FindEntityList(kAllObjectsListID))
    {
        CGeometryEntityListParameters record(m_pGeomManager, CGeometryEntityListParameters::kObject);
        record.SetEntityIDs(m_AllObjects);
        (void)list->ReplaceParameters(record);
    }
}

bool CGeomOperationsManager::HasUserObjects() const
{
    return !m_Parts.empty() || !m_OperandParts.empty() || m_CoordinateSystems.size() != 1;
}

void CGeomOperationsManager::InsertPart(std::unique_ptr<CPart> part)
{
    const id::ID partID = part->GetID();
    m_Names.AddName(part->GetName());
    CPart* entered = part.get();
    m_Parts[partID] = std::move(part);
    if (CGeometryManagerInstance* main = m_pGeomManager->GetMainInstance())
    {
        if (!main->GetBodyOfPart(partID))
        {
            COperationEvaluationContext context(main, false, false, true, true);
            EvaluatePart(*entered, context);
        }
        main->PushPartAttributes(*entered);
    }
    UpdateModelObjectsList(true);
}

std::unique_ptr<CPart> CGeomOperationsManager::TakePart(id::ID partID)
{
    auto it = m_Parts.find(partID);
    if (it == m_Parts.end())
    {
        return nullptr;
    }
    std::unique_ptr<CPart> part = std::move(it->second);
    m_Parts.erase(it);
    m_Names.RemoveName(part->GetName());
    if (CGeometryManagerInstance* main = m_pGeomManager->GetMainInstance())
    {
        for (const auto& operation : part->GetOperations())
        {
            main->RemoveObject(operation->GetID());
        }
    }
    UpdateModelObjectsList(true);
    return part;
}

CPart* CGeomOperationsManager::AddNewPartWithOperation(std::unique_ptr<CGeometryOperation> operation,
                                                       const CPartAttributes& attributes,
                                                       bool updateModelObjects)
{
    const id::ID partID = operation->GetID();
    BK_ASSERT(m_Parts.find(partID) == m_Parts.end());
    operation->SetParentPartID(partID);
    auto state = std::make_unique<CPartMapDeltaState>(
        *this, std::make_unique<CPart>(std::move(operation), attributes, this));
    state->RedoIt();
    if (IOrvaneCommand* undo = m_pGeomManager->GetUndoMgr())
    {
        undo->AddDeltaState(std::move(state));
    }
    if (CGeometryOrvaneCommandInfo* info = CommandInfo())
    {
        // A new part changes the model.
        info->AddInfoType(OrvaneCommandInfo::kAffectsSolution);
        info->AddInfoSubType(OrvaneCommandInfo::kNew);
        info->AddNewElement(partID);
        info->AddNewOperation(partID);
    }
    if (updateModelObjects)
    {
        UpdateModelObjectsList(true);
    }
    return FindPart(partID);
}

IPart* CGeomOperationsManager::CreateBox(const CBoxParameters& record)
{
    BK_ASSERT_MSG(m_pGeomManager->IsStartOperationCalled(),
                  "m_geomManager->IsStartOperationCalled() == true");
    const id::ID csID = GetCurrentCSID();
    BK_ASSERT_MSG(FindCoordinateSystem(csID) != nullptr, "cs");
    auto operation = std::make_unique<CBoxOperation>(FetchNextObjectID(), this, csID);
    operation->SetParentPartID(operation->GetID());
    if (!m_pGeomManager->GetMainInstance() || !operation->Evaluate(&record, nullptr))
    {
        return nullptr;
    }
    CPartAttributes attributes;
    attributes.m_Name = GetUniqueName(GetOperationTypeName(IGeometryOperation::kBox) + "1");
    CPart* part = AddNewPartWithOperation(std::move(operation), attributes, true);
    BK_ASSERT_MSG(part != nullptr, "newPart");
    return part;
}

id::ID CGeomOperationsManager::CreateBox(const CBoxParameters& record, const AString& name,
                                         const AString& material, id::ID csID)
{
    BK_ASSERT_MSG(m_pGeomManager->IsStartOperationCalled(),
                  "m_geomManager->IsStartOperationCalled() == true");
    AString reason;
    if (!IsNameValid(name, reason) || !IsNameUnique(name))
    {
        return id::invalidID;
    }
    if (csID == id::invalidID)
    {
        csID = GetCurrentCSID();
    }
    if (!FindCoordinateSystem(csID) || !m_pGeomManager->GetMainInstance())
    {
        return id::invalidID;
    }
    auto operation = std::make_unique<CBoxOperation>(FetchNextObjectID(), this, csID);
    operation->SetParentPartID(operation->GetID());
    if (!operation->Evaluate(&record, nullptr))
    {
        return id::invalidID;
    }
    CPartAttributes attributes;
    attributes.m_Name = name;
    attributes.m_MaterialName = material;
    CPart* part = AddNewPartWithOperation(std::move(operation), attributes, true);
    return part ? part->GetID() : id::invalidID;
}

bool CGeomOperationsManager::EvaluateObjectInContext(id::ID objectID, COperationEvaluationContext& context)
{
    if (context.IsVisited(objectID))
    {
        return context.GetVisitedResult(objectID);
    }
    CGeometryDependencyObject* object = FindDependencyObject(objectID);
    if (!object)
    {
        context.SetVisited(objectID, false);
        return false;
    }
    return CGeometryDependencyObject::EvaluateWithParents(*object, context);
}

CCoordinateSystem* CGeomOperationsManager::CreateRelativeCoordinateSystem(const CRelativeCSParameters& record,
                                                                          const AString& name,
                                                                          id::ID referenceCSID)
{
    AString reason;
    if (!IsNameValid(name, reason) || !IsNameUnique(name) || !record.Validate())
    {
        return nullptr;
    }
    if (!FindCoordinateSystem(referenceCSID))
    {
        referenceCSID = GetGlobalCSID();
    }
    const id::ID csID = FetchNextObjectID();
    auto cs = std::make_unique<CCoordinateSystem>(csID, IGeometryOperation::kCreateRelativeCoordinateSystem,
                                                  name, CTransf3D(), this, referenceCSID);
    if (!cs->InstallParameters(&record) || !cs->UpdateTransform())
    {
        return nullptr;
    }
    cs->SetXYPlaneID(FetchNextObjectID());
    FetchNextObjectID();
    FetchNextObjectID();
    CCoordinateSystem* made = cs.get();
    m_CoordinateSystems.emplace(csID, std::move(cs));
    PushNameDeltaState(AString(), name);
    AddDefaultPlanesOfCS(*made);
    if (CGeometryOrvaneCommandInfo* info = CommandInfo())
    {
        info->AddInfoType(OrvaneCommandInfo::kDoesNotAffectSolution);
        info->AddInfoSubType(OrvaneCommandInfo::kNew);
        info->AddNewCoordinateSystem(csID);
        for (int type = CCSPlane3DDefinition::kXY; type <= CCSPlane3DDefinition::kZX; ++type)
        {
            info->AddNewPlane(made->GetXYPlaneID() + type);
        }
    }
    // The system and its planes are recorded after the fact, each an insertion.
    auto systemState = std::make_unique<CRegistryMapDeltaState<CCoordinateSystem>>(m_CoordinateSystems, true);
    systemState->RecordInsertion(csID);
    HandOverDeltaState(std::move(systemState));
    auto planeState = std::make_unique<CRegistryMapDeltaState<CPlane3DDefinition>>(m_Planes, true);
    for (int type = CCSPlane3DDefinition::kXY; type <= CCSPlane3DDefinition::kZX; ++type)
    {
        planeState->RecordInsertion(made->GetXYPlaneID() + type);
    }
    HandOverDeltaState(std::move(planeState));
    return made;
}

bool CGeomOperationsManager::RenameCoordinateSystem(id::ID csID, const AString& name)
{
    CCoordinateSystem* cs = FindCoordinateSystem(csID);
    AString reason;
    if (!cs || csID == GetGlobalCSID() || !IsNameValid(name, reason) || !IsNameUnique(name))
    {
        return false;
    }
    const AString old = cs->GetName();
    cs->SetName(name);
    PushNameDeltaState(old, name);
    return true;
}

CPlane3DDefinition* CGeomOperationsManager::FindPlane(id::ID planeID) const
{
    auto it = m_Planes.find(planeID);
    return it == m_Planes.end() ? nullptr : it->second.get();
}

void CGeomOperationsManager::AddDefaultPlanesOfCS(CCoordinateSystem& cs)
{
    id::ID first = cs.GetID() == GetGlobalCSID() ? id::invalidID - 3 : cs.GetXYPlaneID();
    if (first == id::invalidID)
    {
        first = cs.GetID() + 1;
    }
    cs.SetXYPlaneID(first);
    for (int type = CCSPlane3DDefinition::kXY; type <= CCSPlane3DDefinition::kZX; ++type)
    {
        m_Planes[first + type] = std::make_unique<CCSPlane3DDefinition>(first + type, this, cs.GetID(), type);
        if (first + type >= 0)
        {
            m_IDServer.NoteUsedID(first + type);
        }
    }
}

CGeometryDependencyObject* CGeomOperationsManager::FindDependencyObject(id::ID objectID) const
{
    if (CCoordinateSystem* cs = FindCoordinateSystem(objectID))
    {
        return cs;
    }
    if (CGeometryEntityListOperation* list = FindEntityList(objectID))
    {
        return list;
    }
    return FindOperation(objectID);
}

void CGeomOperationsManager::UpdateAfterObjectChange(CGeometryDependencyObject& object, bool update)
{
    CGeometryManagerInstance* main = m_pGeomManager ? m_pGeomManager->GetMainInstance() : nullptr;
    if (!main)
    {
        return;
    }
    std::set<CGeometryDependencyObject*> affected;
    CGeometryDependencyObject::CollectAffectedObjects(object, affected);
    for (CGeometryDependencyObject* each : affected)
    {
        // Only operations of live parts have bodies in the instance.
        if (each->IsGeometryOperation() && FindOperation(each->GetID()) == each &&
            main->FindBody(each->GetID()))
        {
            main->RemoveObject(each->GetID());
        }
    }
    if (update)
    {
        GenerateAllDerivedData(*main, true);
    }
}

bool CGeomOperationsManager::EvaluatePart(const CPart& part, COperationEvaluationContext& context)
{
    bool evaluated = true;
    for (const auto& operation : part.GetOperations())
    {
        evaluated = EvaluateObjectInContext(operation->GetID(), context) && evaluated;
    }
    if (!evaluated)
    {
        geommsg::Post(kErrorMessage, geommsg::kPartFailed, geommsg::kNoHelp, {part.GetName()}, part.GetID());
        return false;
    }
    context.GetInstance()->PushPartAttributes(part);
    return true;
}

bool CGeomOperationsManager::GenerateAllDerivedData(CGeometryManagerInstance& instance, bool reportFailures)
{
    COperationEvaluationContext context(&instance, false, false, reportFailures, true);
    for (const auto& [partID, part] : m_Parts)
    {
        if (!instance.GetBodyOfPart(partID))
        {
            EvaluatePart(*part, context);
        }
    }
    for (const auto& [pointID, point] : m_Points)
    {
        CPos3D where;
        if (CPointOperation* operation = point->GetPointOperation();
            operation && !instance.FindPoint(pointID, where))
        {
            // A point without its system stays unplaced; queries then answer false.
            [[maybe_unused]] const bool placed = operation->ApplyEvaluatedResult(context);
        }
    }
    return true;
}

CPoint3DDefinition* CGeomOperationsManager::FindPoint(id::ID pointID) const
{
    auto it = m_Points.find(pointID);
    return it == m_Points.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------------------------
void CGeomOperationsManager::WritePartMap(io::CBlock& parent, const char* key,
                                          const std::map<id::ID, std::unique_ptr<CPart>>& parts) const
{
    io::CBlock block(key);
    for (const auto& [partID, part] : parts)
    {
        io::CBlock sub("GeometryPart");
        (void)part->DoDataExchange(sub, false);
        block.AddBlock(std::move(sub));
    }
    parent.AddBlock(std::move(block));
}

io::ReadError CGeomOperationsManager::ReadPartMap(io::CBlock& parent, const char* key,
                                                  std::map<id::ID, std::unique_ptr<CPart>>& parts)
{
    io::CBlock* block = parent.FindBlock(key);
    if (!block)
    {
        return io::kMissing;
    }
    io::CReadError result;
    for (size_t i = 0; i < block->Size(); ++i)
    {
        io::CBlock* sub = block->GetItem(i).AsBlock();
        if (!sub)
        {
            continue;
        }
        auto part = std::make_unique<CPart>(this);
        io::ReadError error = part->DoDataExchange(*sub, true);
        if (error == io::kBadValue || parts.count(part->GetID()) || FindPart(part->GetID()))
        {
            return io::kBadValue;
        }
        result += error;
        for (const auto& operation : part->GetOperations())
        {
            operation->SetParentPartID(part->GetID());
        }
        parts[part->GetID()] = std::move(part);
    }
    return result;
}

// Writes the "GeometryOperations" block: ID server, systems, parts, planes, points and entity lists.
io::ReadError CGeomOperationsManager::WriteOperations(io::CBlock& parent)
{
    io::CReadError result;
    io::CBlock block("GeometryOperations");
    block.Add("BlockVersionID", 2.0);
    io::CBlock ids("IDServer");
    result += m_IDServer.DoDataExchange(block, false);
    block.Add("StartBackGroundFaceID", m_StartBackGroundFaceID);
    io::CBlock systems("CoordinateSystems");
    for (const auto& [csID, cs] : m_CoordinateSystems)
    {
        if (csID == GetGlobalCSID())
        {
            continue;
        }
        io::CBlock sub(cs->GetItemName());
        result += cs->DoDataExchange(sub, false);
        systems.AddBlock(std::move(sub));
    }
    block.AddBlock(std::move(systems));
    block.AddBlock("UserDefinedModels");
    WritePartMap(block, "ToplevelParts", m_Parts);
    WritePartMap(block, "OperandParts", m_OperandParts);
    io::CBlock planes("Planes");
    for (const auto& [planeID, plane] : m_Planes)
    {
        if (!plane->IsCSPlane())
        {
            io::CBlock sub(plane->GetItemName());
            result += plane->DoDataExchange(sub, false);
            planes.AddBlock(std::move(sub));
        }
    }
    block.AddBlock(std::move(planes));
    io::CBlock points("Points");
    for (const auto& [pointID, point] : m_Points)
    {
        io::CBlock sub(CPoint3DDefinition::GetItemName());
        result += point->DoDataExchange(sub, false);
        points.AddBlock(std::move(sub));
    }
    block.AddBlock(std::move(points));
    io::CBlock lists("GeometryEntityLists");
    for (const auto& [listID, list] : m_EntityLists)
    {
        if (listID == kAllObjectsListID)
        {
            continue;
        }
        io::CBlock sub(list->GetItemName());
        result += list->DoDataExchange(sub, false);
        lists.AddBlock(std::move(sub));
    }
    block.AddBlock(std::move(lists));
    parent.AddBlock(std::move(block));
    return result;
}

// Reads the planes of "Planes" (the principal planes come from their systems).
void CGeomOperationsManager::ReadPlanes(io::CBlock& block, io::CReadError& result)
{
    if (io::CBlock* planes = block.FindBlock("Planes"))
    {
        for (size_t i = 0; i < planes->Size(); ++i)
        {
            io::CBlock* sub = planes->GetItem(i).AsBlock();
            if (!sub || sub->GetName().CompareNoCase("CSGeometryPlane") == 0)
            {
                continue; // principal planes come from their systems
            }
            auto plane = std::make_unique<CPlane3DDefinition>(id::invalidID, this);
            io::ReadError planeError = plane->DoDataExchange(*sub, true);
            if (planeError == io::kBadValue || plane->GetID() < 0 || FindPlane(plane->GetID()))
            {
                result += io::kBadValue;
                continue;
            }
            result += planeError;
            m_IDServer.NoteUsedID(plane->GetID());
            m_Names.AddName(plane->GetName());
            m_Planes[plane->GetID()] = std::move(plane);
        }
    }
}

// Reads the points of "Points" in place of the current ones.
void CGeomOperationsManager::ReadPoints(io::CBlock& block, io::CReadError& result)
{
    m_Points.clear();
    if (io::CBlock* points = block.FindBlock("Points"))
    {
        for (size_t i = 0; i < points->Size(); ++i)
        {
            io::CBlock* sub = points->GetItem(i).AsBlock();
            if (!sub)
            {
                continue;
            }
            io::CReadError pointError;
            std::unique_ptr<CPoint3DDefinition> point =
                CPoint3DDefinition::ReadPointDefinition(this, *sub, pointError);
            if (!point || point->GetID() < 0 || m_Points.count(point->GetID()) ||
                FindDependencyObject(point->GetID()))
            {
                result += io::kBadValue;
                continue;
            }
            result += pointError;
            m_IDServer.NoteUsedID(point->GetID());
            m_Names.AddName(point->GetName());
            m_Points[point->GetID()] = std::move(point);
        }
    }
}

// Reads the entity lists of "GeometryEntityLists" into lists.
void CGeomOperationsManager::ReadEntityLists(
    io::CBlock& block, std::map<id::ID, std::unique_ptr<CGeometryEntityListOperation>>& lists,
    io::CReadError& result)
{
    if (io::CBlock* listBlock = block.FindBlock("GeometryEntityLists"))
    {
        for (size_t i = 0; i < listBlock->Size(); ++i)
        {
            io::CBlock* sub = listBlock->GetItem(i).AsBlock();
            if (!sub)
            {
                continue;
            }
            io::ReadError listError = io::kNoError;
            std::unique_ptr<CGeometryEntityListOperation> list =
                CGeometryOperation::ReadEntityList(*sub, this, listError);
            if (!list || list->GetID() == kAllObjectsListID || lists.count(list->GetID()) ||
                !m_Names.IsNameValid(list->GetName()))
            {
                result += list ? io::kBadValue : listError;
                continue;
            }
            result += listError;
            lists[list->GetID()] = std::move(list);
        }
    }
}

// IDs read are never handed out again, and the names read are taken.
void CGeomOperationsManager::NoteReadPartIDs()
{
    for (const auto* map : {&m_Parts, &m_OperandParts})
    {
        for (const auto& [partID, part] : *map)
        {
            m_IDServer.NoteUsedID(partID);
            m_Names.AddName(part->GetName());
            for (const auto& operation : part->GetOperations())
            {
                m_IDServer.NoteUsedID(operation->GetID());
                if (const COperationIdentity* identity = operation->GetIdentity())
                {
                    for (id::ID used : identity->GetAllIDs())
                    {
                        m_IDServer.NoteUsedID(used);
                    }
                }
            }
        }
    }
}

// A part bearing the reserved name gets a free name.
void CGeomOperationsManager::RenameReservedParts()
{
    for (const auto& [partID, part] : m_Parts)
    {
        if (part->GetName().CompareNoCase("background") == 0)
        {
            AString old = part->GetName();
            AString renamed = m_Names.GetUniqueName("bounding_box");
            part->Attributes().m_Name = renamed;
            m_Names.AddName(renamed);
            geommsg::Post(kInfoMessage, geommsg::kPartRenamed, geommsg::kNoHelp, {old, "reserved", renamed});
        }
    }
}

io::ReadError CGeomOperationsManager::DoDataExchange(io::CBlock& parent, bool reading)
{
    if (!reading)
    {
        return WriteOperations(parent);
    }
    io::CReadError result;
    BK_ASSERT(m_Parts.empty() == true);
    io::CBlock* found = parent.FindBlock("GeometryOperations");
    if (!found)
    {
        return io::kMissing;
    }
    // Read into a copy of the registries so that a failed read leaves the manager unchanged.
    io::CBlock& block = *found;
    double version = 1.0;
    if (!block.Query("BlockVersionID", version))
    {
        version = 1.0;
    }
    OrvaneRangedIDServerManager ids = m_IDServer;
    io::ReadError idError =
        version < 2.0 ? ids.ReadLegacyIDServer(block, 0) : ids.DoDataExchange(block, true);
    BK_ASSERT(idError == io::kNoError);
    result += idError;
    id::ID startBackground = m_StartBackGroundFaceID;
    (void)io::DoDataExchange(block, true, "StartBackGroundFaceID", startBackground);
    std::map<id::ID, std::unique_ptr<CCoordinateSystem>> systems;
    if (ReadCoordinateSystems(block, systems) == io::kBadValue)
    {
        return io::kBadValue;
    }
    std::map<id::ID, std::unique_ptr<CPart>> parts;
    std::map<id::ID, std::unique_ptr<CPart>> operandParts;
    io::ReadError partsError = ReadPartMap(block, "ToplevelParts", parts);
    if (partsError != io::kBadValue)
    {
        io::ReadError operandError = ReadPartMap(block, "OperandParts", operandParts);
        partsError =
            operandError == io::kBadValue ? io::kBadValue : io::WorseReadError(partsError, operandError);
    }
    if (partsError == io::kBadValue)
    {
        for (const auto& [csID, unused] : systems)
        {
            m_CoordinateSystems.erase(csID);
        }
        return io::kBadValue;
    }
    for (const auto& [csID, cs] : m_CoordinateSystems)
    {
        if (csID != GetGlobalCSID())
        {
            m_Names.AddName(cs->GetName());
            m_IDServer.NoteUsedID(csID);
            AddDefaultPlanesOfCS(*cs);
        }
    }
    ReadPlanes(block, result);
    ReadPoints(block, result);
    std::map<id::ID, std::unique_ptr<CGeometryEntityListOperation>> lists;
    ReadEntityLists(block, lists, result);
    result += partsError;
    m_IDServer = ids;
    // The systems, planes and points read above are in use whatever the stored server said.
    for (const auto& [csID, cs] : m_CoordinateSystems)
    {
        m_IDServer.NoteUsedID(csID);
    }
    for (const auto& [planeID, plane] : m_Planes)
    {
        m_IDServer.NoteUsedID(planeID);
    }
    for (const auto& [pointID, point] : m_Points)
    {
        m_IDServer.NoteUsedID(pointID);
    }
    m_StartBackGroundFaceID = startBackground;
    m_Parts = std::move(parts);
    m_OperandParts = std::move(operandParts);
    for (auto& [listID, list] : lists)
    {
        m_IDServer.NoteUsedID(listID);
        m_Names.AddName(list->GetName());
        delete FindEntityList(listID);
        m_EntityLists[listID] = list.release();
    }
    NoteReadPartIDs();
    RenameReservedParts();
    return result;
}

io::ReadError
CGeomOperationsManager::ReadCoordinateSystems(io::CBlock& parent,
                                              std::map<id::ID, std::unique_ptr<CCoordinateSystem>>& systems)
{
    io::CBlock* block = parent.FindBlock("CoordinateSystems");
    if (!block)
    {
        return io::kNoError;
    }
    io::CReadError result;
    std::vector<std::pair<CCoordinateSystem*, io::CBlock*>> read;
    std::map<id::ID, id::ID> references;
    for (size_t i = 0; i < block->Size(); ++i)
    {
        io::CBlock* sub = block->GetItem(i).AsBlock();
        if (!sub)
        {
            continue;
        }
        AString typeName;
        sub->Query("OperationType", typeName);
        const int type = FindOperationType(typeName);
        if (type != IGeometryOperation::kCreateRelativeCoordinateSystem)
        {
            // Other kinds of systems are not built here.
            sub->AddError("unsupported coordinate system '" + typeName + "'");
            result += io::kBadEnum;
            continue;
        }
        auto cs = std::make_unique<CCoordinateSystem>(id::invalidID,
                                                      IGeometryOperation::kCreateRelativeCoordinateSystem,
                                                      AString(), CTransf3D(), this, id::invalidID);
        io::ReadError error = cs->DoDataExchange(*sub, true);
        const id::ID csID = cs->GetID();
        AString reason;
        if (error == io::kBadValue || !cs->GetParameters() || csID < 0 || FindDependencyObject(csID) ||
            systems.count(csID) || !IsNameValid(cs->GetName(), reason))
        {
            return io::kBadValue;
        }
        result += error;
        long reference = id::invalidID;
        sub->Query("ReferenceCoordSystemID", reference);
        references[csID] = static_cast<id::ID>(reference);
        read.emplace_back(cs.get(), sub);
        systems[csID] = std::move(cs);
    }
    // A chain of references must end at the global system or an unknown one (which binds to it).
    for (const auto& [start, unused] : references)
    {
        id::ID at = start;
        for (size_t steps = 0; references.count(at); ++steps)
        {
            if (steps > references.size())
            {
                return io::kBadValue;
            }
            at = references[at];
        }
    }
    for (auto& [csID, cs] : systems)
    {
        m_CoordinateSystems[csID] = std::move(cs);
    }
    // The registry owns them now; the map keeps only the keys.
    for (auto& [cs, sub] : read)
    {
        cs->ReadReferenceCoordinateSystem(*sub);
    }
    // Transforms in reference order: a system after the one it refers to.
    std::set<id::ID> done;
    while (done.size() < read.size())
    {
        bool progressed = false;
        for (auto& [cs, sub] : read)
        {
            const id::ID reference = cs->GetCoordinateSystemID();
            if (done.count(cs->GetID()) || (references.count(reference) && !done.count(reference)))
            {
                continue;
            }
            if (!cs->UpdateTransform())
            {
                result += io::kBadValue;
            }
            done.insert(cs->GetID());
            progressed = true;
        }
        if (!progressed)
        {
            break;
        }
    }
    return result;
}

bool CGeomOperationsManager::WriteDependencies(io::CBlock& block) const
{
    for (const auto* map : {&m_Parts, &m_OperandParts})
    {
        for (const auto& [partID, part] : *map)
        {
            for (const auto& operation : part->GetOperations())
            {
                io::CBlock record(kDependencyInformation);
                const std::vector<id::ID> parents = operation->GetParentIDs();
                record.Add("NumParents", static_cast<int>(parents.size()));
                io::CBlock_func& self = record.AddFunc(kDependencyObject);
                self.AddValue(AString("GeometryBodyOperation"));
                self.AddValue(operation->GetID());
                for (id::ID parentID : parents)
                {
                    io::CBlock_func& parent = record.AddFunc(kDependencyObject);
                    parent.AddValue(AString(FindCoordinateSystem(parentID) ? "CoordinateSystem"
                                                                           : "GeometryBodyOperation"));
                    parent.AddValue(parentID);
                }
                block.AddBlock(std::move(record));
            }
        }
    }
    return true;
}

io::ReadError CGeomOperationsManager::ReadDependencyGraph(const io::CBlock& block)
{
    // Parents read per object; applied only when the whole graph is sound.
    std::map<id::ID, std::vector<id::ID>> graph;
    for (size_t i = 0; i < block.Size(); ++i)
    {
        const io::CBlock* record = block.GetItem(i).AsBlock();
        if (!record || !record->HasName(kDependencyInformation))
        {
            continue;
        }
        std::vector<id::ID> ids;
        for (const io::CBlock_item* item : record->FindAll(kDependencyObject))
        {
            const io::CBlock_func* func = item->AsFunc();
            id::ID value = id::invalidID;
            if (!func || !func->QueryUnamedValue(1, value))
            {
                return io::kBadValue;
            }
            ids.push_back(value);
        }
        int numParents = -1;
        if (ids.empty() || !record->Query("NumParents", numParents) ||
            numParents != static_cast<int>(ids.size()) - 1)
        {
            return io::kBadValue;
        }
        id::ID child = ids.front();
        if (!FindOperation(child))
        {
            return io::kBadValue;
        }
        for (size_t p = 1; p < ids.size(); ++p)
        {
            if (!FindOperation(ids[p]) && !FindCoordinateSystem(ids[p]))
            {
                return io::kBadValue;
            }
        }
        graph[child].assign(ids.begin() + 1, ids.end());
    }
    // No cycle: an iterative depth-first walk never meets an object on its own path.
    std::map<id::ID, int> state; // 1 on the path, 2 done
    for (const auto& [start, unused] : graph)
    {
        if (state[start] == 2)
        {
            continue;
        }
        std::vector<std::pair<id::ID, size_t>> path{{start, 0}};
        state[start] = 1;
        while (!path.empty())
        {
            auto& [node, next] = path.back();
            auto it = graph.find(node);
            if (it == graph.end() || next >= it->second.size())
            {
                state[node] = 2;
                path.pop_back();
                continue;
            }
            id::ID parent = it->second[next++];
            int& mark = state[parent];
            if (mark == 1)
            {
                return io::kBadValue;
            }
            if (mark == 0)
            {
                mark = 1;
                path.emplace_back(parent, 0);
            }
        }
    }
    for (const auto& [child, parents] : graph)
    {
        if (!FindOperation(child)->SetParentIDs(parents))
        {
            return io::kBadValue;
        }
    }
    UpdateModelObjectsList(false);
    return io::kNoError;
}

bool CGeomOperationsManager::ValidateIDs() const
{
    for (const auto* parts : {&m_Parts, &m_OperandParts})
    {
        for (const auto& [partID, part] : *parts)
        {
            for (const auto& operation : part->GetOperations())
            {
                const COperationIdentity* identity = operation->GetIdentity();
                if (identity && !identity->ValidateIDs(operation.get()))
                {
                    return false;
                }
            }
        }
    }
    return true;
}
