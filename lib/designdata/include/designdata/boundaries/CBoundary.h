#pragma once
// CBoundary: one boundary or excitation of a design: a named, numbered assignment
// (CAssignable) with the data of its kind (CBoundData, owned), undo snapshots, its block in the
// design file, validation before a solve and the reaction to edit commands.
//
// Block (named after the boundary): "ID", "BoundType" (written only; the kind's display name),
// the assignment (CEntityIDList), then the data's keys.

#include "basekit/io/Streamio.h"
#include "basekit/msg/OrvaneMessage.h"
#include "basekit/undo/MUndoableObject.h"
#include "designdata/boundaries/CAssignable.h"
#include "designdata/boundaries/CBoundData.h"

#include <map>
#include <memory>
#include <vector>

class CBoundaryMgr;
class DatasetDependencyCollector;
class IOrvaneCommand;
class Value;
class VariableValues;

class CBoundary : public MUndoableObject, public io::CStreamio_block_object, public CAssignable
{
public:
    // Stores the data (may be null) and the list, and makes the data's owner this boundary.
    CBoundary(std::unique_ptr<CBoundData> data, std::unique_ptr<CEntityIDList> entities);
    ~CBoundary() override;

    // --- undoable object
    // A new boundary with a clone of the data and of the list, same name and identifier.
    MUndoableObject* Clone() const override;
    std::unique_ptr<CBoundary> CloneBoundary() const;
    // Name, data (CopyFrom) and list of other; the identifier stays.
    void Assign(const MUndoableObject* other) override;
    bool IsEqualForUndo(const MUndoableObject* other) const override;

    // --- design operations
    // Reaction to an edit command (see the .cpp); always true.
    virtual bool UpdateFromCommand(IOrvaneCommand* command);
    [[nodiscard]] virtual bool Validate(const VariableValues* variation, bool post);
    [[nodiscard]] virtual bool ValidateName();
    [[nodiscard]] virtual bool ValidateAssignment(const VariableValues* variation, bool post,
                                                  const CEntityIDList* entities = nullptr);
    virtual void RemapIDs(const std::map<id::ID, id::ID>& entityMap,
                          const std::map<id::ID, id::ID>& boundaryMap);
    virtual void GetValues(std::vector<Value*>& values);
    // Hands the datasets every value of the boundary references to the collector.
    void AppendReferencedDatasets(DatasetDependencyCollector& collector);
    virtual void SetupSolverAssignable(CSolverAssignable* solverAssignable);

    // --- stream record
    AString GetItemName() const override { return m_Name; }
    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;

    CBoundData* GetBoundData() const { return m_pBoundData.get(); }
    // Deletes the current data and stores the given one (made owned by this boundary).
    void SetBoundData(std::unique_ptr<CBoundData> data);
    CBoundaryMgr* GetBoundaryMgr() const { return m_pBoundData ? m_pBoundData->GetBoundaryMgr() : nullptr; }

    // Posts a boundary message: arguments the kind word (lower case unless keepCase) and
    // the boundary's name.
    void AddBoundaryMessage(MessageSeverity severity, const MessageCode& code, bool keepCase) const;

    bool m_ScriptData = true;
    bool m_ScriptAssignment = true;

private:
    CBoundary(const CBoundary& other);

    std::unique_ptr<CBoundData> m_pBoundData;
};

// Model length units (Units::FullUnitType codes 34..42, 162) per metre; 0 for another code.
double GetLengthUnitsPerMeter(int lengthUnit);
// value / factor^2, ^3, ^5; 0 when the unit is unknown.
double ConvertAreaToSI(double value, int lengthUnit);
double ConvertVolumeToSI(double value, int lengthUnit);
double ConvertFifthPowerToSI(double value, int lengthUnit);
