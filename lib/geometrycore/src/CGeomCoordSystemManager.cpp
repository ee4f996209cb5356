#include "geometrycore/CGeomCoordSystemManager.h"

#include "geometrycore/CGeomOperationsManager.h"
#include "geometrycore/CGeometryManager.h"

#include "basekit/diag/Assert.h"

CGeomCoordSystemManager::CGeomCoordSystemManager(CGeometryManager* manager) : m_pManager(manager)
{
    BK_ASSERT_MSG(m_pManager != nullptr, "mgr");
}

CGeomCoordSystemManager::~CGeomCoordSystemManager() = default;

CGeomOperationsManager* CGeomCoordSystemManager::Operations() const
{
    CGeomOperationsManager* operations = m_pManager ? m_pManager->GetOperationsManager() : nullptr;
    BK_ASSERT_MSG(operations != nullptr, "m_operMgr");
    return operations;
}

CCoordinateSystem* CGeomCoordSystemManager::GetCoordinateSystem(id::ID csID) const
{
    CGeomOperationsManager* operations = Operations();
    return operations ? operations->FindCoordinateSystem(csID) : nullptr;
}

bool CGeomCoordSystemManager::SetCurrentCS(id::ID csID)
{
    CGeomOperationsManager* operations = Operations();
    return operations && operations->SetCurrentCS(csID);
}

id::ID CGeomCoordSystemManager::GetCurrentCSID() const
{
    CGeomOperationsManager* operations = Operations();
    return operations ? operations->GetCurrentCSID() : id::invalidID;
}

CCoordinateSystem* CGeomCoordSystemManager::GetCurrentCS() const
{
    return GetCoordinateSystem(GetCurrentCSID());
}

id::ID CGeomCoordSystemManager::GetWorkingCSID() const
{
    BK_ASSERT_MSG(false, "0");
    return id::invalidID;
}

io::ReadError CGeomCoordSystemManager::DoDataExchange(io::CBlock& parent, bool reading)
{
    BK_ASSERT_MSG(false, "0");
    if (reading)
    {
        return ReadCoordinateSystems(parent);
    }
    WriteCoordinateSystems(parent);
    return io::kNoError;
}

void CGeomCoordSystemManager::WriteCoordinateSystems(io::CBlock& parent) const
{
    BK_ASSERT_MSG(false, "0");
    io::CBlock systems(GetItemName());
    for (const auto& [csID, cs] : m_CoordSystems)
    {
        if (csID == GetGlobalCSID())
        {
            continue;
        }
        if (!BK_ASSERT_MSG(cs->GetOperationType() == IGeometryOperation::kCreateRelativeCoordinateSystem,
                           "lcs"))
        {
            continue;
        }
        io::CBlock sub(cs->GetItemName());
        (void)cs->DoDataExchange(sub, false); // writing a system cannot fail
        systems.AddBlock(std::move(sub));
    }
    parent.AddBlock(std::move(systems));
}

io::ReadError CGeomCoordSystemManager::ReadCoordinateSystems(const io::CBlock& parent)
{
    BK_ASSERT_MSG(false, "0");
    BK_ASSERT_MSG(m_CoordSystems.size() == 1, "m_coordSystems.size() == 1");
    const io::CBlock* systems = parent.FindBlock(GetItemName());
    if (!systems)
    {
        return io::kMissing;
    }
    io::CReadError result;
    for (size_t i = 0; i < systems->Size(); ++i)
    {
        const io::CBlock* sub = systems->GetItem(i).AsBlock();
        if (!sub)
        {
            continue;
        }
        io::CBlock copy = *sub;
        auto cs = std::make_unique<CCoordinateSystem>(id::invalidID,
                                                      IGeometryOperation::kCreateRelativeCoordinateSystem,
                                                      AString(), CTransf3D(), Operations(), id::invalidID);
        const io::ReadError error = cs->DoDataExchange(copy, true);
        if (error == io::kBadValue)
        {
            result += io::kBadValue;
            continue;
        }
        result += error;
        const id::ID csID = cs->GetID();
        BK_ASSERT_MSG(m_CoordSystems.find(csID) == m_CoordSystems.end(),
                      "m_coordSystems.find(lcs->GetID()) == m_coordSystems.end()");
        m_CoordSystems[csID] = std::move(cs);
    }
    return result;
}

void CGeomCoordSystemManager::GetCoordinateSystems(std::vector<CCoordinateSystem*>& systems,
                                                   bool skipGlobal) const
{
    BK_ASSERT_MSG(false, "0");
    for (const auto& [csID, cs] : m_CoordSystems)
    {
        if (!skipGlobal || csID != GetGlobalCSID())
        {
            systems.push_back(cs.get());
        }
    }
}
