#pragma once
// EMSolveSetupCmdInfo: the command information of setup edits that the product's setup
// manager attaches to commands: the platform record plus two flags of its own, both clear
// when it is made.

#include "setupregistry/CSolveSetupCmdInfo.h"

class EMSolveSetupCmdInfo : public CSolveSetupCmdInfo
{
public:
    EMSolveSetupCmdInfo() = default;
    ~EMSolveSetupCmdInfo() override = default;

    // Merges the base record and or-s both flags when other is of this class.
    void MergeInfo(const OrvaneCommandInfo* other) override
    {
        CSolveSetupCmdInfo::MergeInfo(other);
        if (const auto* em = dynamic_cast<const EMSolveSetupCmdInfo*>(other))
        {
            m_FirstFlag = m_FirstFlag || em->m_FirstFlag;
            m_SecondFlag = m_SecondFlag || em->m_SecondFlag;
        }
    }

    void SetFirstFlag(bool on = true) { m_FirstFlag = on; }
    bool GetFirstFlag() const { return m_FirstFlag; }
    void SetSecondFlag(bool on = true) { m_SecondFlag = on; }
    bool GetSecondFlag() const { return m_SecondFlag; }

private:
    bool m_FirstFlag = false;
    bool m_SecondFlag = false;
};
