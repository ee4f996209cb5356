#include "setupregistry/DataLink.h"

#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/msg/OrvaneMessage.h"
#include "setupregistry/SetupRegistryMessages.h"

namespace
{

// Optional keys: a missing key is no error, a bad value is.
void Optional(io::CReadError& result, io::ReadError r)
{
    if (r != io::kMissing)
    {
        result += r;
    }
}

void PostLinkError(int textId)
{
    PostEngineMessage(kErrorMessage, MessageCode{setupmsg::kGroup, textId, textId});
}

} // namespace

io::ReadError DataLink::DoDataExchange(io::CBlock& block, bool reading, const VariableValues* /*values*/,
                                       bool scripting)
{
    io::CReadError result;
    if (!scripting)
    {
        Optional(result, io::DoDataExchange(block, reading, "LinkID", m_ID));
    }
    result += io::DoDataExchange(block, reading, "SourceProject", m_SourceProject);
    result += io::DoDataExchange(block, reading, "SourceDesign", m_SourceDesign);
    result += io::DoDataExchange(block, reading, "SourceSoln", m_SourceSolution);
    Optional(result, io::DoDataExchange(block, reading, "PathRelativeTo", m_PathRelativeTo));
    Optional(result, io::DoDataExchange(block, reading, "ForceSourceToSolve", m_ForceSourceToSolve));
    Optional(result, io::DoDataExchange(block, reading, "PreservePartnerSoln", m_PreservePartnerSoln));
    if (!reading)
    {
        if (!m_SourceParams.empty())
        {
            io::CBlock_func& func = block.AddFunc("SourceParams");
            for (const auto& [name, value] : m_SourceParams)
            {
                func.Add(name, value);
            }
        }
        return result;
    }
    m_SourceParams.clear();
    if (const io::CBlock_func* func = block.FindFunc("SourceParams"))
    {
        for (const io::CBlock_item& arg : *func)
        {
            const io::CBlock_value* value = arg.AsValue();
            AString text;
            if (!value || arg.GetName().empty() || !value->Query(text))
            {
                result += io::kBadValue;
                continue;
            }
            m_SourceParams[arg.GetName()] = text;
        }
    }
    return result;
}

bool DataLink::operator==(const DataLink& other) const
{
    return m_ID == other.m_ID && m_SourceProject == other.m_SourceProject &&
           m_SourceDesign == other.m_SourceDesign && m_SourceSolution == other.m_SourceSolution &&
           m_PathRelativeTo == other.m_PathRelativeTo && m_ForceSourceToSolve == other.m_ForceSourceToSolve &&
           m_PreservePartnerSoln == other.m_PreservePartnerSoln && m_SourceParams == other.m_SourceParams;
}

bool DataLink::IsValid() const
{
    bool valid = true;
    if (m_SourceProject.empty())
    {
        PostLinkError(setupmsg::kLinkNoProject);
        valid = false;
    }
    if (m_SourceDesign.empty())
    {
        PostLinkError(setupmsg::kLinkNoDesign);
        valid = false;
    }
    if (m_SourceSolution.empty())
    {
        PostLinkError(setupmsg::kLinkNoSolution);
        valid = false;
    }
    return valid;
}

void DataLink::GetLinkPropInfo(std::vector<LinkPropInfo>& infos, IDesignInstance* /*design*/) const
{
    LinkPropInfo info;
    info.m_LinkID = m_ID;
    info.m_SourceProject = m_SourceProject;
    info.m_SourceDesign = m_SourceDesign;
    info.m_SourceSolution = m_SourceSolution;
    info.m_PathRelativeTo = m_PathRelativeTo;
    infos.push_back(std::move(info));
}
