#include "setupregistry/CSolveSetup.h"

#include "basekit/diag/Assert.h"
#include "basekit/io/DataExchange.h"
#include "basekit/msg/MessageManager.h"
#include "basekit/msg/OrvaneMessage.h"
#include "setupregistry/CSolveSetupCmdInfo.h"
#include "setupregistry/CSolveSetupMgr.h"

MUndoableObject* CSolveSetup::Clone() const
{
    if (!BK_ASSERT_MSG(m_pManager, "setup without manager cannot be cloned"))
    {
        return nullptr;
    }
    CSolveSetup* copy = m_pManager->AllocateSetup(GetSetupType());
    if (!copy)
    {
        return nullptr;
    }
    copy->SetManager(m_pManager);
    copy->CopyFrom(this);
    return copy;
}

void CSolveSetup::Assign(const MUndoableObject* other)
{
    CopyFrom(other);
}

bool CSolveSetup::IsEqualForUndo(const MUndoableObject* other) const
{
    const auto* setup = dynamic_cast<const CSolveSetup*>(other);
    if (!setup)
    {
        return false;
    }
    if (setup == this)
    {
        return true;
    }
    if (m_Name != setup->m_Name || m_ID != setup->m_ID || GetSetupType() != setup->GetSetupType())
    {
        return false;
    }
    CSolveSetupCmdInfo info;
    SetupHasChanged(setup, &info);
    return info.GetInfoType() == 0 && info.GetInfoSubType() == 0 && !info.IsMeshInvalidated() &&
           !info.IsSolutionInvalidated() && info.HasNoElements() && !info.GetCommandInfoForSweeps();
}

void CSolveSetup::SetupHasChanged(const CSolveSetup* other, CSolveSetupCmdInfo* info) const
{
    if (!other || !info)
    {
        return;
    }
    if (m_Name != other->m_Name)
    {
        info->AddInfoType(OrvaneCommandInfo::kDoesNotAffectSolution);
        info->AddInfoSubType(OrvaneCommandInfo::kEdited);
    }
}

bool CSolveSetup::IsValid(const VariableValues* /*values*/)
{
    return true;
}

bool CSolveSetup::Update(IOrvaneCommand* /*command*/)
{
    return true;
}

void CSolveSetup::CopyFrom(const MUndoableObject* other)
{
    const auto* setup = dynamic_cast<const CSolveSetup*>(other);
    if (!setup || setup == this)
    {
        return;
    }
    m_Name = setup->m_Name;
    m_ID = setup->m_ID;
}

io::ReadError CSolveSetup::DoDataExchange(io::CBlock& block, bool reading)
{
    if (reading)
    {
        id::ID setupID = id::invalidID;
        if (io::DoDataExchange(block, reading, "ID", setupID) == io::kNoError)
        {
            SetID(setupID);
        }
        return io::kNoError;
    }
    io::DoDataExchange(block, reading, "ID", m_ID);
    const AString typeName = m_pManager ? m_pManager->GetSetupTypeName(GetSetupType()) : AString();
    if (typeName.empty())
    {
        block.Add("SetupType", GetSetupType());
    }
    else
    {
        block.Add("SetupType", typeName);
    }
    return io::kNoError;
}

void CSolveSetup::AddOrvaneMessage(int severity, int group, int textId, int msgId,
                                   const std::vector<AString>& args) const
{
    PostEngineMessage(static_cast<MessageSeverity>(severity), MessageCode{group, textId, msgId}, args);
}
