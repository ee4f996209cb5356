#pragma once
// CGeometryDependencyObject: the base of every object of the modelling history (operations,
// coordinate systems, planes, points, entity lists): a node of the dependency graph (parents
// are what the object depends on: its reference coordinate system, the operations whose
// bodies it consumes, ...), the object's persistent state (ID, owning part, operation type,
// reference coordinate system, parameter record) and the undoable edits common to all.
//
// Dependency kinds (DependencyObject::GetId): 7 coordinate systems, 9 primitive operations,
// 8 every other object.
//
// The reference coordinate system is held by its ID and resolved through the operations
// manager, so a removed coordinate system can never be reached through a stale pointer; its
// graph link is kept beside it. Names used elsewhere for the same slots: part ID is the
// "ParentPartID" / reference part / owning part; the parameter record is the object's
// parameters / params; the reference coordinate system is the object's CS / LCS.
//
// Block (item "Operation" unless a class names its own): "OperationType" (written only),
// "ID", "ReferenceCoordSystemID" (when UsesReferenceCoordinateSystem), the record's sub-block
// (reading: missing adds 2 and ends the exchange, the part ID stays unread), "ParentPartID".
// IDs are 32-bit in memory and exchanged as long; a value read outside the 32-bit range is
// refused (-1).
//
// Evaluation (EvaluateWithParents): parents first, each object once per context; an object
// whose parent failed fails without being evaluated and is marked visited; a visited object
// answers true, so another object below the same failed parent is still evaluated. A cycle
// (which the graph refuses to make) fails instead of recursing without end.

#include "geometrycore/COperationParameter.h"
#include "geometrycore/IGeometryOperation.h"

#include "basekit/dep/DependencyObject.h"
#include "basekit/io/CBlock.h"
#include "basekit/io/ReadError.h"
#include "basekit/undo/OrvaneDeltaState.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class CCoordinateSystem;
class CGeomOperationsManager;
class CGeometryOrvaneCommandInfo;
class COperationEvaluationContext;
class IGeometry3DIDMap;
class IOrvaneCommand;
class IPart;

class CGeometryDependencyObject : public DependencyObject, public IGeometryOperation
{
public:
    static constexpr int kCoordinateSystemKind = 7;
    static constexpr int kOtherKind = 8;
    static constexpr int kPrimitiveKind = 9;

    CGeometryDependencyObject(int dependencyKind, id::ID objectID, OperationType type,
                              CGeomOperationsManager* manager, id::ID csID);
    ~CGeometryDependencyObject() override;

    // A history object may reach one parent along several paths (an operation and its
    // coordinate system's other users).
    bool AllowSameParentInMultiplePaths() const override { return true; }

    // ---- IGeometryOperation ------------------------------------------------------------------
    id::ID GetID() const override { return m_ID; }
    OperationType GetOperationType() const override { return m_Type; }
    void SetObjectID(id::ID objectID) { m_ID = objectID; }
    int GetDependencyKind() const { return DependencyObject::GetId(); }
    CGeomOperationsManager* GetOperationsManager() const { return m_pManager; }

    // ---- part --------------------------------------------------------------------------------
    id::ID GetPartID() const { return m_PartID; }
    void SetPartID(id::ID partID) { m_PartID = partID; }
    void SetPartFromBody(const IPart* part);
    // The owning part among the live parts, else among the operand parts; null when none.
    IPart* GetReferencePart() const;
    // The reference part when it is a live model part (bit 0 of its flags clear), else the
    // first such part of a descendant; false when none.
    bool GetValidReferencePart(IPart*& out) const;

    // ---- reference coordinate system -----------------------------------------------------------
    id::ID GetCoordinateSystemID() const { return m_CoordinateSystemID; }
    CCoordinateSystem* GetCoordinateSystem() const;
    // Stores the reference and moves the graph link (no undo); used by the delta state.
    void SetCoordinateSystemPointer(id::ID csID);
    // The undoable change (COperationCSDeltaState handed to the undo manager); false for the
    // current one, an unknown one or without an undo manager.
    bool SetCoordinateSystem(id::ID csID);
    virtual bool UsesReferenceCoordinateSystem() const { return true; }

    // ---- parameters ----------------------------------------------------------------------------
    const COperationParameter* GetParameters() const { return m_Parameters.get(); }
    COperationParameter* GetParameters() { return m_Parameters.get(); }
    // Null: true, nothing changes; an invalid record: false; otherwise a copy is stored.
    bool InstallParameters(const COperationParameter* record);
    // The undoable replacement of the values (snapshot to the undo manager), reported to the
    // command information through RecordParameterEdit before the values change.
    bool SetParameters(const COperationParameter* record);
    // The report of a parameter change: an edited operation.
    virtual void RecordParameterEdit(CGeometryOrvaneCommandInfo& info) const;
    bool IsKernelVersionCurrent() const { return !m_Parameters || m_Parameters->IsKernelVersionCurrent(); }
    // The undoable raise of the record's kernel version to the running one; false without a
    // record, when current, or without an undo manager.
    bool UpdateKernelVersion();
    // Lets the record rescale (undoably) for a change of model units.
    void ChangeUnits(Units::FullUnitType oldUnits, Units::FullUnitType newUnits, bool rescale, double factor);
    void CollectValues(std::list<Value*>& values);

    // ---- IDs -------------------------------------------------------------------------------------
    // The record's IDs and the part ID through the map.
    virtual void MapIDs(IGeometry3DIDMap& map);
    // A new ID of range 0; (old, new) goes into the map's operation table.
    virtual void RenumberIDs(IGeometry3DIDMap& map);
    virtual void CollectReferencedIDs(std::vector<id::ID>&) const {}

    // ---- evaluation ----------------------------------------------------------------------------
    virtual bool IsGeometryOperation() const { return false; }
    virtual bool IsPartObject() const { return true; }
    virtual bool IsChildValidInContext(COperationEvaluationContext&, const CGeometryDependencyObject&) const
    {
        return true;
    }
    // True when the object's result is already there (it is then not evaluated again).
    virtual bool IsInputAvailable(COperationEvaluationContext&) const { return false; }
    // The evaluation of the object itself (its parents are done).
    virtual bool ApplyEvaluatedResult(COperationEvaluationContext&) { return true; }

    static bool AreParentsAccepting(const CGeometryDependencyObject& object,
                                    COperationEvaluationContext& context);
    static bool EvaluateWithParents(CGeometryDependencyObject& object, COperationEvaluationContext& context);
    // The object, everything that depends on it and the operations whose bodies a dependent
    // operation changes in place.
    static void CollectAffectedObjects(CGeometryDependencyObject& object,
                                       std::set<CGeometryDependencyObject*>& set);
    // The coordinate systems among the ancestors (the walk stops at each).
    static void CollectCoordinateSystemIDs(const DependencyObject& object, std::set<id::ID>& ids);

    // ---- block -----------------------------------------------------------------------------------
    virtual AString GetItemName() const { return "Operation"; }
    virtual io::ReadError DoDataExchange(io::CBlock& block, bool reading);
    // Reads "ReferenceCoordSystemID" again (after every coordinate system of a project exists).
    void ReadReferenceCoordinateSystem(const io::CBlock& block);

protected:
    // A new empty record to read into; null when the class has none.
    virtual std::unique_ptr<COperationParameter> CreateParameters() const { return nullptr; }
    IOrvaneCommand* GetUndoManager() const;
    // The geometry manager's command information (null outside an operation bracket).
    CGeometryOrvaneCommandInfo* CommandInfo() const;
    void ReplaceParameters(std::unique_ptr<COperationParameter> record) { m_Parameters = std::move(record); }
    // Resolves a reference ID read from a block: unknown gives the global system.
    id::ID ResolveCoordinateSystem(id::ID csID) const;

private:
    void LinkCoordinateSystem(id::ID oldID, id::ID newID);

    id::ID m_ID;
    id::ID m_PartID = id::invalidID;
    OperationType m_Type;
    CGeomOperationsManager* m_pManager;
    id::ID m_CoordinateSystemID;
    std::unique_ptr<COperationParameter> m_Parameters;
};

// The undo record of parent/child links a command added or removed. Entries are grouped by
// child and keep their order within a child. Owns no object of the graph.
class CDependencyGraphDeltaState : public OrvaneDeltaState
{
public:
    explicit CDependencyGraphDeltaState(bool done = false) : OrvaneDeltaState(done) {}
    void AddLinkChange(DependencyObject* child, DependencyObject* parent, bool added);
    void UndoIt() override;
    void RedoIt() override;

private:
    struct Link
    {
        DependencyObject* parent;
        bool added;
    };
    void Apply(bool undo);
    std::multimap<DependencyObject*, Link> m_Links;
};

// The undoable change of an object's reference coordinate system: redo stores the new one and
// moves the parent link, undo restores the old one.
class COperationCSDeltaState : public OrvaneDeltaState
{
public:
    COperationCSDeltaState(id::ID oldCSID, id::ID newCSID, CGeometryDependencyObject& object)
        : OrvaneDeltaState(false), m_OldCSID(oldCSID), m_NewCSID(newCSID), m_pObject(&object)
    {
    }
    void UndoIt() override;
    void RedoIt() override;

private:
    id::ID m_OldCSID;
    id::ID m_NewCSID;
    CGeometryDependencyObject* m_pObject;
};
