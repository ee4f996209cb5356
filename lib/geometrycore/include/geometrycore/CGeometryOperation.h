#pragma once
// CGeometryOperation: the base of the body-producing operations of a part's history. An
// operation owns its parameter record and its identity; it evaluates the record with the
// kernel into a body that the model instance keeps under the operation's ID.
//
// Block "Operation", in order: "OperationType" (the type name), "ID",
// "ReferenceCoordSystemID", the record's sub-block, "ParentPartID", "IsSuppressed", the
// identity's "OperationIdentity" sub-block. CreateFromBlock makes the operation named by
// "OperationType" (only the box so far); an unknown name reads as -2 with nothing made.

#include "geometrycore/COperationIdentity.h"
#include "geometrycore/COperationParameter.h"
#include "geometrycore/IGeometryOperation.h"

#include <memory>
#include <vector>

class CGeomOperationsManager;
class COperationEvaluationContext;
class IEditableBody;

class CGeometryOperation : public IGeometryOperation
{
public:
    CGeometryOperation(id::ID objectID, OperationType type, CGeomOperationsManager* manager, id::ID csID);
    ~CGeometryOperation() override;
    CGeometryOperation(const CGeometryOperation&) = delete;
    CGeometryOperation& operator=(const CGeometryOperation&) = delete;

    id::ID GetID() const override { return m_ID; }
    OperationType GetOperationType() const override { return m_Type; }
    int GetDependencyKind() const { return kPrimitiveKind; }
    id::ID GetParentPartID() const { return m_ParentPartID; }
    void SetParentPartID(id::ID partID) { m_ParentPartID = partID; }
    id::ID GetCoordinateSystemID() const { return m_CoordinateSystemID; }
    bool IsSuppressed() const { return m_Suppressed; }
    const COperationParameter* GetParameters() const { return m_Parameters.get(); }
    COperationParameter* GetParameters() { return m_Parameters.get(); }
    const COperationIdentity* GetIdentity() const { return m_Identity.get(); }
    // The objects this one depends on, in order (its coordinate system first).
    const std::vector<id::ID>& GetParents() const { return m_Parents; }
    void SetParents(const std::vector<id::ID>& parents) { m_Parents = parents; }

    // Evaluates the operation: with a record, the record is validated (an invalid one ends
    // the evaluation with no body) and a copy becomes the operation's record; without a
    // context, one on the main instance is used. Answers the body the instance now keeps
    // under the operation's ID, or null.
    const IEditableBody* Evaluate(const COperationParameter* record, COperationEvaluationContext* context);
    // Evaluates in the context: builds the body, gives it its IDs and registers it; false
    // when no body was made (message 165 when the context reports failures).
    bool EvaluateInContext(COperationEvaluationContext& context);

    io::ReadError DoDataExchange(io::CBlock& block, bool reading);
    static std::unique_ptr<CGeometryOperation>
    CreateFromBlock(io::CBlock& block, CGeomOperationsManager* manager, io::ReadError& error);

protected:
    CGeomOperationsManager* GetOperationsManager() const { return m_pManager; }
    // A new empty record to read into.
    virtual std::unique_ptr<COperationParameter> CreateParameters() const = 0;
    // The body in the operation's coordinate system, or null.
    virtual IEditableBody* CreateLCSBody(COperationEvaluationContext& context) = 0;

private:
    IEditableBody* CreateBody(COperationEvaluationContext& context);

    id::ID m_ID;
    OperationType m_Type;
    CGeomOperationsManager* m_pManager;
    id::ID m_CoordinateSystemID;
    id::ID m_ParentPartID = id::invalidID;
    bool m_Suppressed = false;
    std::unique_ptr<COperationParameter> m_Parameters;
    std::unique_ptr<COperationIdentity> m_Identity;
    std::vector<id::ID> m_Parents;
};
