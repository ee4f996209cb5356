#pragma once
// CQuexDesignDataMgr: the design's own settings. So far only its solution type:
// 0 "DrivenModal", 1 "DrivenTerminal", 2 "Eigenmode", 3 "Transient Network", 4 "Transient".

class CQuexDesignDataMgr
{
public:
    virtual ~CQuexDesignDataMgr() = default;
    virtual int GetSolutionType() const { return m_SolutionType; }
    void SetSolutionType(int solutionType) { m_SolutionType = solutionType; }
    bool IsDrivenModal() const { return GetSolutionType() == 0; }

private:
    int m_SolutionType = 0;
};
