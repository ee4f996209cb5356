#include "geometrycore/CGeometryDependencyObject.h"

#include "IDExchange.h"
#include "geometrycore/CCoordinateSystem.h"
#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometry3DIDMap.h"
#include "geometrycore/CGeometryManager.h"
#include "geometrycore/CGeometryOrvaneCommandInfo.h"
#include "geometrycore/COperationEvaluationContext.h"

#include "basekit/cmd/IOrvaneCommand.h"
#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"

#include <cstdint>
#include <limits>

using geomio::ExchangeID;

CGeometryDependencyObject::CGeometryDependencyObject(int dependencyKind, id::ID objectID, OperationType type,
                                                     CGeomOperationsManager* manager, id::ID csID)
    : DependencyObject(dependencyKind), m_ID(objectID), m_Type(type), m_pManager(manager),
      m_CoordinateSystemID(id::invalidID)
{
    SetCoordinateSystemPointer(csID);
}

CGeometryDependencyObject::~CGeometryDependencyObject() = default;

void CGeometryDependencyObject::SetPartFromBody(const IPart* part)
{
    if (BK_ASSERT(part != nullptr))
    {
        m_PartID = part->GetID();
    }
}

IPart* CGeometryDependencyObject::GetReferencePart() const
{
    if (!m_pManager)
    {
        return nullptr;
    }
    IPart* part = m_pManager->FindPart(m_PartID, false);
    return part ? part : m_pManager->FindPart(m_PartID, true);
}

bool CGeometryDependencyObject::GetValidReferencePart(IPart*& out) const
{
    out = nullptr;
    if (!m_pManager)
    {
        return false;
    }
    auto qualifies = [this](const CGeometryDependencyObject& object) -> IPart*
    {
        IPart* part = object.GetReferencePart();
        if (part && part->IsModel() && m_pManager->FindPart(part->GetID(), false))
        {
            return part;
        }
        return nullptr;
    };
    if ((out = qualifies(*this)) != nullptr)
    {
        return true;
    }
    // Descendants, depth first in child-list order, each once.
    std::set<const DependencyObject*> seen{this};
    std::vector<const DependencyObject*> stack(GetChildren().rbegin(), GetChildren().rend());
    while (!stack.empty())
    {
        const DependencyObject* next = stack.back();
        stack.pop_back();
        if (!seen.insert(next).second)
        {
            continue;
        }
        const auto* child = dynamic_cast<const CGeometryDependencyObject*>(next);
        if (BK_ASSERT_MSG(child != nullptr, "childObj") && (out = qualifies(*child)) != nullptr)
        {
            return true;
        }
        stack.insert(stack.end(), next->GetChildren().rbegin(), next->GetChildren().rend());
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
CCoordinateSystem* CGeometryDependencyObject::GetCoordinateSystem() const
{
    return m_pManager ? m_pManager->FindCoordinateSystem(m_CoordinateSystemID) : nullptr;
}

void CGeometryDependencyObject::LinkCoordinateSystem(id::ID oldID, id::ID newID)
{
    if (!m_pManager)
    {
        return;
    }
    if (CCoordinateSystem* old = m_pManager->FindCoordinateSystem(oldID); old && HasParent(old))
    {
        RemoveParent(old);
    }
    if (CCoordinateSystem* cs = m_pManager->FindCoordinateSystem(newID); cs && cs != this && !HasParent(cs))
    {
        AddParent(cs);
    }
}

void CGeometryDependencyObject::SetCoordinateSystemPointer(id::ID csID)
{
    const id::ID old = m_CoordinateSystemID;
    m_CoordinateSystemID = csID;
    LinkCoordinateSystem(old, csID);
}

bool CGeometryDependencyObject::SetCoordinateSystem(id::ID csID)
{
    if (csID == m_CoordinateSystemID)
    {
        return false;
    }
    if (!BK_ASSERT_MSG(m_pManager != nullptr, "m_oprnsMgr") ||
        !BK_ASSERT_MSG(m_pManager->FindCoordinateSystem(csID) != nullptr, "cs"))
    {
        return false;
    }
    IOrvaneCommand* undo = GetUndoManager();
    if (!BK_ASSERT_MSG(undo != nullptr, "undoMgr"))
    {
        return false;
    }
    auto state = std::make_unique<COperationCSDeltaState>(m_CoordinateSystemID, csID, *this);
    state->RedoIt();
    undo->AddDeltaState(std::move(state));
    m_pManager->UpdateAfterObjectChange(*this, true);
    return true;
}

id::ID CGeometryDependencyObject::ResolveCoordinateSystem(id::ID csID) const
{
    if (!m_pManager)
    {
        return csID;
    }
    return m_pManager->FindCoordinateSystem(csID) ? csID : m_pManager->GetGlobalCSID();
}

void CGeometryDependencyObject::ReadReferenceCoordinateSystem(const io::CBlock& block)
{
    if (!UsesReferenceCoordinateSystem())
    {
        return;
    }
    long csID = id::invalidID;
    if (!block.Query("ReferenceCoordSystemID", csID) || csID < std::numeric_limits<std::int32_t>::min() ||
        csID > std::numeric_limits<std::int32_t>::max())
    {
        csID = id::invalidID;
    }
    SetCoordinateSystemPointer(ResolveCoordinateSystem(static_cast<id::ID>(csID)));
}

// ---------------------------------------------------------------------------------------------
IOrvaneCommand* CGeometryDependencyObject::GetUndoManager() const
{
    if (!m_pManager || !m_pManager->GetGeometryManager())
    {
        return nullptr;
    }
    return m_pManager->GetGeometryManager()->GetUndoMgr();
}

CGeometryOrvaneCommandInfo* CGeometryDependencyObject::CommandInfo() const
{
    return m_pManager && m_pManager->GetGeometryManager() ? m_pManager->GetGeometryManager()->GetCommandInfo()
                                                          : nullptr;
}

bool CGeometryDependencyObject::InstallParameters(const COperationParameter* record)
{
    if (!record)
    {
        return true;
    }
    if (!record->Validate())
    {
        return false;
    }
    m_Parameters = record->Duplicate();
    return true;
}

bool CGeometryDependencyObject::SetParameters(const COperationParameter* record)
{
    IOrvaneCommand* undo = GetUndoManager();
    if (!BK_ASSERT_MSG(undo != nullptr, "m_undoMgr") || !record || !m_Parameters)
    {
        return false;
    }
    if (!record->Validate())
    {
        return false;
    }
    undo->AddObjectToUndo(m_Parameters.get());
    if (CGeometryOrvaneCommandInfo* info = CommandInfo())
    {
        RecordParameterEdit(*info);
    }
    m_Parameters->CopyBase(*record);
    m_pManager->UpdateAfterObjectChange(*this, true);
    return true;
}

void CGeometryDependencyObject::RecordParameterEdit(CGeometryOrvaneCommandInfo& info) const
{
    info.AddInfoSubType(OrvaneCommandInfo::kEdited);
    info.AddEditedOperation(GetID());
}

bool CGeometryDependencyObject::UpdateKernelVersion()
{
    if (!BK_ASSERT_MSG(m_Parameters != nullptr, "m_oprnParams") || m_Parameters->IsKernelVersionCurrent())
    {
        return false;
    }
    IOrvaneCommand* undo = GetUndoManager();
    if (!BK_ASSERT_MSG(m_pManager != nullptr, "m_oprnsMgr") || !BK_ASSERT_MSG(undo != nullptr, "undoMgr"))
    {
        return false;
    }
    undo->AddObjectToUndo(m_Parameters.get());
    m_Parameters->UpdateKernelVersion();
    m_pManager->UpdateAfterObjectChange(*this, true);
    return true;
}

void CGeometryDependencyObject::ChangeUnits(Units::FullUnitType oldUnits, Units::FullUnitType newUnits,
                                            bool rescale, double factor)
{
    IOrvaneCommand* undo = GetUndoManager();
    if (!BK_ASSERT_MSG(undo != nullptr, "m_undoMgr") || !m_Parameters)
    {
        return;
    }
    if (m_Parameters->DependsOnModelUnits(oldUnits, newUnits, rescale))
    {
        undo->AddObjectToUndo(m_Parameters.get());
        m_Parameters->ScaleForUnitChange(oldUnits, newUnits, rescale, factor);
    }
}

void CGeometryDependencyObject::CollectValues(std::list<Value*>& values)
{
    if (m_Parameters)
    {
        m_Parameters->CollectValues(values);
    }
}

void CGeometryDependencyObject::MapIDs(IGeometry3DIDMap& map)
{
    if (m_Parameters)
    {
        m_Parameters->MapIDs(map);
    }
    m_PartID = map.GetNewPartID(m_PartID);
}

void CGeometryDependencyObject::RenumberIDs(IGeometry3DIDMap& map)
{
    if (!BK_ASSERT_MSG(m_pManager != nullptr, "m_oprnsMgr"))
    {
        return;
    }
    const id::ID newID = m_pManager->FetchNextObjectID();
    if (auto* table = dynamic_cast<CGeometry3DIDMap*>(&map); BK_ASSERT_MSG(table != nullptr, "idMap"))
    {
        table->AddOperationID(m_ID, newID);
    }
    m_ID = newID;
}

// ---------------------------------------------------------------------------------------------
bool CGeometryDependencyObject::AreParentsAccepting(const CGeometryDependencyObject& object,
                                                    COperationEvaluationContext& context)
{
    for (DependencyObject* parent : object.GetParents())
    {
        const auto* geom = dynamic_cast<const CGeometryDependencyObject*>(parent);
        if (!BK_ASSERT_MSG(geom != nullptr, "geomObj"))
        {
            continue;
        }
        if (!geom->IsChildValidInContext(context, object))
        {
            return false;
        }
    }
    return true;
}

bool CGeometryDependencyObject::EvaluateWithParents(CGeometryDependencyObject& object,
                                                    COperationEvaluationContext& context)
{
    const id::ID objectID = object.GetID();
    if (context.IsVisited(objectID))
    {
        return true;
    }
    if (object.IsInputAvailable(context))
    {
        context.MarkVisited(objectID);
        return true;
    }
    if (!context.BeginEvaluation(objectID))
    {
        // Met again below itself: a cycle.
        return false;
    }
    // A copy: an evaluation may not change the links, but the walk must not depend on that.
    const std::vector<DependencyObject*> parents = object.GetParents();
    for (DependencyObject* parent : parents)
    {
        auto* geom = dynamic_cast<CGeometryDependencyObject*>(parent);
        if (!geom)
        {
            continue;
        }
        if (!EvaluateWithParents(*geom, context))
        {
            context.SetVisited(objectID, false);
            return false;
        }
    }
    const bool result = object.ApplyEvaluatedResult(context);
    context.SetVisited(objectID, result);
    return result;
}

void CGeometryDependencyObject::CollectAffectedObjects(CGeometryDependencyObject& object,
                                                       std::set<CGeometryDependencyObject*>& set)
{
    if (!set.insert(&object).second)
    {
        return;
    }
    const std::vector<DependencyObject*> children = object.GetChildren();
    for (DependencyObject* child : children)
    {
        if (auto* geom = dynamic_cast<CGeometryDependencyObject*>(child))
        {
            CollectAffectedObjects(*geom, set);
        }
    }
}

void CGeometryDependencyObject::CollectCoordinateSystemIDs(const DependencyObject& object,
                                                           std::set<id::ID>& ids)
{
    std::set<const DependencyObject*> seen;
    std::vector<const DependencyObject*> stack{&object};
    while (!stack.empty())
    {
        const DependencyObject* next = stack.back();
        stack.pop_back();
        for (const DependencyObject* parent : next->GetParents())
        {
            if (const auto* cs = dynamic_cast<const CCoordinateSystem*>(parent))
            {
                ids.insert(cs->GetID());
            }
            else if (seen.insert(parent).second)
            {
                stack.push_back(parent);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
io::ReadError CGeometryDependencyObject::DoDataExchange(io::CBlock& block, bool reading)
{
    io::CReadError result;
    if (!reading)
    {
        block.Add("OperationType", GetOperationTypeName(m_Type));
    }
    result += ExchangeID(block, reading, "ID", m_ID);
    if (UsesReferenceCoordinateSystem())
    {
        id::ID csID = m_CoordinateSystemID;
        result += ExchangeID(block, reading, "ReferenceCoordSystemID", csID);
        if (reading)
        {
            SetCoordinateSystemPointer(ResolveCoordinateSystem(csID));
        }
    }
    if (reading)
    {
        std::unique_ptr<COperationParameter> record = CreateParameters();
        if (record)
        {
            io::CBlock* sub = block.FindBlock(record->GetItemName());
            m_Parameters = std::move(record);
            if (!sub)
            {
                result += io::kMissing;
                return result;
            }
            result += m_Parameters->DoDataExchange(*sub, true);
        }
    }
    else if (m_Parameters)
    {
        io::CBlock sub(m_Parameters->GetItemName());
        if (m_Parameters->DoDataExchange(sub, false) != io::kNoError)
        {
            result += io::kBadEnum;
        }
        block.AddBlock(std::move(sub));
    }
    result += ExchangeID(block, reading, "ParentPartID", m_PartID);
    return result;
}

// ---------------------------------------------------------------------------------------------
void CDependencyGraphDeltaState::AddLinkChange(DependencyObject* child, DependencyObject* parent, bool added)
{
    m_Links.emplace(child, Link{parent, added});
}

void CDependencyGraphDeltaState::Apply(bool undo)
{
    for (const auto& [child, link] : m_Links)
    {
        const bool add = undo ? !link.added : link.added;
        const bool ret = add ? child->AddParent(link.parent) : child->RemoveParent(link.parent);
        BK_ASSERT_MSG(ret == true, "ret == true");
    }
}

void CDependencyGraphDeltaState::UndoIt()
{
    if (!IsStateChangeDone())
    {
        return;
    }
    OrvaneDeltaState::UndoIt();
    Apply(true);
}

void CDependencyGraphDeltaState::RedoIt()
{
    if (IsStateChangeDone())
    {
        return;
    }
    OrvaneDeltaState::RedoIt();
    Apply(false);
}

void COperationCSDeltaState::UndoIt()
{
    OrvaneDeltaState::UndoIt();
    m_pObject->SetCoordinateSystemPointer(m_OldCSID);
}

void COperationCSDeltaState::RedoIt()
{
    OrvaneDeltaState::RedoIt();
    m_pObject->SetCoordinateSystemPointer(m_NewCSID);
}
