#include "designdata/design/CSimDataSession.h"

#include "designdata/geometry/CBoxModel.h"

class CSimDataSession::StoredGeometry : public ISimDataGeometryManager
{
public:
    io::ReadError ReadManagerBlock(const io::CBlock& block, const VariableValues*,
                                   CDataExchangeContext&) override
    {
        m_Block = block;
        m_Errors.clear();
        m_Boxes = m_Model.ReadBoxes(block, m_Errors);
        return io::kNoError;
    }
    void WriteManagerBlock(io::CBlock& block, CDataExchangeContext&) const override
    {
        for (const io::CBlock_item& item : m_Block)
        {
            block.Append(item);
        }
    }

    CBoxModel& Model() { return m_Model; }
    int BoxCount() const { return m_Boxes; }
    const std::vector<AString>& Errors() const { return m_Errors; }

private:
    io::CBlock m_Block;
    CBoxModel m_Model;
    int m_Boxes = 0;
    std::vector<AString> m_Errors;
};

CSimDataSession::CSimDataSession()
    : m_Geometry(std::make_unique<StoredGeometry>()),
      m_Boundaries(std::make_unique<CQuexBoundaryMgr>(&m_Geometry->Model(), &m_Materials))
{
    m_Boundaries->SetDesignDataMgr(&m_DesignData);
    m_Setups.SetDesignDataMgr(&m_DesignData);
    m_Setups.SetBoundaryMgr(m_Boundaries.get());
    m_Domains.SetBoundaryMgr(m_Boundaries.get());
    m_Setups.SetDomainMgr(&m_Domains);
    m_Setups.SetMaterialMgr(&m_Materials);
    m_DesignData.GetQuexDesignSettings().SetContext(nullptr, m_Boundaries.get(), &m_Materials, &m_Domains);
}

CSimDataSession::~CSimDataSession() = default;

SimDataManagers CSimDataSession::Managers()
{
    SimDataManagers managers;
    managers.designData = &m_DesignData;
    managers.geometry = m_Geometry.get();
    managers.material = &m_Materials;
    managers.boundary = m_Boundaries.get();
    managers.solveSetup = &m_Setups;
    return managers;
}

io::ReadError CSimDataSession::Read(const io::CBlock& design)
{
    m_DesignName = design.GetName();
    m_SimDataResult = m_Sim.ReadDesignData(design);
    m_ManagersResult =
        m_SimDataResult == io::kMissing ? io::kNoError : m_Sim.ReadManagerBlocks(nullptr, Managers());
    return io::WorseReadError(m_SimDataResult, m_ManagersResult);
}

bool CSimDataSession::Validate()
{
    const bool boundariesOK = m_Boundaries->ValidateBoundaries(nullptr, nullptr, 0, 100);
    const bool setupsOK = m_Setups.Validate(nullptr, nullptr);
    return boundariesOK && setupsOK;
}

int CSimDataSession::GetGeometryBoxCount() const
{
    return m_Geometry->BoxCount();
}

const std::vector<AString>& CSimDataSession::GetGeometryErrors() const
{
    return m_Geometry->Errors();
}

io::CBlock CSimDataSession::Write()
{
    m_Sim.WriteManagerBlocks(Managers());
    io::CBlock written(m_DesignName);
    m_Sim.WriteDesignData(written);
    return written;
}
