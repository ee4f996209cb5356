#pragma once
// CPartMapDeltaState: the undoable insertion of a part into the operations manager's part
// map. RedoIt enters the part (its name taken, the model-objects list rebuilt, its body
// evaluated into the main instance when missing); UndoIt takes it out again (its body
// given back, its name freed). The state owns the part while it is out of the map.

#include "basekit/id/ID.h"
#include "basekit/undo/OrvaneDeltaState.h"

#include <memory>

class CGeomOperationsManager;
class CPart;

class CPartMapDeltaState : public OrvaneDeltaState
{
public:
    // A state whose change is not yet made (RedoIt makes it).
    CPartMapDeltaState(CGeomOperationsManager& manager, std::unique_ptr<CPart> part);
    ~CPartMapDeltaState() override;

    void UndoIt() override;
    void RedoIt() override;

private:
    CGeomOperationsManager& m_Manager;
    std::unique_ptr<CPart> m_Part;
    id::ID m_PartID;
};
