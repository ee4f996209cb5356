#include "designdata/boundaries/CQuexGlobalBoundData.h"
#include "designdata/design/DesignDataMessages.h"

#include "basekit/io/DataExchange.h"
#include "basekit/material/CMatProperty.h"
#include "basekit/material/CMaterialDefinitionMgr.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/value/ValueExchange.h"
#include "designdata/design/MaterialUtilities.h"

io::ReadError CQuexGlobalBoundData::DoDataExchange(io::CBlock& block, bool reading)
{
    ClearReadStatus();
    const io::ReadError impedance = io::DoDataExchange(block, reading, "PortImpedance", m_PortImpedance);
    if (impedance != io::kNoError)
    {
        RecordError(impedance);
    }
    const io::ReadError material =
        io::DoDataExchange(block, reading, "GlobalMaterialEnv", m_GlobalMaterialEnv);
    if (material != io::kNoError)
    {
        RecordError(material);
    }
    return GetReadStatus();
}

bool CQuexGlobalBoundData::IsEqual(const CQuexGlobalBoundData& other) const
{
    return m_PortImpedance == other.m_PortImpedance && m_GlobalMaterialEnv == other.m_GlobalMaterialEnv;
}

void CQuexGlobalBoundData::CopyFrom(const CQuexGlobalBoundData& other)
{
    m_PortImpedance = other.m_PortImpedance;
    m_GlobalMaterialEnv = other.m_GlobalMaterialEnv;
}

bool CQuexGlobalBoundData::ValidateGlobalMaterialEnv() const
{
    const CMaterial* material = m_pMaterials ? m_pMaterials->GetMaterial(m_GlobalMaterialEnv) : nullptr;
    auto post = [&](const MessageCode& code)
    {
        GetEngineMessageManager()->AddOrvaneMessage(kErrorMessage, code.group, code.textId, code.messageId,
                                                    {m_GlobalMaterialEnv});
        return false;
    };
    if (!material)
    {
        return post(ddmsg::kBackgroundMaterialUnknown);
    }
    if (IsMaterialPropertyAnisotropic(material, CMatProperty::kRelativePermittivity) ||
        IsMaterialPropertyAnisotropic(material, CMatProperty::kRelativePermeability))
    {
        return post(ddmsg::kBackgroundMaterialAnisotropic);
    }
    return true;
}
