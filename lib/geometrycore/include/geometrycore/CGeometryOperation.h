#pragma once
// CGeometryOperation: the base of the body-producing operations of a part's history (a
// dependency object of kind 9). An operation owns its parameter record and its identity; it
// evaluates the record with the kernel into a body that the model instance keeps under the
// operation's ID.
//
// Block "Operation", in order: the dependency object's items ("OperationType", "ID",
// "ReferenceCoordSystemID", the record's sub-block, "ParentPartID"), then "IsSuppressed" and
// the identity's "OperationIdentity" sub-block. CreateFromBlock makes the operation named by
// "OperationType" (only the box so far); an unknown name reads as -2 with nothing made, a
// block without its record as -1.

#include "geometrycore/CGeometryDependencyObject.h"
#include "geometrycore/COperationIdentity.h"

#include <memory>
#include <vector>

class CGeomOperationsManager;
class CGeometryEntityListOperation;
class COperationEvaluationContext;
class IEditableBody;

class CGeometryOperation : public CGeometryDependencyObject
{
public:
    CGeometryOperation(id::ID objectID, OperationType type, CGeomOperationsManager* manager, id::ID csID);
    ~CGeometryOperation() override;

    id::ID GetParentPartID() const { return GetPartID(); }
    void SetParentPartID(id::ID partID) { SetPartID(partID); }
    bool IsSuppressed() const { return m_Suppressed; }
    // The undoable change of the suppression flag; false (no undo record) when the value is
    // the current one or there is no undo manager.
    bool SetSuppressed(bool suppressed);
    const COperationIdentity* GetIdentity() const { return m_Identity.get(); }
    // The IDs of the objects this one depends on, in order (its coordinate system first).
    std::vector<id::ID> GetParentIDs() const;
    // Links the operation to the objects with the IDs (unknown IDs are skipped); false when a
    // link was refused.
    bool SetParentIDs(const std::vector<id::ID>& parents);
    bool IsGeometryOperation() const override { return true; }
    bool IsInputAvailable(COperationEvaluationContext& context) const override;
    bool ApplyEvaluatedResult(COperationEvaluationContext& context) override
    {
        return EvaluateInContext(context);
    }

    // Evaluates the operation: with a record, the record is validated (an invalid one ends
    // the evaluation with no body) and a copy becomes the operation's record; without a
    // context, one on the main instance is used. Answers the body the instance now keeps
    // under the operation's ID, or null.
    const IEditableBody* Evaluate(const COperationParameter* record, COperationEvaluationContext* context);
    // Evaluates in the context: builds the body, gives it its IDs and registers it; false
    // when no body was made (message 165 when the context reports failures).
    bool EvaluateInContext(COperationEvaluationContext& context);

    io::ReadError DoDataExchange(io::CBlock& block, bool reading) override;
    // The entity list of a "GeometryEntityListOperation" block; null (error -2) when the block
    // names another type, null (-1) when it cannot be read.
    static std::unique_ptr<CGeometryEntityListOperation>
    ReadEntityList(io::CBlock& block, CGeomOperationsManager* manager, io::ReadError& error);
    static std::unique_ptr<CGeometryOperation>
    CreateFromBlock(io::CBlock& block, CGeomOperationsManager* manager, io::ReadError& error);

protected:
    // The body in the operation's coordinate system, or null.
    virtual IEditableBody* CreateLCSBody(COperationEvaluationContext& context) = 0;

private:
    IEditableBody* CreateBody(COperationEvaluationContext& context);

    bool m_Suppressed = false;
    std::unique_ptr<COperationIdentity> m_Identity;
};
