#pragma once
// CBoundData: the abstract base of every boundary and excitation data record. A CBoundary
// owns exactly one; the boundary keeps the name, identifier and assignment, the data what its
// kind needs. The manager (CBoundaryMgr) is the data's way to the rest of the design.
//
// Kind codes (GetBoundaryType): -2 radiation, -1 symmetry, 0 perfect E, 1 perfect H,
// 2 impedance, 3 wave port, 4 lumped port, 5 plane incident wave, 6 finite conductivity,
// 7 current, 8 lumped RLC, 9 magnetic bias, 10 master, 11 slave, 12 voltage, 13 layered
// impedance, 14 plane incident wave (second variant), 15 spherical, 16 cylindrical,
// 17 Gaussian beam, 18 linear antenna, 19/20 external field, 21 Floquet port, 22 Robin,
// 23 screening impedance, 24 terminal.
//
// Base keys (inside the boundary's block, after the boundary's own keys):
//   "Active"       written only when false; a block without it reads as active;
//   "ParentBndID"  the parent boundary's identifier; in scripting its name instead.

#include "basekit/AString.h"
#include "basekit/id/ID.h"
#include "basekit/io/Streamio.h"
#include "basekit/msg/OrvaneMessage.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class CBoundary;
class CBoundaryMgr;
class CEntityIDList;
class CSolverAssignable;
class CTimeProfile;
class IInterrogationManager;
class IOrvaneCommand;
class Value;
class Variable;
class VariableValues;

// True when a variable of the same name (ignoring case) is in the list.
bool ContainsVariableNamed(const std::vector<Variable*>& variables, const Variable* variable);

class CBoundData : public io::CStreamio_block_object
{
public:
    using NameSet = std::set<AString, AStringLessNoCase>;

    CBoundData() = default;
    ~CBoundData() override = default;

    // --- stream record
    AString GetItemName() const override { return "BoundData"; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    // --- the kind interface
    // A new data of the same kind and contents.
    virtual std::unique_ptr<CBoundData> Clone() const = 0;
    // Copies another data of the same kind; a kind handed another kind asserts and copies
    // nothing (see CopyBaseFrom / IsSameKind).
    virtual void CopyFrom(const CBoundData& other) = 0;
    virtual bool IsEqual(const CBoundData& other) const = 0;
    // React to an edit command; true when this data was affected. Base: dataset edits of
    // the data's values (see the .cpp).
    virtual bool UpdateFromCommand(IOrvaneCommand* command);
    virtual int GetBoundaryType() const = 0;
    virtual bool IsExcitation() const = 0;
    virtual bool IsPort() const { return false; }
    virtual bool HasLink() const { return false; }
    // Adds the names of the materials the data uses. Base: none.
    virtual void GetReferencedMaterials(NameSet& names) const { (void)names; }
    virtual void UpdateGeometryPositions() {}
    virtual void RemapIDs(const std::map<id::ID, id::ID>& entityMap,
                          const std::map<id::ID, id::ID>& boundaryMap)
    {
        (void)entityMap;
        (void)boundaryMap;
    }
    [[nodiscard]] virtual bool ValidateForModel(const VariableValues* variation, bool post)
    {
        (void)variation;
        (void)post;
        return true;
    }
    // Checks an entity assignment (messages through the owning boundary); see the .cpp.
    [[nodiscard]] virtual bool ValidateAssignment(const CEntityIDList& entities,
                                                  const VariableValues* variation, bool post);
    virtual bool RequiresAssignment() const { return true; }
    // Whether the manager allows the entity kind (base manager: Body and Face).
    virtual bool IsEntityTypeAllowed(int entityType) const;
    // True when a stored position no longer lies on the model; unless checkOnly, such
    // positions are reset. Base: false.
    [[nodiscard]] virtual bool CheckGeometryPositions(bool checkOnly)
    {
        (void)checkOnly;
        return false;
    }
    virtual void SetDefaults() = 0;
    // Copies the settings shared by a kind family to other. Base: false.
    virtual bool SyncRelatedBoundary(CBoundary* other, IOrvaneCommand* command)
    {
        (void)other;
        (void)command;
        return false;
    }
    // Appends pointers to the data's Values. Base: none.
    virtual void GetValues(std::vector<Value*>& values) { (void)values; }
    // 0 for ports, 1 otherwise (magnetic bias answers 2).
    virtual int GetDataClass() const { return IsPort() ? 0 : 1; }
    virtual bool DiffersForSolve(const CBoundData& other) const { return !other.IsEqual(*this); }
    virtual bool CommandAffectsSolution(IOrvaneCommand* command) const
    {
        (void)command;
        return true;
    }
    virtual void SetupSolverBoundary(CSolverAssignable* solverAssignable) const { (void)solverAssignable; }
    virtual bool HasModes() const { return false; }
    // The excitation time profile the record carries (ports, sources, terminals, incident
    // waves); null for the others.
    virtual const CTimeProfile* GetTimeProfile() const { return nullptr; }
    virtual bool IsActive() const { return m_Active; }

    // --- non-virtual services
    // The manager's display name of this data's kind; empty without a manager or name.
    AString GetTypeName() const;
    // See the .cpp: passes for an invalid value, a value of exactly 0, or matching units.
    [[nodiscard]] bool CheckValueUnits(const Value& value, int expectedUnitType, const MessageCode& code,
                                       bool post) const;
    double GetModelTolerance(const VariableValues* variation) const;
    IInterrogationManager* GetInterrogationManager(const VariableValues* variation) const;
    // Appends each referenced variable once (pointer identity); answers 0.
    int GetReferencedVariables(std::vector<Variable*>& variables) const;
    bool ReferencesVariable(const Variable* variable) const;
    bool ReferencesVariableNamed(const AString& name) const;
    // Appends the referenced variables to another list, duplicates kept.
    void AppendReferencedVariables(std::vector<Variable*>& variables) const;
    bool ReferencesMaterial(const AString& materialName) const;

    id::ID GetParentBndID() const { return m_ParentBndID; }
    void SetParentBndID(id::ID parentID) { m_ParentBndID = parentID; }
    bool GetActive() const { return m_Active; }
    void SetActive(bool active) { m_Active = active; }

    CBoundaryMgr* GetBoundaryMgr() const { return m_pBoundaryMgr; }
    void SetBoundaryMgr(CBoundaryMgr* mgr) { m_pBoundaryMgr = mgr; }
    CBoundary* GetBoundary() const { return m_pBoundary; }
    void SetBoundary(CBoundary* boundary) { m_pBoundary = boundary; }

    // For kinds that follow their parent (terminals): the own flag and the activity of the
    // parent chain. A chain that comes back to a boundary already visited (a corrupt file) is
    // reported ("parent chain has no cycle") and counts as inactive.
    bool IsActiveWithParent() const;

protected:
    CBoundData(const CBoundData& other) = default;
    CBoundData& operator=(const CBoundData& other) = default;

    // Kinds call this first in CopyFrom: false (and the assertion "same boundary kind") when
    // other is of another kind; otherwise copies the four base fields and answers true.
    bool CopyBaseFrom(const CBoundData& other);

    CBoundaryMgr* m_pBoundaryMgr = nullptr;
    CBoundary* m_pBoundary = nullptr;
    id::ID m_ParentBndID = id::invalidID;
    bool m_Active = true;
};
