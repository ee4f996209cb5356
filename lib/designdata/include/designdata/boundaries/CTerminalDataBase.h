#pragma once
// CTerminalDataBase: the data of a terminal boundary (kind 24). A terminal belongs to a port:
// its parent boundary (the record base's "ParentBndID") is the port, whose terminal list names
// it back. Its own key is "TerminalResistance" (default 50 ohm; a resistance read as exactly 0
// takes the default). It follows its port's Active state.
//
// Validation (messages on the terminal's boundary, group 4):
//   ValidateForModel   the resistance: not positive ddmsg::kTerminalResistanceNotPositive, not a
//                      resistance unit the warning ddmsg::kTerminalResistanceUnits; no assignment
//                      ddmsg::kTerminalNotAssigned;
//   ValidateAssignment a design without ports ddmsg::kTerminalWithoutPorts (before any other
//                      check); faces planar (ddmsg::kTerminalNotPlanar), bodies sheets
//                      (ddmsg::kTerminalOnSolid); the assignment on its parent port; no face
//                      shared with another terminal or a port ddmsg::kTerminalSharesFace.

#include "basekit/value/Value.h"
#include "designdata/boundaries/BoundaryKinds.h"
#include "designdata/boundaries/CBoundData.h"

class CTerminalDataBase : public CBoundData
{
public:
    CTerminalDataBase() = default;
    ~CTerminalDataBase() override = default;

    int GetBoundaryType() const override { return boundarykind::kTerminal; }
    bool IsExcitation() const override { return true; }
    bool IsPort() const override { return false; }
    bool IsActive() const override { return IsActiveWithParent(); }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    std::unique_ptr<CBoundData> Clone() const override;
    // Another kind asserts "same boundary kind" and copies nothing.
    void CopyFrom(const CBoundData& other) override;
    // The resistances are equal (a record of another kind is not equal).
    bool IsEqual(const CBoundData& other) const override;
    // The parent ports differ.
    bool DiffersForSolve(const CBoundData& other) const override;
    bool CommandAffectsSolution(IOrvaneCommand* command) const override
    {
        (void)command;
        return false;
    }
    void RemapIDs(const std::map<id::ID, id::ID>& entityMap,
                  const std::map<id::ID, id::ID>& boundaryMap) override;
    [[nodiscard]] bool ValidateForModel(const VariableValues* variation, bool post) override;
    [[nodiscard]] bool ValidateAssignment(const CEntityIDList& entities, const VariableValues* variation,
                                          bool post) override;
    // Bodies, faces and edges.
    bool IsEntityTypeAllowed(int entityType) const override;
    void SetDefaults() override { m_TerminalResistance = DefaultResistance(); }
    void GetValues(std::vector<Value*>& values) override { values.push_back(&m_TerminalResistance); }

    // 50 ohm.
    static Value DefaultResistance();
    Value GetTerminalResistance() const { return m_TerminalResistance; }
    void SetTerminalResistance(const Value& value) { m_TerminalResistance = value; }
    // The name of the parent boundary; empty when there is none.
    AString GetParentPortName() const;
    [[nodiscard]] bool ValidateResistance() const;
    // Faces planar, bodies planar sheets; an empty assignment passes.
    [[nodiscard]] bool ValidateTerminalEntities(const CEntityIDList& entities,
                                                const VariableValues* variation) const;

protected:
    CTerminalDataBase(const CTerminalDataBase&) = default;

    Value m_TerminalResistance{50.0, Units::kDefaultResistance};
};
