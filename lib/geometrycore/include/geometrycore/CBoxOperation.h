#pragma once
// CBoxOperation: a solid, axis-parallel box given by one corner and three signed sizes in the
// operation's coordinate system (type 0, "Box", command "CreateBox").

#include "geometrycore/CBoxParameters.h"
#include "geometrycore/CGeometryOperation.h"

class CBoxOperation : public CGeometryOperation
{
public:
    CBoxOperation(id::ID objectID, CGeomOperationsManager* manager, id::ID csID);

    // The record, or null (assertion "boxParams") when there is none.
    const CBoxParameters* GetBoxParameters() const;

protected:
    std::unique_ptr<COperationParameter> CreateParameters() const override;
    IEditableBody* CreateLCSBody(COperationEvaluationContext& context) override;
};
