#pragma once
// CGeomOperationsManager: the owner of a model's history: the parts with their operations,
// the coordinate systems, the built-in entity list "AllObjects", the ID server and the names.
//
// IDs: range 0 (id::initialID .. 2146483647) for every object and entity, range 1
// (2146483648 .. 2146485547) for the background faces. A new manager has taken the five
// lowest IDs of range 0 (id::initialID + 1 is the global coordinate system "Global",
// id::initialID + 2 the list "AllObjects") and the six lowest of range 1.
// Names: letters, digits and '_', at most 60 ASCII characters, never "background" or
// "bounding_box" (ignoring case).
//
// Block "GeometryOperations": "BlockVersionID" 2, the ID server, "StartBackGroundFaceID",
// "CoordinateSystems", "UserDefinedModels", "ToplevelParts", "OperandParts", "Planes",
// "Points", "GeometryEntityLists" (the built-in list is never written), then the names.
// The dependency records ("DependencyInformation", one per operation) are written and read
// apart (WriteDependencies, ReadDependencyGraph); a record naming an unknown object or
// closing a cycle makes the read fail (-1) with nothing changed.

#include "geometrycore/CCoordinateSystem.h"
#include "geometrycore/CGeometryEntityListOperation.h"
#include "geometrycore/CPart.h"
#include "geometrycore/CPlane3DDefinition.h"
#include "geometrycore/CPoint3DDefinition.h"

#include "basekit/id/IDServer.h"
#include "basekit/io/ReadError.h"
#include "basekit/name/NameServer.h"

#include <map>
#include <memory>
#include <vector>

class CBoxParameters;
class CRelativeCSParameters;
class CGeometryManager;
class CGeometryOrvaneCommandInfo;
class CGeometryManagerInstance;
class COperationEvaluationContext;

class CGeomOperationsManager
{
public:
    static constexpr id::ID kLastObjectID = 2146483647;
    static constexpr id::ID kFirstBackgroundFaceID = 2146483648;
    static constexpr id::ID kLastBackgroundFaceID = 2146485547;
    static constexpr int kMaxNameLength = 60;
    static constexpr id::ID kAllObjectsListID = id::initialID + 2;

    explicit CGeomOperationsManager(CGeometryManager* geomManager);
    ~CGeomOperationsManager();
    CGeomOperationsManager(const CGeomOperationsManager&) = delete;
    CGeomOperationsManager& operator=(const CGeomOperationsManager&) = delete;

    CGeometryManager* GetGeometryManager() const { return m_pGeomManager; }
    OrvaneRangedIDServerManager& GetIDServer() { return m_IDServer; }
    id::ID FetchNextObjectID() { return m_IDServer.FetchNextUniqueID(0); }
    id::ID GetStartBackGroundFaceID() const { return m_StartBackGroundFaceID; }

    // ---- registries -------------------------------------------------------------------------
    CPart* FindPart(id::ID partID, bool operand = false) const;
    const std::map<id::ID, std::unique_ptr<CPart>>& GetParts() const { return m_Parts; }
    id::ID FindPartIDByName(const AString& name) const;
    CCoordinateSystem* FindCoordinateSystem(id::ID csID) const;
    id::ID GetGlobalCSID() const { return id::initialID + 1; }
    bool SetCurrentCS(id::ID csID);
    // A new relative coordinate system placed by the record in a reference system (the global
    // one when unknown), under a fresh ID, with its three principal planes on the next three;
    // null when the name is not valid or taken or the record does not validate.
    CCoordinateSystem* CreateRelativeCoordinateSystem(const CRelativeCSParameters& record,
                                                      const AString& name, id::ID referenceCSID);
    // Renames a system undoably (name delta state); its principal planes follow. False for the
    // global system, an unknown one or a name not valid or taken.
    bool RenameCoordinateSystem(id::ID csID, const AString& name);
    const std::map<id::ID, std::unique_ptr<CCoordinateSystem>>& GetCoordinateSystems() const
    {
        return m_CoordinateSystems;
    }

    // ---- planes ------------------------------------------------------------------------------
    CPlane3DDefinition* FindPlane(id::ID planeID) const;
    const std::map<id::ID, std::unique_ptr<CPlane3DDefinition>>& GetPlanes() const { return m_Planes; }
    // ---- points ------------------------------------------------------------------------------
    // Points are read from and written to "Points" and evaluated into the instance with the
    // parts.
    CPoint3DDefinition* FindPoint(id::ID pointID) const;
    const std::map<id::ID, std::unique_ptr<CPoint3DDefinition>>& GetPoints() const { return m_Points; }

    // The three principal planes of the system (the global one's below id::invalidID).
    void AddDefaultPlanesOfCS(CCoordinateSystem& cs);
    id::ID GetCurrentCSID() const;
    // The operation with the ID in any part, or null.
    CGeometryOperation* FindOperation(id::ID operationID) const;
    // The history object (operation or coordinate system) with the ID, or null.
    CGeometryDependencyObject* FindDependencyObject(id::ID objectID) const;
    // After an undoable change of a history object: the bodies of the object and of
    // everything affected by it leave the main instance; with update they are evaluated again.
    void UpdateAfterObjectChange(CGeometryDependencyObject& object, bool update);
    // The IDs of the built-in list "AllObjects" (the model parts).
    const std::vector<id::ID>& GetModelObjectsList() const { return m_AllObjects; }
    const AString& GetEntityListName(id::ID listID) const;
    // Rebuilds the built-in list from the model parts in ascending ID (silently).
    void UpdateModelObjectsList(bool);

    // ---- entity lists ----------------------------------------------------------------------------
    CGeometryEntityListOperation* FindEntityList(id::ID listID) const;
    // The lists of a kind (CGeometryEntityListParameters; kDummy: every list), ascending ID.
    std::vector<CGeometryEntityListOperation*> GetEntityLists(int entityType) const;
    // A new list of the record's kind and IDs under a fresh ID; undoable (the list's insertion
    // and its name). Null when the name is not valid or taken, or the kind is neither Face nor
    // Object.
    CGeometryEntityListOperation* CreateEntityList(const CGeometryEntityListParameters& record,
                                                   const AString& name);
    // Removes the list undoably; false for an unknown list, the built-in one, or a list that
    // other objects depend on. Without an undo manager the list is freed at once.
    bool DeleteEntityList(id::ID listID);
    bool HasUserObjects() const;

    // ---- names ------------------------------------------------------------------------------
    bool IsNameValid(const AString& name, AString& reason) const { return m_Names.IsNameValid(name, reason); }
    bool IsNameUnique(const AString& name) const { return m_Names.IsNameUnique(name); }
    AString GetUniqueName(const AString& base) const { return m_Names.GetUniqueName(base); }
    void AddName(const AString& name) { m_Names.AddName(name); }
    // Applies the name change and hands its CNameDeltaState to the undo manager (when there
    // is one).
    void PushNameDeltaState(const AString& oldName, const AString& newName);

    // ---- commands (inside the geometry manager's operation bracket) --------------------------
    // A new part holding a box made from the record in the current coordinate system, named
    // by the first free name of "Box1", "Box2", ...; null when no body results (the drawn ID
    // is spent and the model is as it was). The part's insertion is undoable
    // (CPartMapDeltaState).
    IPart* CreateBox(const CBoxParameters& record);
    // The same in a coordinate system (the current one when invalid), with the part's name and
    // material; id::invalidID when the name is not valid or taken (no ID is drawn then).
    id::ID CreateBox(const CBoxParameters& record, const AString& name, const AString& material,
                     id::ID csID = id::invalidID);
    // Makes a part of an evaluated first operation and enters it through an undoable state
    // handed to the geometry manager's undo manager; the new part.
    CPart* AddNewPartWithOperation(std::unique_ptr<CGeometryOperation> operation,
                                   const CPartAttributes& attributes, bool updateModelObjects);
    // The part-map changes of the delta states: InsertPart enters a part (its body evaluated
    // into the main instance when missing); TakePart removes one and hands it over.
    void InsertPart(std::unique_ptr<CPart> part);
    std::unique_ptr<CPart> TakePart(id::ID partID);

    // ---- evaluation --------------------------------------------------------------------------
    // Evaluates every part whose body the instance does not hold yet, in ascending ID; a part
    // that fails posts message 161. Always true.
    bool GenerateAllDerivedData(CGeometryManagerInstance& instance, bool reportFailures);
    // The part's operations; a part that fails posts message 161.
    bool EvaluatePart(const CPart& part, COperationEvaluationContext& context);
    // The object and, first, what it depends on (CGeometryDependencyObject::EvaluateWithParents);
    // an object already visited answers the result it had; false for an unknown object.
    bool EvaluateObjectInContext(id::ID objectID, COperationEvaluationContext& context);

    // The identities of every operation in both part maps (COperationIdentity::ValidateIDs);
    // stops at the first that fails.
    [[nodiscard]] bool ValidateIDs() const;

    // ---- blocks ------------------------------------------------------------------------------
    io::ReadError DoDataExchange(io::CBlock& parent, bool reading);
    [[nodiscard]] bool WriteDependencies(io::CBlock& block) const;
    io::ReadError ReadDependencyGraph(const io::CBlock& block);

private:
    void WritePartMap(io::CBlock& parent, const char* key,
                      const std::map<id::ID, std::unique_ptr<CPart>>& parts) const;
    io::ReadError ReadPartMap(io::CBlock& parent, const char* key,
                              std::map<id::ID, std::unique_ptr<CPart>>& parts);
    // The phases of DoDataExchange.
    io::ReadError WriteOperations(io::CBlock& parent);
    void ReadPlanes(io::CBlock& block, io::CReadError& result);
    void ReadPoints(io::CBlock& block, io::CReadError& result);
    void ReadEntityLists(io::CBlock& block,
                         std::map<id::ID, std::unique_ptr<CGeometryEntityListOperation>>& lists,
                         io::CReadError& result);
    void NoteReadPartIDs();
    void RenameReservedParts();

    CGeometryManager* m_pGeomManager;
    OrvaneRangedIDServerManager m_IDServer;
    OrvaneCachedNameServer m_Names;
    id::ID m_StartBackGroundFaceID = 0;
    bool m_IsStartBackGroundFaceIDAllocated = false;
    id::ID m_CurrentCSID = id::invalidID;
    std::map<id::ID, std::unique_ptr<CPart>> m_Parts;
    std::map<id::ID, std::unique_ptr<CPart>> m_OperandParts;
    std::map<id::ID, std::unique_ptr<CCoordinateSystem>> m_CoordinateSystems;
    std::map<id::ID, std::unique_ptr<CPlane3DDefinition>> m_Planes;
    std::map<id::ID, std::unique_ptr<CPoint3DDefinition>> m_Points;
    io::ReadError ReadCoordinateSystems(io::CBlock& block,
                                        std::map<id::ID, std::unique_ptr<CCoordinateSystem>>& systems);
    std::vector<id::ID> m_AllObjects;
    // Entity lists by ID (owned here; a list out of the map belongs to its delta state).
    std::map<id::ID, CGeometryEntityListOperation*> m_EntityLists;
    // The geometry manager's command information (null outside an operation bracket).
    CGeometryOrvaneCommandInfo* CommandInfo() const;
    // Hands a delta state (already applied) to the undo manager, or frees it without one.
    void HandOverDeltaState(std::unique_ptr<OrvaneDeltaState> state);
};
